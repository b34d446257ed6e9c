/*
 * Builds a reproducible recipe collection and writes it to disk in the program's file layout.
 * MakeRecipes fills each recipe from its own Stream, seeded from the collection seed and the
 * recipe's position, while one shared Stream advances the save time that becomes the ID.
 * SettingsFileLines, IndexLine and TextFileBytes turn a recipe into file contents.
 * GenerateDataFolder encodes sixteen photos once, then writes each recipe's folder and finally the
 * index. Since every recipe draws from its own stream, changing how one field is drawn changes
 * only later draws of that recipe, not other recipes.
 */
#include "datagen.h"

#include "pictures.h"

#include "common/recipefiles.h"

#include <QDir>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace datagen {

namespace {

// ---------------------------------------------------------------- randomness

// A deterministic stream: the same seed gives the same recipes everywhere
// (the standard distributions are not the same across libraries).
class Stream {
public:
    // Each output is Mix applied to the previous output, so the whole sequence is fixed by the
    // seed alone; the constructor mixes the seed once, so the first next() is already two mixes
    // away from it.
    explicit Stream(quint64 seed) : m_state(Mix(seed)) {}
    quint64 next() { return m_state = Mix(m_state); }
    // 0 <= result < n
    int below(int n) { return static_cast<int>(next() % static_cast<quint64>(n)); }
    // Inclusive at both ends: between(1, 3) calls below(3) and adds 1, giving 1, 2 or 3.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // True with the given odds in percent: chance(3) is true only when below(100) returns 0, 1 or
    // 2.
    bool chance(int percent) { return below(100) < percent; }
    // Returns a reference into the array, so the array must outlive its use; the word tables below
    // are namespace constants.
    template <typename T, size_t N> const T &pick(const std::array<T, N> &items) { return items[below(N)]; }

private:
    quint64 m_state;
};

// ---------------------------------------------------------------- words

using Words = const char *;

// Dish names for titles, with pairs that differ only in letter case or in the form of their
// characters, so that sorting and searching meet such near-duplicates.
const std::array<Words, 74> kDishes = {"肉じゃが",
                                       "親子丼",
                                       "カレーライス",
                                       "チキンカレー",
                                       "キーマカレー",
                                       "ハンバーグ",
                                       "豚の生姜焼き",
                                       "鶏の唐揚げ",
                                       "からあげ",
                                       "麻婆豆腐",
                                       "餃子",
                                       "ぎょうざ",
                                       "味噌汁",
                                       "豚汁",
                                       "けんちん汁",
                                       "筑前煮",
                                       "ひじきの煮物",
                                       "卵焼き",
                                       "だし巻き卵",
                                       "オムライス",
                                       "ナポリタン",
                                       "カルボナーラ",
                                       "ペペロンチーノ",
                                       "ミネストローネ",
                                       "ポトフ",
                                       "ロールキャベツ",
                                       "マカロニグラタン",
                                       "ラザニア",
                                       "パエリア",
                                       "ガパオライス",
                                       "Pad Thai",
                                       "pad thai",
                                       "Tom Yum Goong",
                                       "Bibimbap",
                                       "ビビンバ",
                                       "チャプチェ",
                                       "青椒肉絲",
                                       "回鍋肉",
                                       "酢豚",
                                       "八宝菜",
                                       "茶碗蒸し",
                                       "海老の天ぷら",
                                       "とんかつ",
                                       "牛丼",
                                       "鮭のムニエル",
                                       "ぶり大根",
                                       "さばの味噌煮",
                                       "冷やし中華",
                                       "ソース焼きそば",
                                       "お好み焼き",
                                       "たこ焼き",
                                       "カスタードプリン",
                                       "ベイクドチーズケーキ",
                                       "ガトーショコラ",
                                       "スコーン",
                                       "pancake",
                                       "Pancake",
                                       "French toast",
                                       "フレンチトースト",
                                       "抹茶ラテ",
                                       "Caesar salad",
                                       "ポテトサラダ",
                                       "白和え",
                                       "きんぴらごぼう",
                                       "ＢＬＴサンド",
                                       "ｶﾂ丼",
                                       "カツ丼",
                                       "zucchini fritters",
                                       "Quiche Lorraine",
                                       "キッシュ",
                                       "鯛めし",
                                       "炊き込みご飯",
                                       "おでん",
                                       "すき焼き"};

// Eight of the twenty entries are empty, so about two titles in five get no prefix; entries that
// need a gap carry their own trailing space because MakeTitle joins the parts directly.
const std::array<Words, 20> kPrefixes = {"",       "",         "",       "",      "",       "",         "",
                                         "",       "母の",     "簡単",   "本格",  "時短",   "作り置き", "祖母の",
                                         "週末の", "やさしい", "基本の", "Easy ", "BBQ風 ", "ふわふわ"};

// Eight of the eighteen entries are empty; suffixes that need a gap start with their own space for
// the same reason as the prefixes.
const std::array<Words, 18> kSuffixes = {"",   "",       "",      "",         "",         "",
                                         "",   "",       " 2",    "（辛口）", "（甘口）", " ver.2",
                                         "風", "弁当用", " mini", "＆サラダ", "の素",     " (大人数)"};

// Two empty entries out of fourteen leave about one recipe in seven without a keyword, which
// IndexLine then writes as an empty last field.
const std::array<Words, 14> kKeywords = {"",           "",           "和食",     "洋食",     "中華",
                                         "エスニック", "お弁当",     "作り置き", "デザート", "スープ",
                                         "朝ごはん",   "おもてなし", "時短",     "Party"};

// Sentences for the first memo; MakeMemo1 draws one to three of them with repeats allowed.
const std::array<Words, 16> kFeatures = {"甘辛いタレがご飯によく合う、家族に人気の一品。",
                                         "冷蔵庫にある材料で手早く作れます。",
                                         "週末にゆっくり煮込みたい、味わい深いおかず。",
                                         "子どもが喜ぶやさしい味。辛さは後から調整します。",
                                         "おもてなしにも使える華やかな見た目です。",
                                         "前の晩に下ごしらえしておけば朝は焼くだけ。",
                                         "野菜たっぷりでヘルシー。",
                                         "レストランで食べた味を家で再現してみました。",
                                         "お弁当に入れても冷めておいしい。",
                                         "材料費が安く、量も作れる節約レシピ。",
                                         "しっとり、ふんわり仕上がります。",
                                         "香辛料を効かせた本格派。",
                                         "旬の食材で季節を感じる一皿。",
                                         "ビールのおつまみにぴったり。",
                                         "Low-sugar version, tested three times.",
                                         "祖母から教わった作り方をそのまま残しておく。"};

// Steps for the second memo; MakeMemo2 numbers them itself, so one step can appear twice under
// different numbers.
const std::array<Words, 16> kSteps = {"玉ねぎは薄切り、にんじんは乱切りにする。",
                                      "鍋に油を熱し、肉を色が変わるまで炒める。",
                                      "野菜を加えて全体に油が回るまで炒める。",
                                      "水とだしを入れ、沸騰したらアクを取る。",
                                      "弱火にして落とし蓋をし、15分煮る。",
                                      "調味料を合わせておく。",
                                      "合わせ調味料を回し入れ、照りが出るまで煮詰める。",
                                      "火を止めて5分ほど蒸らす。",
                                      "オーブンを180℃に予熱しておく。",
                                      "型に流し入れ、40分焼く。",
                                      "粗熱が取れたら冷蔵庫で2時間冷やす。",
                                      "器に盛り、青ねぎを散らして完成。",
                                      "パスタは塩を入れたたっぷりの湯でゆでる。",
                                      "ゆで汁を少し残しておき、ソースに加えて乳化させる。",
                                      "衣をつけて170℃の油で3分揚げる。",
                                      "味を見て、塩こしょうで整える。"};

struct Ingredient {
    Words name;
    Words amount;
    int price; // 0: no price written
};

// Entries with price 0 never get a price written, because MakeMemo3 tests price > 0 before drawing
// the chance.
const std::array<Ingredient, 30> kIngredients = {{
    {"豚肩ロース", "300g", 398},
    {"鶏もも肉", "1枚", 280},
    {"牛こま切れ肉", "200g", 450},
    {"合いびき肉", "250g", 320},
    {"玉ねぎ", "1個", 48},
    {"にんじん", "1本", 38},
    {"じゃがいも", "3個", 120},
    {"キャベツ", "1/4個", 98},
    {"長ねぎ", "1本", 78},
    {"しょうが", "1かけ", 0},
    {"にんにく", "2片", 0},
    {"卵", "2個", 50},
    {"牛乳", "200ml", 45},
    {"生クリーム", "100ml", 210},
    {"バター", "20g", 60},
    {"薄力粉", "大さじ2", 0},
    {"醤油", "大さじ2", 0},
    {"みりん", "大さじ2", 0},
    {"砂糖", "小さじ1", 0},
    {"塩", "少々", 0},
    {"こしょう", "少々", 0},
    {"だし汁", "400ml", 0},
    {"豆腐", "1丁", 68},
    {"しいたけ", "4枚", 158},
    {"トマト缶", "1缶", 98},
    {"パスタ", "200g", 128},
    {"パルメザンチーズ", "30g", 180},
    {"ピーマン", "3個", 100},
    {"鮭", "2切れ", 360},
    {"ごま油", "小さじ1", 0},
}};

// One entry is empty, so MakeMemo4 can produce a blank line among the notes.
const std::array<Words, 10> kNotes = {"2023年のお正月に作った。好評。",
                                      "砂糖は少し減らしてもよい。",
                                      "次はきのこを足してみる。",
                                      "冷凍保存で2週間もつ。",
                                      "圧力鍋なら加圧5分。",
                                      "参考: 料理教室のテキスト p.42",
                                      "子ども用には辛味を抜く。",
                                      "",
                                      "Serves 4. Doubles well.",
                                      "※ 塩分控えめにするなら醤油を減塩タイプに。"};

// The word tables are UTF-8 literals in the source, decoded here into QString.
QString Q(Words w)
{
    return QString::fromUtf8(w);
}

// Second precision with slashes and colons; this is the form written after DATENEW and DATERENEW.
QString DateText(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

QString IdOf(const QDateTime &when)
{
    // The same instant as 14 digits, year first and every field zero-padded, so comparing IDs as
    // strings gives time order; this is both the folder name and the index ID.
    return when.toString(QStringLiteral("yyyyMMddHHmmss"));
}

// Prefix, dish and suffix are drawn in that order from the recipe's stream; the 3 percent
// upper-casing changes only characters that have case.
QString MakeTitle(Stream &s)
{
    QString title = Q(s.pick(kPrefixes)) + Q(s.pick(kDishes)) + Q(s.pick(kSuffixes));
    if (s.chance(3))
        title = title.toUpper();
    return title;
}

QStringList MakeMemo1(Stream &s)
{
    QStringList lines;
    // In 8 percent of recipes the memo starts with an empty line.
    if (s.chance(8))
        lines << QString();
    const int n = s.between(1, 3);
    for (int i = 0; i < n; ++i)
        lines << Q(s.pick(kFeatures));
    return lines;
}

QStringList MakeMemo2(Stream &s)
{
    QStringList lines;
    // Four to eight lines numbered from 1, e.g. the third line starts with "3. " followed by a
    // drawn step.
    const int n = s.between(4, 8);
    for (int i = 0; i < n; ++i)
        lines << QStringLiteral("%1. ").arg(i + 1) + Q(s.pick(kSteps));
    return lines;
}

QStringList MakeMemo3(Stream &s)
{
    QStringList lines;
    // Five to eleven ingredient lines; the same ingredient can be drawn more than once.
    const int n = s.between(5, 11);
    for (int i = 0; i < n; ++i) {
        const Ingredient &item = s.pick(kIngredients);
        // Name and amount are separated by a full-width space.
        QString line = Q(item.name) + QStringLiteral("　") + Q(item.amount);
        // Because of the short-circuit, chance(80) is drawn only for priced items; swapping the
        // two tests would shift every later draw of this recipe. A written price moves by up to 10
        // either way, e.g. 398 becomes 388 to 408.
        if (item.price > 0 && s.chance(80))
            line += QStringLiteral(" @%1").arg(item.price + s.between(-10, 10));
        lines << line;
    }
    return lines;
}

QStringList MakeMemo4(Stream &s)
{
    QStringList lines;
    // Zero to three notes, so a recipe's Memo4.txt can be an empty file.
    const int n = s.between(0, 3);
    for (int i = 0; i < n; ++i)
        lines << Q(s.pick(kNotes));
    return lines;
}

// The palette row of a theme: heading fill, dish-name colour, background, as
// colour text.
struct ThemeText {
    Words section;
    Words name;
    Words background;
};

// Indexed by GeneratedRecipe::theme, which MakeRecipes draws with below(10), so each value has a
// row; colours stay as the settings file spells them. Rows 0 and 1 are equal, but
// SettingsFileLines replaces the heading fills of theme 1.
const std::array<ThemeText, 10> kThemes = {{
    {"$00F0F0F0", "clBlack", "clWhite"},
    {"$00F0F0F0", "clBlack", "clWhite"},
    {"$00EAE1D9", "clNavy", "clWhite"},
    {"$00EAE1D9", "clNavy", "$00F3EFEB"},
    {"$00E0EDF1", "clOlive", "clWhite"},
    {"$00BEDAE2", "clOlive", "$00E0EDF1"},
    {"$00C0E4CF", "clOlive", "clWhite"},
    {"$00C0E4CF", "clOlive", "$00E8F4ED"},
    {"$00B0D5F4", "clOlive", "clWhite"},
    {"$00B0D5F4", "clOlive", "$00E4F1FC"},
}};
// Theme 1 gives each of headings 1 to 4 its own fill.
const std::array<Words, 4> kColourfulHeadings = {"$00D1DFFE", "$00F5E4E0", "$00C0E4CF", "$00BAE1EB"};

// Captions of headings 0 to 4, in the order SettingsFileLines writes SECTION0_ to SECTION4_.
const std::array<Words, 5> kCaptions = {"名前", "特徴など", "作り方", "材料", "備考"};

// ---------------------------------------------------------------- files

void WriteBytes(const std::string &path, const QByteArray &bytes)
{
    // Creates the file or truncates an existing one, with mode 0644 before the umask; O_CLOEXEC
    // keeps the descriptor out of any child process.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    // write may store fewer bytes than asked, so the loop advances by what was written until
    // nothing is left; an EINTR retries the same remainder.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The message is taken before close, which can change errno.
            const std::string why = std::strerror(errno);
            ::close(fd);
            throw std::runtime_error("cannot write " + path + ": " + why);
        }
        p += n;
        left -= n;
    }
    // close can report a write error that surfaced late, so its failure also throws.
    if (::close(fd) != 0)
        throw std::runtime_error("cannot close " + path + ": " + std::strerror(errno));
}

