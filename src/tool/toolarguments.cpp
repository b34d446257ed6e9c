/*
 * Turns the words after the program name into a ToolArguments in one pass, then checks the result
 * against a table of commands. Words that do not start with a dash, a lone "-", and every word
 * after "--" fill first the command and then its operands, so options may stand anywhere. The
 * known options take their value from "=VALUE" or from the next word. After the pass, rules tying
 * options to commands and the table's operand counts are checked. Only the first problem found is
 * kept in error, and a help request skips every check.
 */
#include "toolarguments.h"

namespace {

// One row per command: its name, the allowed range of operand counts, and the operand text shown
// after the name in its usage error.
struct CommandShape {
    const char *name;
    int minOperands;
    int maxOperands; // -1: no limit
    // Each non-empty text starts with a blank because it is appended straight after the name, e.g.
    // "total" gives the usage "kitchora-tool total ID".
    const char *operands;
};

// A command name missing here is reported as unknown. "plan" allows 1 to 4 operands because "show"
// takes one and "add" and "remove" take four; the exact count for each subcommand is checked only
// when the plan command runs.
const CommandShape kCommands[] = {
    {"list", 0, 0, ""},
    {"export", 2, 2, " ID FILE | ID DEST --as schema"},
    {"export-all", 1, 1, " --as schema DEST | --as mealmaster FILE.mmf"},
    {"import", 1, -1, " FILE.kch|PAGE.html|URL..."},
    {"total", 1, 1, " ID"},
    {"check", 0, 0, ""},
    {"backup", 1, 1, " FILE.zip"},
    {"restore", 1, 1, " FILE.zip"},
    {"plan", 1, 4, " add DATE MEAL ID [--times N] | remove DATE MEAL ID | show [--from DATE] [--to DATE]"},
    {"shop", 0, 0, " [--from DATE] [--to DATE]"},
};

// Exact, case-sensitive match, so "List" is an unknown command; the pointer is into the static
// table and stays valid for the whole run.
const CommandShape *findCommand(const QString &name)
{
    for (const CommandShape &c : kCommands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

} // namespace

ToolArguments ParseToolArguments(const QStringList &arguments)
{
    ToolArguments out;
    // Set once any of --name, --keyword or --text is seen, for the one-only rule inside the loop
    // and the list-only rule after it.
    bool searchGiven = false;
    bool optionsEnded = false;
    // Keeps only the first reason: later calls leave error as it is, so "--bogus lst" reports the
    // unknown option, not the unknown command.
    auto fail = [&out](const QString &why) {
        if (out.error.isEmpty())
            out.error = why;
    };

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // A lone "-" is a positional word, not an option.
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            if (out.command.isEmpty())
                out.command = arg;
            else
                out.operands << arg;
            continue;
        }
        // After "--", even "--help" or "--data" is taken as a command or operand.
        if (arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            out.help = true;
            continue;
        }

        // Options with a value: "--opt VALUE" or "--opt=VALUE".
        QString name = arg;
        QString value;
        bool hasValue = false;
        // Only the first '=' splits, so "--data=a=b" names the folder "a=b".
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        if (eq > 0) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
            hasValue = true;
        }
        const bool planOption =
            name == QLatin1String("--from") || name == QLatin1String("--to") || name == QLatin1String("--times");
        const bool asOption = name == QLatin1String("--as");
        // Any other dashed word, including single-dash ones other than "-h", is an unknown option;
        // the loop goes on so later words still fill the command and operands.
        if (name != QLatin1String("--data") && name != QLatin1String("--name") && name != QLatin1String("--keyword") &&
            name != QLatin1String("--text") && !planOption && !asOption) {
            fail(QStringLiteral("知らないオプションです: %1").arg(arg));
            continue;
        }
        if (!hasValue) {
            // With no word left, the option is reported and dropped.
            if (i + 1 >= arguments.size()) {
                fail(QStringLiteral("%1 の後に値がありません。").arg(name));
                continue;
            }
            // The next word is consumed as the value even when it starts with a dash, so "--name
            // -x" searches for "-x".
            value = arguments.at(++i);
        }
        // The value is stored even when rejected, since the error already set keeps the command
        // from running.
        if (asOption) {
            if (value != QLatin1String("schema") && value != QLatin1String("mealmaster"))
                fail(QStringLiteral("--as は schema か mealmaster です: %1").arg(value));
            out.as = value;
        } else if (name == QLatin1String("--from")) {
            out.from = value;
        } else if (name == QLatin1String("--to")) {
            out.to = value;
        } else if (name == QLatin1String("--times")) {
            out.times = value;
        } else if (name == QLatin1String("--data")) {
            // An empty folder is refused because an empty dataFolder means the window program's
            // folder; it can only arise from "--data=" or an empty word.
            if (value.isEmpty())
                fail(QStringLiteral("--data のフォルダが空です。"));
            out.dataFolder = value;
        } else {
            // A second search option sets the error but still replaces the first one's settings.
            if (searchGiven)
                fail(QStringLiteral("--name、--keyword、--text は一つだけ指定して下さい。"));
            searchGiven = true;
            // --text keeps the name-part type and sets searchInside; only --keyword selects
            // whole-key matching.
            out.searchType = name == QLatin1String("--keyword") ? SearchType::Keyword : SearchType::NamePart;
            out.searchInside = name == QLatin1String("--text");
            out.searchText = value;
        }
    }

    // Help returns before any check, so "--help" prints the usage even beside an unknown command
    // or a bad option.
    if (out.help)
        return out;
    if (out.command.isEmpty()) {
        fail(QStringLiteral("コマンドがありません (list, export, export-all, import, total, check, backup, restore, "
                            "plan, shop)。--help "
                            "で使い方を表示します。"));
        return out;
    }
    const CommandShape *shape = findCommand(out.command);
    if (!shape) {
        fail(QStringLiteral("知らないコマンドです: %1").arg(out.command));
        return out;
    }
    // The option rules come before the operand count, so with both wrong, the misplaced option is
    // what gets reported.
    if (searchGiven && out.command != QLatin1String("list"))
        fail(QStringLiteral("--name、--keyword、--text は list にだけ使えます。"));
    if ((!out.from.isEmpty() || !out.to.isEmpty()) && out.command != QLatin1String("plan") &&
        out.command != QLatin1String("shop"))
        fail(QStringLiteral("--from と --to は plan show と shop にだけ使えます。"));
    if (!out.times.isEmpty() && out.command != QLatin1String("plan"))
        fail(QStringLiteral("--times は plan add にだけ使えます。"));
    const bool exporting = out.command == QLatin1String("export") || out.command == QLatin1String("export-all");
    if (!out.as.isEmpty() && !exporting)
        fail(QStringLiteral("--as は export と export-all にだけ使えます。"));
    // export-all has no native-file form, so it needs a --as format.
    if (out.command == QLatin1String("export-all") && out.as.isEmpty())
        fail(QStringLiteral("export-all には --as schema か --as mealmaster を指定して下さい。"));
    // A MealMaster file is only written for all recipes at once, through export-all.
    if (out.command == QLatin1String("export") && out.as == QLatin1String("mealmaster"))
        fail(QStringLiteral("MealMaster では export-all で全てのレシピを書き出します。"));
    const qsizetype n = out.operands.size();
    // A maxOperands of -1 removes the upper bound, so "import a b c" passes; "total" with no
    // operand fails with that command's usage line built from the table.
    if (n < shape->minOperands || (shape->maxOperands >= 0 && n > shape->maxOperands))
        fail(QStringLiteral("使い方: kitchora-tool %1%2")
                 .arg(QLatin1String(shape->name), QLatin1String(shape->operands)));
    return out;
}

// The command forms listed here are written by hand, apart from the operand texts in kCommands.
QString ToolUsage()
{
    return QStringLiteral("使い方: kitchora-tool [--data DIR] COMMAND [...]\n"
                          "\n"
                          "キッチョラのレシピを画面なしで扱います。保存や描画はキッチョラ本体と同じです。\n"
                          "\n"
                          "コマンド:\n"
                          "  list [--name TEXT | --keyword WORD | --text WORDS]\n"
                          "      索引をレシピのフォルダから作り直し、レシピを一覧の順に一行ずつ\n"
                          "      「ID<TAB>料理の名前<TAB>検索キー」で表示します。\n"
                          "      --name は名前の一部で、--keyword は検索キー全体の一致で絞り込みます。\n"
                          "      --text は料理の名前、検索キーと四つの欄の本文のどこかに、空白で区切った\n"
                          "      言葉が全てあるレシピに絞り込みます (全角と半角、大文字と小文字、\n"
                          "      ひらがなとカタカナを区別しません)。\n"
                          "  export ID FILE\n"
                          "      レシピを FILE の拡張子で書き出します: .kch (キッチョラファイル)、\n"
                          "      .bmp / .jpg (ページの画像 768x1086)、.pdf (A4 一枚の印刷)。\n"
                          "  export ID DEST --as schema\n"
                          "      レシピを schema.org の JSON で書き出します: DEST/料理の名前/recipe.json と\n"
                          "      写真の full.jpg (Nextcloud Cookbook の形。Mealie や Tandoor も読めます)。\n"
                          "  export-all --as schema DEST\n"
                          "  export-all --as mealmaster FILE.mmf\n"
                          "      全てのレシピを、schema.org の JSON のフォルダ (上と同じ形) か、一つの\n"
                          "      MealMaster のファイルに書き出します。読めないレシピは名前を挙げて飛ばします。\n"
                          "  import FILE.kch|PAGE.html|URL...\n"
                          "      キッチョラファイル、保存した Web ページ (.html / .htm) または http(s) の\n"
                          "      アドレスのレシピを新しいレシピとして取り込み、新しい ID を表示します。\n"
                          "      一つでも読めないファイルがあれば、何も取り込みません。\n"
                          "      ほかのレシピソフトのファイルも取り込めます: MealMaster (.mmf / .mm / .txt)、\n"
                          "      Paprika (.paprikarecipes / .paprikarecipe)、schema.org の JSON (.json、\n"
                          "      同じフォルダの full.jpg を写真に)、recipe.json のフォルダを並べたフォルダ\n"
                          "      (Nextcloud Cookbook) とその ZIP、Mealie と Tandoor の書き出した ZIP。\n"
                          "      その中の読めないレシピは名前を挙げて\n"
                          "      飛ばし、ほかのレシピを取り込みます。\n"
                          "  total ID\n"
                          "      材料の「@単価」の合計を「@合計」と同じ計算で表示します。\n"
                          "  check\n"
                          "      全てのレシピのフォルダを開き、読めないものを「ID<TAB>理由」で表示します。\n"
                          "      何も変更しません。問題があれば終了コードは 1 です。\n"
                          "  backup FILE.zip\n"
                          "      全てのレシピを一つの ZIP ファイルに書き出します (レシピ一つにつき ID の\n"
                          "      フォルダ一つ)。キッチョラ本体で保存しながらでも、各レシピは一回の保存の\n"
                          "      形で入ります。終わりにレシピとバイトの数を表示します。読めないレシピが\n"
                          "      あれば、ほかのレシピを書き出したうえで、その ID を表示して終了コード 1\n"
                          "      で終わります。\n"
                          "  restore FILE.zip\n"
                          "      バックアップ (またはキッチョラファイル) のレシピを追加します。同じ内容の\n"
                          "      レシピが (どの ID でも) 既にあれば省略し、ID が使われていれば新しい ID で\n"
                          "      追加します。何度実行しても、同じレシピは一つだけです。\n"
                          "      既にあるレシピを書き換えることはありません。壊れたファイルからは何も\n"
                          "      追加しません。\n"
                          "  plan add DATE MEAL ID [--times N]\n"
                          "      レシピを献立に加えます。DATE は 2026-12-14 の形、MEAL は 朝 昼 夕 その他\n"
                          "      のどれか、N は 0.5 から 20 までの倍数です (省略すると 1)。\n"
                          "  plan remove DATE MEAL ID\n"
                          "      献立からそのレシピを外します。\n"
                          "  plan show [--from DATE] [--to DATE]\n"
                          "      献立を「日付<TAB>食事<TAB>ID<TAB>料理の名前<TAB>倍数」で一行ずつ表示します\n"
                          "      (省略すると今週)。消されたレシピは「(削除されたレシピ) 名前」です。\n"
                          "  shop [--from DATE] [--to DATE]\n"
                          "      献立の材料をまとめた買い物リストを「名前<TAB>分量<TAB>値段<TAB>ID,...」で\n"
                          "      表示し、最後の行に「@合計=金額」を表示します (省略すると今週)。\n"
                          "\n"
                          "オプション:\n"
                          "  --as FORMAT  export と export-all で、ほかのレシピソフトの形式 (schema か\n"
                          "               mealmaster) で書き出します。\n"
                          "  --data DIR   レシピのフォルダ (DATA、VeDividi.idx のあるフォルダ) を指定します。\n"
                          "               省略すると、キッチョラ本体と同じ DATA フォルダを使います。\n"
                          "  --help       この説明を表示します。\n"
                          "\n"
                          "終了コード: 0 成功、1 失敗 (理由を標準エラーに一行で表示)、2 引数の誤り。\n");
}