void MakeFolder(const std::string &path)
{
    // mkdir fails when the folder already exists, so every recipe ID must be new; the mode is 0755
    // before the umask.
    if (::mkdir(path.c_str(), 0755) != 0)
        throw std::runtime_error("cannot create folder " + path + ": " + std::strerror(errno));
}

} // namespace

std::vector<GeneratedRecipe> MakeRecipes(int count, quint64 seed)
{
    // A negative count gives an empty vector and no loop passes. The vector is sized up front so a
    // recipe can copy the title of any earlier one by index.
    std::vector<GeneratedRecipe> recipes(static_cast<size_t>(std::max(count, 0)));
    // A stream for the time steps only, apart from the per-recipe streams; it makes one draw per
    // recipe, so each ID depends only on the seed and the position.
    Stream ids(seed);
    QDateTime when(QDate(2019, 1, 1), QTime(7, 30, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        GeneratedRecipe &r = recipes[static_cast<size_t>(i)];
        // The recipe's own stream: the seed XOR-ed with a multiple of its position plus one, so
        // its content does not depend on how many values earlier recipes drew.
        Stream s(seed ^ (0xA24BAED4963EE407ull * static_cast<quint64>(i + 1)));

        // IDs grow with the time of the first save, a few minutes to an hour
        // apart, so they are distinct and 14 digits long.
        when = when.addSecs(ids.between(1, 3600));
        r.id = IdOf(when);
        r.dateNew = DateText(when);
        // In 40 percent of recipes DATERENEW equals DATENEW; otherwise it is one minute to 90 days
        // later, 90 * 86400 being the seconds in 90 days.
        r.dateRenew = DateText(when.addSecs(s.chance(40) ? 0 : s.between(60, 90 * 86400)));

        // Some titles are written again for another recipe: equal titles
        // must sort next to each other.
        if (i > 0 && s.chance(6))
            r.title = recipes[static_cast<size_t>(s.below(i))].title;
        else
            r.title = MakeTitle(s);
        r.keyword = Q(s.pick(kKeywords));
        // photoKind splits recipes 80/12/8: 0 to 79 name the default photo, 80 to 91 a
        // camera-style name with four zero-padded digits (7 gives IMG_0007.JPG), and 92 to 99
        // leave IMAGE empty, which photoFileName maps back to the default name.
        const int photoKind = s.below(100);
        r.imageFile = photoKind < 80   ? QString(RecipeFiles::DefaultPhoto)
                      : photoKind < 92 ? QStringLiteral("IMG_%1.JPG").arg(s.between(1, 9999), 4, 10, QLatin1Char('0'))
                                       : QString();
        // 0 to 9, one per row of kThemes.
        r.theme = s.below(10);
        r.portrait = s.chance(15);
        // 0 to 7, one of the eight pictures GenerateDataFolder encodes for each orientation.
        r.photoVariant = s.below(8);
        r.headingBold = s.chance(30);

        // Heading tops as the layout would leave them: heading 0 at the top,
        // heading 1 beside the photo, the three dividers where they were
        // dragged to.
        const int photoTop = 67;
        // The same heights GenerateDataFolder draws the photos at: 340 for portrait, 255 for
        // landscape.
        const int photoHeight = r.portrait ? 340 : 255;
        r.sectionTop[0] = 0;
        r.sectionTop[1] = photoTop;
        r.sectionTop[2] = s.between(160, 245);
        // Heading 3 starts 5 pixels below the photo, pushed down 0 to 60 more in 30 percent of
        // recipes; a landscape photo gives 67 + 255 + 5 = 327 at the least.
        r.sectionTop[3] = photoTop + photoHeight + 5 + (s.chance(30) ? s.between(0, 60) : 0);
        // Heading 4 is 85 to 385 pixels below whichever of headings 2 and 3 is lower, e.g. 327
        // gives 412 to 712.
        r.sectionTop[4] = std::max(r.sectionTop[2], r.sectionTop[3]) + 85 + s.between(0, 300);
        for (int m = 0; m < 4; ++m)
            r.memoHeight[m] = s.chance(85) ? -15 : s.pick(std::array<int, 3>{-13, -14, -16});

        // The memos are drawn last and in a fixed order; moving a draw before them would change
        // every value drawn after it.
        r.memo[0] = MakeMemo1(s);
        r.memo[1] = MakeMemo2(s);
        r.memo[2] = MakeMemo3(s);
        r.memo[3] = MakeMemo4(s);
    }
    return recipes;
}

QStringList SettingsFileLines(const GeneratedRecipe &r)
{
    // r.theme must be 0 to 9 to index kThemes; MakeRecipes never draws anything else.
    const ThemeText &theme = kThemes[static_cast<size_t>(r.theme)];
    const QString meiryo = QStringLiteral("メイリオ");
    QStringList lines;
    // The count is 9 header lines, 11 per heading for five headings, 6 per memo for four memos and
    // the 2 dates: 9 + 55 + 24 + 2 = 90.
    lines.reserve(90);
    lines << QStringLiteral("BACKCOLOR    = clWindow");
    lines << QStringLiteral("TITLE    = ") + r.title;
    lines << QStringLiteral("KEYWORD  = ") + r.keyword;
    lines << QStringLiteral("IMAGE    = ") + r.imageFile;
    lines << QStringLiteral("FONTNAME0   = ") + meiryo;
    lines << QStringLiteral("FONTHEIGHT0 = -27");
    lines << QStringLiteral("FONTCOLOR0  = ") + Q(theme.name);
    lines << QStringLiteral("FONTBOLD0   = 0");
    lines << QStringLiteral("FONTITALIC0 = 0");
    // Left edge and style of each heading, indexed by heading number.
    const int lefts[5] = {5, 350, 350, 5, 5};
    const int styles[5] = {0, 1, 1, 0, 0};
    for (int n = 0; n < 5; ++n) {
        const QString k = QStringLiteral("SECTION%1_").arg(n);
        // Heading 0 takes the background colour; under theme 1 headings 1 to 4 take
        // kColourfulHeadings[n - 1], e.g. heading 3 the third entry; every other heading takes the
        // theme's section fill.
        QString fill = Q(theme.section);
        if (n == 0)
            fill = Q(theme.background);
        else if (r.theme == 1)
            fill = Q(kColourfulHeadings[static_cast<size_t>(n - 1)]);
        lines << k + QStringLiteral("STYLE = %1").arg(styles[n]);
        lines << k + QStringLiteral("CAP = ") + Q(kCaptions[static_cast<size_t>(n)]);
        lines << k + QStringLiteral("LEFT = %1").arg(lefts[n]);
        lines << k + QStringLiteral("TOP = %1").arg(r.sectionTop[n]);
        lines << k + QStringLiteral("COLOR = ") + fill;
        lines << k + QStringLiteral("FONTNAME = ") + meiryo;
        lines << k + QStringLiteral("FONTHEIGHT = -15");
        lines << k + QStringLiteral("FONTCOLOR = clBlack");
        // Bold is written as -1 for true and 0 for false, and heading 0 is never bold.
        lines << k + QStringLiteral("FONTBOLD = ") +
                     (n > 0 && r.headingBold ? QStringLiteral("-1") : QStringLiteral("0"));
        lines << k + QStringLiteral("FONTITALIC = 0");
        lines << k + QStringLiteral("IMAGEID = -1");
    }
    for (int m = 0; m < 4; ++m) {
        // The keys count from MEMO1_ to MEMO4_ while memoHeight and memo count from 0.
        const QString k = QStringLiteral("MEMO%1_").arg(m + 1);
        lines << k + QStringLiteral("FONTNAME   = ") + meiryo;
        lines << k + QStringLiteral("FONTHEIGHT = %1").arg(r.memoHeight[m]);
        lines << k + QStringLiteral("FONTBOLD   = 0");
        lines << k + QStringLiteral("FONTITALIC = 0");
        lines << k + QStringLiteral("FONTCOLOR  = clBlack");
        // The memo fill is the theme's background in every theme.
        lines << k + QStringLiteral("COLOR      = ") + Q(theme.background);
    }
    lines << QStringLiteral("DATENEW = ") + r.dateNew;
    lines << QStringLiteral("DATERENEW = ") + r.dateRenew;
    return lines;
}

QString IndexLine(const GeneratedRecipe &r)
{
    // An empty keyword still leaves the second comma, giving a line like "title,ID,".
    return r.title + QLatin1Char(',') + r.id + QLatin1Char(',') + r.keyword;
}

QByteArray TextFileBytes(const QStringList &lines)
{
    // No byte-order mark, and every line including the last ends in CR LF; an empty list gives an
    // empty array, so a recipe without notes gets a zero-byte Memo4 file.
    QByteArray out;
    for (const QString &line : lines) {
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

DataSetSummary GenerateDataFolder(const QString &dataFolder, int count, quint64 seed)
{
    QDir dir(dataFolder);
    // An existing folder must be empty, hidden and system entries included, so a new collection
    // never mixes with older files.
    if (dir.exists() && !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        throw std::runtime_error("not empty: " + dataFolder.toStdString());
    // mkpath also succeeds when the folder already exists, which the check above allows only when
    // it is empty.
    if (!QDir().mkpath(dataFolder))
        throw std::runtime_error("cannot create folder " + dataFolder.toStdString());
    // Every later path is this absolute base plus a relative part, as std::string for the POSIX
    // calls in WriteBytes and MakeFolder.
    const std::string base = QDir(dataFolder).absolutePath().toStdString() + "/";

    // Eight photos in each orientation, encoded once and written for every
    // recipe that uses them, with their thumbnails.
    struct Photo {
        QByteArray jpeg;
        QByteArray thumbnail;
    };
    // photos[o][v]: o is 0 for landscape and 1 for portrait, v the recipe's photoVariant.
    std::array<std::array<Photo, 8>, 2> photos;
    for (int o = 0; o < 2; ++o)
        for (int v = 0; v < 8; ++v) {
            const bool portrait = o == 1;
            // Landscape is 340x255 and portrait 255x340, the sizes MakeRecipes assumes for heading
            // 3; the seed differs per picture, e.g. portrait variant 2 uses seed + 35.
            const QImage picture = PhotoPicture(portrait ? 255 : 340, portrait ? 340 : 255, seed + 17 * v + o);
            photos[o][v].jpeg = EncodeJpegLibjpeg(picture, 75);
            // Thumbnails keep the orientation at 48x36 or 36x48 and are stored as 24-bit BMP.
            photos[o][v].thumbnail = EncodeBmp24(ShrinkPicture(picture, portrait ? 36 : 48, portrait ? 48 : 36));
        }

    const std::vector<GeneratedRecipe> recipes = MakeRecipes(count, seed);
    DataSetSummary summary;
    QStringList index;
    index.reserve(count);
    // Every file goes through this lambda so the summary counts files and bytes; created folders
    // are not counted.
    auto write = [&summary](const std::string &path, const QByteArray &bytes) {
        WriteBytes(path, bytes);
        ++summary.files;
        summary.bytes += bytes.size();
    };
    // A failing write or mkdir throws out of the loop and leaves the folders written so far on
    // disk.
    for (const GeneratedRecipe &r : recipes) {
        const std::string folder = base + r.id.toStdString() + "/";
        MakeFolder(folder);
        const Photo &photo = photos[r.portrait ? 1 : 0][static_cast<size_t>(r.photoVariant)];
        write(folder + RecipeFiles::Settings.data(), TextFileBytes(SettingsFileLines(r)));
        for (int m = 0; m < 4; ++m)
            write(folder + RecipeFiles::memo(m + 1).toStdString(), TextFileBytes(r.memo[m]));
        // photoFileName turns an empty IMAGE into the default photo name, so every recipe gets a
        // photo file.
        write(folder + r.photoFileName().toStdString(), photo.jpeg);
        write(folder + RecipeFiles::Thumbnail.data(), photo.thumbnail);
        index << IndexLine(r);
        ++summary.recipes;
    }
    // The index is written last, one line per recipe in ID order, once every folder exists.
    write(base + "VeDividi.idx", TextFileBytes(index));
    return summary;
}

} // namespace datagen
