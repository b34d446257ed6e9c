// kitchora-tool run as a separate process, without a display, on data
// folders made here with the store's own routines or written by hand.
#include "common/picture.h"
#include "common/textfile.h"
#include "output/pageoutput.h"
#include "page/recipepage.h"
#include "robustness/mounts.h"
#include "store/indexrebuild.h"
#include "store/recipeindex.h"
#include "store/recipesettings.h"
#include "store/recipestore.h"
#include "store/storewiring.h"
#include "store/textindex.h"
#include "support/fakedesktop.h"
#include "support/scripteddialogs.h"
#include "support/tempfolder.h"
#include "support/unprivileged.h"
#include "support/zipfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The outcome of one run of the tool: its exit code and both output streams decoded as UTF-8.
struct ToolResult {
    int code = -1;
    QString out;
    QString err;
    // Output lines without empty ones: the final newline adds nothing, and an empty output gives
    // an empty list.
    QStringList lines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// Runs the tool with neither a platform nor a display named, so it has to
// go offscreen by itself; as a user without privileges when `as` says so;
// with QT_QPA_PLATFORM set to `platform` when that is given.
ToolResult RunTool(const QStringList &args, const QString &program = QStringLiteral(KITCHORA_TOOL_PATH),
                   const Unprivileged *as = nullptr, const QString &platform = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY all removed, a tool that needed a display
    // would fail, so every test that uses this also checks that the tool picks offscreen by
    // itself.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QLatin1String(name));
    // Only a non-empty platform is set; ListTotalAndCheckRunWithoutAGraphicsPlatform passes one
    // that does not exist.
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    p.setProcessEnvironment(env);
    // apply installs a child-process modifier that drops to the unprivileged user before the
    // program starts; it does nothing when the tests do not run as root.
    if (as)
        as->apply(p);
    p.start(program, args);
    // Two minutes per run. The code and output are read and returned whatever happened, with the
    // two expectations saying when the run did not finish or end normally.
    EXPECT_TRUE(p.waitForFinished(120000)) << args.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    ToolResult r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Every file below a folder with its bytes.
QMap<QString, QByteArray> Snapshot(const QString &folder)
{
    // Keys are full paths, so comparing two snapshots of one folder catches added, removed and
    // changed entries. A folder cannot be opened for reading and is stored as "<folder>", so an
    // empty folder added or removed also shows.
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        out.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<folder>"));
    }
    return out;
}

// A missing or unreadable file gives empty bytes, which callers compare like an empty file.
QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parent folders are made first. When the file cannot be opened the assertion fails and only this
// function returns, leaving the test to go on.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// The texts a test compares: memo[n - 1] holds the lines of the page's memo(n). In these tests
// memo[1] holds the numbered steps and memo[2] the ingredient lines that total and shop read.
struct Recipe {
    QString title;
    QString keyword;
    QStringList memo[4];
};

// The page, store and output of the window program, for making recipes and
// for reading back what the tool wrote.
struct Rig {
    // The window is sized before anything draws into it, and DEFAULTRECIPE gives the store an
    // empty recipe to start from.
    explicit Rig(const AppFolders &f) : folders(f)
    {
        window.resize(800, 1200);
        store.DEFAULTRECIPE();
    }
    // Members are built in the order written: page before wiring, which takes page, folders,
    // colours, dialogs and desktop; settings, index and store refer into wiring and must follow
    // it; output draws page. Reordering them would hand wiring unbuilt objects.
    AppFolders folders;
    FakeDesktop desktop;
    ScriptedDialogs dialogs;
    AppColours colours;
    QWidget window;
    RecipePage page{&window};
    StoreWiring wiring{page, folders, colours, dialogs, desktop};
    RecipeSettings &settings = wiring.settings;
    RecipeIndex &index = wiring.index;
    RecipeStore &store = wiring.store;
    PageOutput output{page};

    // Opens a recipe folder (full path) as the list opens a stored recipe.
    void open(const QString &folder, const QString &id)
    {
        // DEFAULTRECIPE first, so no text of an earlier recipe stays on the page. A failed open
        // ends the call before anything is drawn.
        store.DEFAULTRECIPE();
        ASSERT_TRUE(store.OPENRECIPE(folder)) << folder.toStdString();
        page.setRecipeId(id);
        page.DRAWRECIPE();
        // Cleared after drawing, so the freshly opened recipe does not count as edited.
        page.setChanged(false);
    }
};

class ToolTest : public ::testing::Test {
protected:
    // relative is appended with no separator added, as data(id) and data(id + "/VeDividi.ini") use
    // it; with none it gives the data folder itself.
    QString data(const QString &relative = QString()) const { return tmp.folders.DATA_FOLDER + relative; }
    // Files the tests write or have the tool write, kept outside the data folder in a temporary
    // folder of their own.
    QString out(const QString &name) const { return outDir.filePath(name); }
    ToolResult tool(const QStringList &args) const
    {
        // Every run names the test's data folder with --data, so the tool never falls back to a
        // DATA folder beside its program.
        return RunTool(QStringList{QStringLiteral("--data"), data()} + args);
    }
    // The same, as a user for whom permissions count; the data folder and
    // the output folder are handed to that user first.
    ToolResult toolUnprivileged(const Unprivileged &as, const QStringList &args) const
    {
        // Both folders are handed over on each call, so files made since the last call belong to
        // that user too. A refusal is reported as a failure, yet the tool still runs with whatever
        // path reachable returned.
        as.handOver(tmp.path());
        as.handOver(outDir.path());
        const QString program = as.reachable(QStringLiteral(KITCHORA_TOOL_PATH));
        if (!as.refused().isEmpty())
            ADD_FAILURE() << as.refused().toStdString();
        return RunTool(QStringList{QStringLiteral("--data"), data()} + args, program, &as);
    }

    // A first save through the store, one second after the last one.
    QString save(const Recipe &r)
    {
        // The page is filled as a cook would fill it and marked changed, so SAVERECIPE writes it
        // as a first save. The fake desktop's clock moves one second first, so consecutive saves
        // happen at distinct clock times. The returned folder name is what the tests use as the
        // recipe's ID.
        RecipeStore &store = rig.store;
        RecipePage &page = rig.page;
        store.DEFAULTRECIPE();
        page.dishNameEdit()->setText(r.title);
        page.keywordEdit()->setText(r.keyword);
        for (int n = 1; n <= 4; ++n)
            page.memo(n)->setLines(r.memo[n - 1]);
        page.setChanged(true);
        rig.desktop.clock = rig.desktop.clock.addSecs(1);
        EXPECT_TRUE(store.SAVERECIPE(false));
        return page.held().CURRECIPEDIR;
    }

    // The texts of a stored recipe, read back through the store.
    Recipe read(const QString &folder)
    {
        // A Rig of its own reads the recipe, so the test's rig and page are left as they were; the
        // ID given to open is the folder's last name.
        Rig reader(tmp.folders);
        reader.open(folder, QFileInfo(folder).fileName());
        Recipe r{reader.page.dishNameEdit()->text(), reader.page.keywordEdit()->text(), {}};
        for (int n = 1; n <= 4; ++n)
            r.memo[n - 1] = reader.page.memo(n)->lines();
        return r;
    }

    // Compares all six texts; a memo failure names its block, Memo1 to Memo4.
    void expectSameTexts(const Recipe &got, const Recipe &want)
    {
        EXPECT_EQ(got.title, want.title);
        EXPECT_EQ(got.keyword, want.keyword);
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(got.memo[n], want.memo[n]) << "Memo" << n + 1;
    }

    // Replaces one line of a recipe's settings file.
    void editSettings(const QString &id, const QString &prefix, const QString &line)
    {
        // Every line starting with prefix is replaced, so a prefix must be specific: "IMAGE "
        // keeps its space so that longer keys beginning with the same letters do not match. The
        // assertion fails when no line matches.
        const QString path = data(id + QStringLiteral("/VeDividi.ini"));
        // ReadTextLines and WriteTextLines read and write the file as the program's text files are
        // read and written, so the edited file stays in the form the tool reads.
        QStringList lines = ReadTextLines(path);
        bool found = false;
        for (QString &l : lines)
            if (l.startsWith(prefix)) {
                l = line;
                found = true;
            }
        ASSERT_TRUE(found) << prefix.toStdString();
        WriteTextLines(path, lines);
    }

    // Declaration order counts: rig is built from tmp.folders, so tmp comes first, and members go
    // in reverse order, the rig before the folders it uses.
    TempFolder tmp;
    QTemporaryDir outDir;
    Rig rig{tmp.folders};
};

// The first block has an empty middle line, and the ingredients use both the ASCII at sign and the
// full-width one with full-width digits, so round trips are checked on blank lines and wide
// characters.
const Recipe kCurry{QStringLiteral("カレーライス"),
                    QStringLiteral("洋食"),
                    {{QStringLiteral("甘口の家庭カレー"), QString(), QStringLiteral("二行目")},
                     {QStringLiteral("1. 玉ねぎを炒める"), QStringLiteral("2. 煮込む")},
                     {QStringLiteral("玉ねぎ 2個 @50円"), QStringLiteral("牛肉 300g ＠４００円")},
                     {QStringLiteral("翌日の方がおいしい")}}};

// ---------------------------------------------------------------- list

TEST_F(ToolTest, ListPrintsTheListOrderAndSearchesByNameOrKeyword)
{
    // Seven recipes saved one second apart; two share the title カレーライス and differ in keyword, so
    // the order of equal titles can be checked.
    const QString cherry = save({QStringLiteral("cherry tart"), QStringLiteral("洋食"), {}});
    const QString banana = save({QStringLiteral("Banana Bread"), QStringLiteral("洋食"), {}});
    const QString curry1 = save({QStringLiteral("カレーライス"), QStringLiteral("洋食"), {}});
    const QString chicken = save({QStringLiteral("チキンカレー"), QStringLiteral("洋食風"), {}});
    const QString curry2 = save({QStringLiteral("カレーライス"), QStringLiteral("和食"), {}});
    const QString pork = save({QStringLiteral("ポークカレー丼"), QStringLiteral("和食"), {}});
    const QString apple = save({QStringLiteral("apple pie"), QString(), {}});
    // A folder the index does not know yet, whose title holds a tab and
    // whose keyword a C1 control (a terminal's escape), and an index line
    // whose folder is gone: the rebuild picks up the one and drops the other.
    WriteBytes(data(QStringLiteral("7000/VeDividi.ini")), QByteArray("TITLE    = タブ\tカレー\r\nKEYWORD  = 和\xC2\x9B"
                                                                     "31m食\r\n"));
    // The appended index line names a folder that does not exist. The rebuild drops it without a
    // word: every case below expects empty standard error.
    WriteTextLines(tmp.folders.INDEXFILENAME, ReadTextLines(tmp.folders.INDEXFILENAME)
                                                  << QStringLiteral("消えたカレー,123,和食"));

    // The expected line of each ID: ID, title and keyword joined by tabs, with an empty keyword
    // field for apple pie.
    QMap<QString, QString> line;
    line[cherry] = cherry + QStringLiteral("\tcherry tart\t洋食");
    line[banana] = banana + QStringLiteral("\tBanana Bread\t洋食");
    line[curry1] = curry1 + QStringLiteral("\tカレーライス\t洋食");
    line[chicken] = chicken + QStringLiteral("\tチキンカレー\t洋食風");
    line[curry2] = curry2 + QStringLiteral("\tカレーライス\t和食");
    line[pork] = pork + QStringLiteral("\tポークカレー丼\t和食");
    line[apple] = apple + QStringLiteral("\tapple pie\t");
    // The tab in the title and the control character in the keyword each print as one space, so
    // neither can split a line's fields or reach a terminal as an escape.
    line[QStringLiteral("7000")] = QStringLiteral("7000\tタブ カレー\t和 31m食");
    const QString tab = QStringLiteral("7000");

    struct Case {
        const char *why;
        QStringList args;
        QStringList ids;
    };
    // Each case gives its arguments and the IDs expected in order. In the first, apple, banana and
    // cherry sort together despite Banana's capital, and curry1 precedes curry2 because equal
    // titles go by ID.
    const Case cases[] = {
        {"everything, letter case ignored in the order, equal titles by ID",
         {},
         {apple, banana, cherry, curry1, curry2, tab, chicken, pork}},
        {"part of the name at the start, the end or the middle",
         {QStringLiteral("--name"), QStringLiteral("カレー")},
         {curry1, curry2, tab, chicken, pork}},
        {"the search text is trimmed as the search box trims it",
         {QStringLiteral("--name=  カレー ")},
         {curry1, curry2, tab, chicken, pork}},
        {"hiragana does not find katakana", {QStringLiteral("--name"), QStringLiteral("かれー")}, {}},
        {"letter case counts in the search", {QStringLiteral("--name"), QStringLiteral("Cherry")}, {}},
        {"the whole keyword, not a part of it",
         {QStringLiteral("--keyword"), QStringLiteral("洋食")},
         {banana, cherry, curry1}},
        {"a part of a keyword finds nothing", {QStringLiteral("--keyword"), QStringLiteral("洋")}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts a new run, so nothing of an earlier search carries over.
        const ToolResult r = tool(QStringList{QStringLiteral("list")} + c.args);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, QString());
        QStringList want;
        for (const QString &id : c.ids)
            want << line.value(id);
        // An empty IDs list means no output at all, not an error.
        EXPECT_EQ(r.lines(), want);
    }
}

TEST_F(ToolTest, ListSearchesInsideTheRecipesBlindToWidthCaseAndKana)
{
    // The curry holds 玉ねぎ in kanji, the soup タマネギ in katakana and ＡＢＣ in full-width capitals, so
    // kana, width and case can each be told apart.
    const QString curry = save(kCurry);
    Recipe soup{QStringLiteral("オニオンスープ"), QStringLiteral("スープ"), {}};
    soup.memo[2] = {QStringLiteral("タマネギ 2個"), QStringLiteral("ＡＢＣスープの素")};
    const QString soupId = save(soup);
    const QString stew = save({QStringLiteral("煮物"), QString(), {}});
    // A text file in the legacy code page, as older recipes hold them.
    const QByteArray radish = QStringEncoder("CP932").encode(QStringLiteral("ダイコン 1/2本\r\n"));
    WriteBytes(data(stew + QStringLiteral("/Memo3.txt")), radish);

    struct Row {
        const char *why;
        QString words;
        QStringList ids;
    };
    // "every word, in any block" splits its words at a full-width space and finds them in two
    // different memo blocks; "width and case" finds the full-width ＡＢＣ with ASCII lower case; "a
    // word missing" shows every word must match.
    const Row rows[] = {
        {"hiragana finds katakana", QStringLiteral("たまねぎ"), {soupId}},
        {"kanji is not kana", QStringLiteral("玉ねぎ"), {curry}},
        {"every word, in any block", QStringLiteral("牛肉　翌日"), {curry}},
        {"a word missing", QStringLiteral("牛肉 タマネギ"), {}},
        {"width and case", QStringLiteral("abcスープ"), {soupId}},
        {"one character, everywhere", QStringLiteral("肉"), {curry}},
        {"the keyword and the dish name", QStringLiteral("スープ"), {soupId}},
        {"a text file in the legacy code page", QStringLiteral("だいこん"), {stew}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        const ToolResult r = tool({QStringLiteral("list"), QStringLiteral("--text"), row.words});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        QStringList ids;
        // Only the ID field of each line is compared; titles were checked in the list test.
        for (const QString &line : r.lines())
            ids << line.section(QLatin1Char('\t'), 0, 0);
        EXPECT_EQ(ids, row.ids);
    }
    // The search kept its text index beside the index; another program's
    // edit shows in the next run, and a deleted recipe is gone from it.
    EXPECT_TRUE(QFileInfo(TextIndexFileFor(tmp.folders.INDEXFILENAME)).isFile());
    // The stew's memo is rewritten in UTF-8 and the soup's folder removed by hand, not through the
    // tool; the next runs must see both changes despite the kept text index.
    WriteBytes(data(stew + QStringLiteral("/Memo3.txt")), QStringLiteral("カブ 2個\r\n").toUtf8());
    QDir(data(soupId)).removeRecursively();
    // After those edits the new word finds the stew, the old one finds nothing, and the deleted
    // soup's onion finds nothing.
    for (const auto &[words, ids] :
         {std::pair{QStringLiteral("かぶ"), QStringList{stew}}, std::pair{QStringLiteral("だいこん"), QStringList{}},
          std::pair{QStringLiteral("たまねぎ"), QStringList{}}}) {
        const ToolResult r = tool({QStringLiteral("list"), QStringLiteral("--text"), words});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        QStringList found;
        for (const QString &line : r.lines())
            found << line.section(QLatin1Char('\t'), 0, 0);
        EXPECT_EQ(found, ids) << words.toStdString();
    }
}

TEST_F(ToolTest, ListOfAFolderWithoutRecipesRemovesOnlyTheStaleIndex)
{
    // The window's rebuild empties its own data folder of stray files; a
    // folder named with --data may be anyone's, so its files stay.
    WriteBytes(data(QStringLiteral("notes.txt")), "mine");
    WriteBytes(tmp.folders.INDEXFILENAME, "古い料理,1,\r\n");
    const ToolResult r = tool({QStringLiteral("list")});
    EXPECT_EQ(r.code, 0);
    // No recipes: exit 0 with nothing printed.
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(FileBytes(data(QStringLiteral("notes.txt"))), QByteArray("mine"));
    // The stale index is gone, while notes.txt kept its bytes.
    EXPECT_FALSE(QFileInfo::exists(tmp.folders.INDEXFILENAME));
}

// One settings file that cannot be read among ten: the other nine are
// listed, the one is named once, and check says what is wrong with it.
TEST_F(ToolTest, ARecipeThatCannotBeReadHidesNoOther)
{
    const Unprivileged as;
    // refused() is set only when the tests run as root and cannot become "nobody"; root would read
    // the locked file anyway, so the test is skipped with the reason.
    if (!as.refused().isEmpty())
        GTEST_SKIP() << as.refused().toStdString();
    QStringList readable;
    QString locked;
    for (int i = 0; i < 10; ++i) {
        // Ten recipes without a keyword; the fifth is locked, and the other nine go into the
        // expected list in save order, each line ending in an empty keyword field.
        const QString id = save({QStringLiteral("料理%1").arg(i), QString(), {}});
        if (i == 4)
            locked = id;
        else
            readable << id + QStringLiteral("\t料理%1\t").arg(i);
    }
    // Handed over before its permissions are cleared, so the locked file belongs to the user the
    // tool runs as and mode 0 denies that user.
    as.handOver(tmp.path());
    ASSERT_TRUE(QFile::setPermissions(data(locked + QStringLiteral("/VeDividi.ini")), QFileDevice::Permissions()));

    ToolResult r = toolUnprivileged(as, {QStringLiteral("list")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The nine readable recipes appear in full; the locked one is left out of standard output.
    EXPECT_EQ(r.lines(), readable);
    // Exactly one line on standard error for the locked recipe, naming its ID.
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("kitchora-tool: 設定ファイルを読めないレシピが 1 件あり")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(locked)) << r.err.toStdString();

    // check reports the locked recipe alone and exits 1.
    r = toolUnprivileged(as, {QStringLiteral("check")});
    EXPECT_EQ(r.code, 1);
    ASSERT_EQ(r.lines().size(), 1) << r.out.toStdString();
    EXPECT_TRUE(r.lines().first().startsWith(locked + QStringLiteral("\t設定ファイルを読めません")))
        << r.out.toStdString();
}

// A read-only data folder whose index is out of date (a backup disk, a
// folder made under sudo): every recipe is read from the folders, the index
// that cannot be written is named on standard error, and nothing fails.
TEST_F(ToolTest, AReadOnlyDataFolderIsReadWithoutWritingAnything)
{
    REQUIRE_MOUNTS();
    const QString curry = save(kCurry);
    const QString soup = save({QStringLiteral("味噌汁"), QStringLiteral("和食"), {}});
    // The index is replaced by one naming only the curry and the index cache is removed, so the
    // soup can only be found by reading the folders.
    WriteBytes(tmp.folders.INDEXFILENAME, (INDEXLINE(kCurry.title, curry, kCurry.keyword) + "\r\n").toUtf8());
    QFile::remove(IndexCache::fileFor(tmp.folders.INDEXFILENAME));
    // Taken before the mount, as the state nothing may change.
    const auto before = Snapshot(data());
    Mounts mounts;
    ASSERT_MOUNTED(mounts.readOnly(data()));

    // The tool tries to bring the index up to date, cannot write it, says so in one line and still
    // lists both recipes, read from their folders.
    ToolResult r = tool({QStringLiteral("list")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines(),
              QStringList({curry + QStringLiteral("\tカレーライス\t洋食"), soup + QStringLiteral("\t味噌汁\t和食")}));
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("kitchora-tool: レシピの索引を書き込めませんでした。")))
        << r.err.toStdString();
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();

    // A keyword search works the same way on the read-only folder.
    r = tool({QStringLiteral("list"), QStringLiteral("--keyword"), QStringLiteral("和食")});
    EXPECT_EQ(r.lines(), QStringList{soup + QStringLiteral("\t味噌汁\t和食")});

    // check finds nothing wrong with a folder that is only read-only.
    r = tool({QStringLiteral("check")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QString());

    // Both exports go to outDir, which stays writable; the data folder is only read.
    for (const char *name : {"soup.kch", "soup.jpg"}) {
        SCOPED_TRACE(name);
        r = tool({QStringLiteral("export"), soup, out(QString::fromLatin1(name))});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_GT(QFileInfo(out(QString::fromLatin1(name))).size(), 0);
    }
    // Not one byte or entry of the data folder changed across list, check and export.
    EXPECT_EQ(Snapshot(data()), before);
}

// ---------------------------------------------------------------- export

TEST_F(ToolTest, ExportWritesTheFormatTheExtensionNames)
{
    const QString id = save(kCurry);

    // The picture is the window's own drawing of the page, pixel for pixel.
    Rig window(tmp.folders);
    // The window's Rig opens the recipe as the list would, and its page picture is the reference
    // for the BMP.
    window.open(data(id), id);
    const QImage drawn = window.output.pagePicture();

    ToolResult r = tool({QStringLiteral("export"), id, out(QStringLiteral("page.BMP"))});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // A successful export prints nothing on either stream.
    EXPECT_EQ(r.out + r.err, QString());
    const QImage bmp = DecodeBmp(FileBytes(out(QStringLiteral("page.BMP"))));
    // The page picture is 768 x 1086 pixels in BMP and JPEG alike.
    EXPECT_EQ(bmp.size(), QSize(768, 1086));
    // Both sides are converted to RGB888 first, so pixel values are compared rather than the image
    // formats the decoders return.
    EXPECT_TRUE(bmp.convertToFormat(QImage::Format_RGB888) == drawn.convertToFormat(QImage::Format_RGB888));

    r = tool({QStringLiteral("export"), id, out(QStringLiteral("page.jpg"))});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(DecodeJpeg(FileBytes(out(QStringLiteral("page.jpg")))).size(), QSize(768, 1086));

    // An existing file is replaced.
    WriteBytes(out(QStringLiteral("print.pdf")), "old");
    r = tool({QStringLiteral("export"), id, out(QStringLiteral("print.pdf"))});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QByteArray pdf = FileBytes(out(QStringLiteral("print.pdf")));
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The lookahead keeps /Type /Pages out of the count, so the PDF must hold exactly one page
    // object.
    EXPECT_EQ(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))), 1);

    // Extensions are matched without regard to case: ".Kch" works as ".BMP" did.
    r = tool({QStringLiteral("export"), id, out(QStringLiteral("recipe.Kch"))});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // A .kch file is a ZIP archive; PK\x03\x04 is the signature a ZIP's first local header starts
    // with.
    EXPECT_TRUE(FileBytes(out(QStringLiteral("recipe.Kch"))).startsWith("PK\x03\x04"));
}

// A recipe folder that cannot be read fails every export with one line,
// and writes nothing: never an empty page passed off as the recipe.
TEST_F(ToolTest, ExportOfARecipeFolderThatCannotBeReadFails)
{
    const Unprivileged as;
    if (!as.refused().isEmpty())
        GTEST_SKIP() << as.refused().toStdString();
    const QString id = save(kCurry);
    as.handOver(tmp.path());
    // The recipe folder gets no permissions at all, so the tool's user can neither list nor enter
    // it.
    ASSERT_TRUE(QFile::setPermissions(data(id), QFileDevice::Permissions()));
    for (const char *ext : {"bmp", "jpg", "pdf", "kch"}) {
        SCOPED_TRACE(ext);
        // A fresh target per format, checked afterwards to be absent: a failed export leaves no
        // file, empty or partial.
        const QString target = out(QStringLiteral("page.") + QLatin1String(ext));
        const ToolResult r = toolUnprivileged(as, {QStringLiteral("export"), id, target});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, QString());
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("kitchora-tool: "))) << r.err.toStdString();
        // The one error line names the recipe's ID.
        EXPECT_TRUE(r.err.contains(id)) << r.err.toStdString();
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    // Owner permissions come back so the temporary folder holding the recipe can be removed after
    // the test.
    QFile::setPermissions(data(id), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ToolTest, AnExportedArchiveImportsBackAsANewRecipeWithTheSameTexts)
{
    const QString id = save(kCurry);
    ASSERT_EQ(tool({QStringLiteral("export"), id, out(QStringLiteral("curry.kch"))}).code, 0);

    // On another installation.
    TempFolder other;
    // Imported into a separate installation, as another computer would.
    ToolResult r = RunTool({QStringLiteral("--data"), other.folders.DATA_FOLDER, QStringLiteral("import"),
                            out(QStringLiteral("curry.kch"))});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_EQ(r.lines().size(), 1);
    const QString imported = r.lines().first();
    // The new ID is digits only.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+$")).match(imported).hasMatch()) << imported.toStdString();
    expectSameTexts(read(other.folders.DATA_FOLDER + imported), kCurry);
    EXPECT_TRUE(QFileInfo::exists(other.folders.DATA_FOLDER + imported + QStringLiteral("/Thumbnail.bmp")));

    // Beside the recipe it was made from, which stays as it was.
    const QMap<QString, QByteArray> source = Snapshot(data(id));
    r = tool({QStringLiteral("import"), out(QStringLiteral("curry.kch"))});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_EQ(r.lines().size(), 1);
    // Importing beside the source gives a new ID, never the source's own.
    EXPECT_NE(r.lines().first(), id);
    EXPECT_EQ(Snapshot(data(id)), source);
    expectSameTexts(read(data(r.lines().first())), kCurry);
    // Source and copy are both listed.
    EXPECT_EQ(tool({QStringLiteral("list")}).lines().size(), 2);
}

// ---------------------------------------------------------------- import

TEST_F(ToolTest, ImportSavesEachArchiveUnderItsOwnId)
{
    const Recipe soup{QStringLiteral("味噌汁"), QStringLiteral("和食"), {{QStringLiteral("毎朝")}, {}, {}, {}}};
    ASSERT_EQ(tool({QStringLiteral("export"), save(kCurry), out(QStringLiteral("a.kch"))}).code, 0);
    ASSERT_EQ(tool({QStringLiteral("export"), save(soup), out(QStringLiteral("b.kch"))}).code, 0);

    // Three imports well within one second, one archive twice.
    TempFolder other;
    // The two archives are imported in one run, the first one twice, so three recipes are saved
    // well within one second; each still gets an ID of its own.
    const ToolResult r =
        RunTool({QStringLiteral("--data"), other.folders.DATA_FOLDER, QStringLiteral("import"),
                 out(QStringLiteral("a.kch")), out(QStringLiteral("b.kch")), out(QStringLiteral("a.kch"))});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList ids = r.lines();
    ASSERT_EQ(ids.size(), 3);
    // A set of the three IDs has three members only if no two are equal.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 3);
    // Output lines follow the order of the arguments: the first and third IDs hold the curry, the
    // second the soup.
    expectSameTexts(read(other.folders.DATA_FOLDER + ids[0]), kCurry);
    expectSameTexts(read(other.folders.DATA_FOLDER + ids[1]), soup);
    expectSameTexts(read(other.folders.DATA_FOLDER + ids[2]), kCurry);
    // Each has its line in the index.
    const QStringList listed =
        RunTool({QStringLiteral("--data"), other.folders.DATA_FOLDER, QStringLiteral("list")}).lines();
    EXPECT_EQ(listed.size(), 3);
}

TEST_F(ToolTest, AnArchiveWhosePhotoCannotBeShownImportsWithThatPhotoFileAsItIs)
{
    const QString id = save(kCurry);
    // A 400 x 300 JPEG cut to two thirds of its bytes by integer division, so its data ends in
    // mid-image.
    const QByteArray good = EncodeJpeg(NewPicture(400, 300));
    const QByteArray cut = good.left(good.size() * 2 / 3);
    // The cut photo replaces the recipe's own before the export, so it travels inside the archive.
    WriteBytes(data(id + QStringLiteral("/image.jpg")), cut);
    ASSERT_EQ(tool({QStringLiteral("export"), id, out(QStringLiteral("curry.kch"))}).code, 0);

    TempFolder other;
    const ToolResult r = RunTool({QStringLiteral("--data"), other.folders.DATA_FOLDER, QStringLiteral("import"),
                                  out(QStringLiteral("curry.kch"))});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_EQ(r.lines().size(), 1);
    // The import stores the cut bytes unchanged; it neither repairs nor drops the photo.
    EXPECT_EQ(FileBytes(other.folders.DATA_FOLDER + r.lines().first() + QStringLiteral("/image.jpg")), cut);
    // Told once, on standard error, though the archive is read twice.
    const QStringList notes = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(notes.size(), 1) << r.err.toStdString();
    EXPECT_TRUE(notes.first().startsWith(QStringLiteral(
        "kitchora-tool: この料理の写真（image.jpg）を表示できません。画像のデータが途中で切れています。")))
        << r.err.toStdString();
}

TEST_F(ToolTest, AnImportThatFailsLeavesTheDataFolderAsItWas)
{
    ASSERT_EQ(tool({QStringLiteral("export"), save(kCurry), out(QStringLiteral("good.kch"))}).code, 0);
    // broken.kch opens with the ZIP signature, so it is taken for an archive, but holds nothing
    // else.
    WriteBytes(out(QStringLiteral("broken.kch")), "PK\x03\x04 but no archive");

    // One unreadable archive among good ones: none is imported.
    QMap<QString, QByteArray> before = Snapshot(data());
    // The good archive comes first and is still not saved: one unreadable archive fails the whole
    // run, with nothing printed.
    ToolResult r = tool({QStringLiteral("import"), out(QStringLiteral("good.kch")), out(QStringLiteral("broken.kch"))});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, QString());
    EXPECT_EQ(Snapshot(data()), before);

    // A save that fails half-way (the index cannot be written) takes back
    // the recipe folder it had made.
    QFile::remove(tmp.folders.INDEXFILENAME);
    QDir().mkdir(tmp.folders.INDEXFILENAME);
    before = Snapshot(data());
    r = tool({QStringLiteral("import"), out(QStringLiteral("good.kch"))});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, QString());
    // The error names the index file that could not be written.
    EXPECT_TRUE(r.err.contains(QStringLiteral("VeDividi.idx"))) << r.err.toStdString();
    EXPECT_EQ(Snapshot(data()), before);
}

// ---------------------------------------------------------------- total

// ---------------------------------------------------------------- backup

TEST_F(ToolTest, BackupAndRestoreCarryTheWholeNotebook)
{
    const Recipe soup{QStringLiteral("味噌汁"), QStringLiteral("和食"), {{QStringLiteral("毎朝")}, {}, {}, {}}};
    const QString curryId = save(kCurry);
    const QString soupId = save(soup);
    const ToolResult made = tool({QStringLiteral("backup"), out(QStringLiteral("all.zip"))});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    // Two recipes in 14 files; the rest of the summary line is not checked.
    EXPECT_TRUE(made.out.startsWith(QStringLiteral("2 件のレシピ (14 個のファイル、"))) << made.out.toStdString();
    EXPECT_EQ(made.err, QString()) << "no progress for a small collection";

    TempFolder other;
    const QStringList restore = {QStringLiteral("--data"), other.folders.DATA_FOLDER, QStringLiteral("restore"),
                                 out(QStringLiteral("all.zip"))};
    // A first restore into an empty notebook adds both recipes under their own IDs, which the
    // reads below rely on.
    const ToolResult first = RunTool(restore);
    ASSERT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_EQ(first.lines(),
              QStringList{QStringLiteral(
                  "2 件のレシピのうち、2 件を追加、0 件を同じ内容のため省略、0 件を新しい ID で追加しました。")});
    expectSameTexts(read(other.folders.DATA_FOLDER + curryId), kCurry);
    expectSameTexts(read(other.folders.DATA_FOLDER + soupId), soup);
    const ToolResult listed = RunTool({QStringLiteral("--data"), other.folders.DATA_FOLDER, QStringLiteral("list")});
    EXPECT_EQ(listed.lines().size(), 2);

    // One recipe changed there, then the backup of the original restored
    // again and again: it comes back once, under a new ID, and then never.
    const QString memo = other.folders.DATA_FOLDER + curryId + QStringLiteral("/Memo4.txt");
    // One line is added to the restored curry's last block, so it no longer matches the backup.
    WriteBytes(memo, FileBytes(memo) + "\r\n書き足した\r\n");
    // The counts per run: the first restore sees the curry differ and adds the backup's version
    // under a new ID; that copy then matches, so the next runs skip both recipes as identical.
    const QStringList counts = {QStringLiteral("0 件を追加、1 件を同じ内容のため省略、1 件を新しい ID"),
                                QStringLiteral("0 件を追加、2 件を同じ内容のため省略、0 件を新しい ID"),
                                QStringLiteral("0 件を追加、2 件を同じ内容のため省略、0 件を新しい ID")};
    for (const QString &count : counts) {
        const ToolResult again = RunTool(restore);
        ASSERT_EQ(again.code, 0) << again.err.toStdString();
        EXPECT_TRUE(again.out.contains(count)) << again.out.toStdString();
    }
    // Three recipe folders: the two restored and the curry's second version.
    EXPECT_EQ(QDir(other.folders.DATA_FOLDER).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 3);

    // A damaged backup: one line on standard error, nothing added.
    TempFolder third;
    QFile::copy(out(QStringLiteral("all.zip")), out(QStringLiteral("cut.zip")));
    QFile cut(out(QStringLiteral("cut.zip")));
    // The copy loses its last 30 bytes, where a ZIP keeps its end record, so the archive cannot be
    // read.
    ASSERT_TRUE(cut.resize(cut.size() - 30));
    const ToolResult broken = RunTool({QStringLiteral("--data"), third.folders.DATA_FOLDER, QStringLiteral("restore"),
                                       out(QStringLiteral("cut.zip"))});
    // Exit 1 with one error line naming the damaged file.
    EXPECT_EQ(broken.code, 1);
    EXPECT_EQ(broken.err.count(QLatin1Char('\n')), 1) << broken.err.toStdString();
    EXPECT_TRUE(broken.err.contains(QStringLiteral("cut.zip"))) << broken.err.toStdString();
    // The third data folder stays empty: a failed restore adds nothing.
    EXPECT_EQ(QDir(third.folders.DATA_FOLDER).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A recipe with a file that cannot be read: the backup holds the others,
// names the one left out in one line and exits 1.
TEST_F(ToolTest, BackupLeavesOutARecipeThatCannotBeReadAndSaysSo)
{
    const Unprivileged as;
    if (!as.refused().isEmpty())
        GTEST_SKIP() << as.refused().toStdString();
    const QString curryId = save(kCurry);
    const QString lockedId = save({QStringLiteral("鍵のかかった料理"), QString(), {}});
    const QString soupId = save({QStringLiteral("味噌汁"), QString(), {}});
    as.handOver(tmp.path());
    // Only the locked recipe's Memo2.txt is unreadable; the recipe can still be listed, just not
    // backed up.
    ASSERT_TRUE(QFile::setPermissions(data(lockedId + QStringLiteral("/Memo2.txt")), QFileDevice::Permissions()));

    const ToolResult made = toolUnprivileged(as, {QStringLiteral("backup"), out(QStringLiteral("all.zip"))});
    // Exit 1, while standard output still reports the two recipes that went into the backup.
    EXPECT_EQ(made.code, 1);
    EXPECT_TRUE(made.out.startsWith(QStringLiteral("2 件のレシピ"))) << made.out.toStdString();
    EXPECT_EQ(made.err.count(QLatin1Char('\n')), 1) << made.err.toStdString();
    // The one error line gives the left-out recipe's ID followed by ": " and names the unreadable
    // file.
    EXPECT_TRUE(made.err.contains(lockedId + QStringLiteral(": "))) << made.err.toStdString();
    EXPECT_TRUE(made.err.contains(QStringLiteral("Memo2.txt"))) << made.err.toStdString();

    TempFolder other;
    const ToolResult restored = RunTool({QStringLiteral("--data"), other.folders.DATA_FOLDER, QStringLiteral("restore"),
                                         out(QStringLiteral("all.zip"))});
    ASSERT_EQ(restored.code, 0) << restored.err.toStdString();
    // The restore holds exactly the two readable recipes.
    EXPECT_EQ(QDir(other.folders.DATA_FOLDER).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{curryId, soupId}));
}

TEST_F(ToolTest, TotalIsWhatTheIngredientLabelShows)
{
    struct Case {
        const char *why;
        QStringList ingredients;
        QString total;
    };
    // Traces: 30 + 150 = 180, the full-width digits read as digits; "@1,200" stops at the comma
    // and gives 1; an at sign ending a line takes 80 from the next line; "@120@30" gives 120 + 30
    // = 150; a blank after the at sign gives no price, so 0.
    const Case cases[] = {
        {"no ingredients", {}, QStringLiteral("0")},
        {"ASCII and full-width prices",
         {QStringLiteral("卵 2個 @30円"), QStringLiteral("牛乳 200ml ＠１５０円")},
         QStringLiteral("180")},
        {"a comma ends the price", {QStringLiteral("砂糖 @1,200")}, QStringLiteral("1")},
        {"an at sign at the end of a line takes the next line's digits",
         {QStringLiteral("材料A @"), QStringLiteral("80円")},
         QStringLiteral("80")},
        {"two prices on one line", {QStringLiteral("@120@30")}, QStringLiteral("150")},
        {"a blank after the at sign", {QStringLiteral("豚肉 @ 350円")}, QStringLiteral("0")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case saves a recipe of its own, with its lines as the third block, and totals that
        // one.
        const QString id = save({QStringLiteral("材料の多い料理"), QString(), {{}, {}, c.ingredients, {}}});
        const ToolResult r = tool({QStringLiteral("total"), id});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        // The output is the total and a newline, nothing more.
        EXPECT_EQ(r.out, c.total + QLatin1Char('\n'));
    }
}

// Reading and totalling take no graphics platform: with one named that does
// not exist, a program that set up Qt Gui would stop before doing anything.
TEST_F(ToolTest, ListTotalAndCheckRunWithoutAGraphicsPlatform)
{
    const QString withPhoto = save(kCurry);
    const QString noPhoto =
        save({QStringLiteral("写真のない料理"), QString(), {{}, {}, {QStringLiteral("卵 @30円")}, {}}});
    // Without its photo this recipe is reported by check, so check's output proves it ran through
    // to the end.
    QFile::remove(data(noPhoto + QStringLiteral("/image.jpg")));
    // Every run names a platform that does not exist; a program that set up Qt Gui would stop
    // there before doing its work.
    auto run = [&](const QStringList &args) {
        return RunTool(QStringList{QStringLiteral("--data"), data()} + args, QStringLiteral(KITCHORA_TOOL_PATH),
                       nullptr, QStringLiteral("kitchora-no-such-platform"));
    };

    ToolResult r = run({QStringLiteral("list")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines().size(), 2);
    r = run({QStringLiteral("total"), noPhoto});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // 30 from the one priced ingredient.
    EXPECT_EQ(r.out, QStringLiteral("30\n"));
    r = run({QStringLiteral("check")});
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    ASSERT_EQ(r.lines().size(), 1);
    // Only the recipe without a photo is reported; the curry with its photo is not.
    EXPECT_TRUE(r.lines().at(0).startsWith(noPhoto + QLatin1Char('\t'))) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(withPhoto));
}

// ---------------------------------------------------------------- check

TEST_F(ToolTest, CheckReportsTheRecipesThatCannotBeReadAndChangesNothing)
{
    const QString good = save(kCurry);
    // With one good recipe check prints nothing on either stream and exits 0.
    ToolResult r = tool({QStringLiteral("check")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out + r.err, QString());

    const QString badValue = save({QStringLiteral("設定が壊れた料理"), QString(), {}});
    // A value that is no number, under a font height key.
    editSettings(badValue, QStringLiteral("FONTHEIGHT0"), QStringLiteral("FONTHEIGHT0 = big"));
    const QString noPhoto = save({QStringLiteral("写真のない料理"), QString(), {}});
    QFile::remove(data(noPhoto + QStringLiteral("/image.jpg")));
    const QString badPhoto = save({QStringLiteral("写真の壊れた料理"), QString(), {}});
    // The bytes FF D8 open a JPEG, so the file looks like one but cannot be decoded.
    WriteBytes(data(badPhoto + QStringLiteral("/image.jpg")), QByteArray("\xFF\xD8 not really a JPEG"));
    const QString outside = save({QStringLiteral("外を指す料理"), QString(), {}});
    // IMAGE names a path that leaves the recipe folder for the good recipe's photo.
    editSettings(outside, QStringLiteral("IMAGE "),
                 QStringLiteral("IMAGE    = ../") + good + QStringLiteral("/image.jpg"));
    // A folder without a settings file.
    QDir().mkdir(data(QStringLiteral("stray")));

    const QMap<QString, QByteArray> before = Snapshot(data());
    r = tool({QStringLiteral("check")});
    EXPECT_EQ(r.code, 1);
    // Standard error gives only the count; each problem is on standard output as "ID<TAB>problem".
    EXPECT_EQ(r.err, QStringLiteral("kitchora-tool: 5 件のレシピに問題があります。\n"));
    // check changes nothing, not even the stray folder.
    EXPECT_EQ(Snapshot(data()), before);

    // reported maps each ID to its problem texts, since one recipe may have several lines.
    QMap<QString, QStringList> reported;
    for (const QString &l : r.lines())
        reported[l.section(QLatin1Char('\t'), 0, 0)] << l.section(QLatin1Char('\t'), 1);
    EXPECT_FALSE(reported.contains(good));
    EXPECT_EQ(reported.size(), 5) << r.out.toStdString();
    // True when any problem line of the ID contains what.
    auto says = [&reported](const QString &id, const QString &what) {
        for (const QString &p : reported.value(id))
            if (p.contains(what))
                return true;
        return false;
    };
    EXPECT_TRUE(says(badValue, QStringLiteral("big"))) << r.out.toStdString();
    EXPECT_TRUE(says(noPhoto, QStringLiteral("写真がありません: image.jpg")));
    EXPECT_TRUE(says(badPhoto, QStringLiteral("写真を読めません")));
    EXPECT_TRUE(says(outside, QStringLiteral("写真のファイル名が使えません: ../")));
    // The stray folder is reported under its own name as a folder without a settings file.
    EXPECT_TRUE(says(QStringLiteral("stray"), QStringLiteral("VeDividi.ini がありません")));
}

// A data folder kept by Syncthing: its own folders are no recipes, a recipe
// still arriving is not broken yet, and one both computers changed is named
// with the other version until the cook keeps one.
TEST_F(ToolTest, CheckInASyncedFolderNamesConflictsAndWaitsForArrivingRecipes)
{
    const QString id = save(kCurry);
    // Syncthing's marker folder and its versions folder, the latter holding a folder named like
    // the recipe, are not taken for recipes.
    QDir().mkpath(data(QStringLiteral(".stfolder")));
    QDir().mkpath(data(QStringLiteral(".stversions/") + id));
    // A folder with a memo but no settings file yet stands for a recipe still arriving: check does
    // not report it and list does not show it.
    WriteBytes(data(QStringLiteral("20261214235959/Memo1.txt")), "on its way");
    ToolResult r = tool({QStringLiteral("check")});
    EXPECT_EQ(r.code, 0) << r.out.toStdString() << r.err.toStdString();
    r = tool({QStringLiteral("list")});
    EXPECT_EQ(r.lines().size(), 1) << r.out.toStdString();

    // A conflict copy keeps the original's stem and extension around Syncthing's marker, from
    // which check names Memo2.txt as the original.
    const QString copy = QStringLiteral("Memo2.sync-conflict-20261214-123456-ABCDEF7.txt");
    WriteBytes(data(id + QLatin1Char('/') + copy), "the other computer's version");
    r = tool({QStringLiteral("check")});
    EXPECT_EQ(r.code, 1);
    // One line, naming the copy and the file it is a version of.
    EXPECT_EQ(r.lines(), QStringList{id + QLatin1Char('\t') + QStringLiteral("同期の競合で別の版があります: ") + copy +
                                     QStringLiteral(" (Memo2.txt の別の版)")});
    // check leaves the copy where it is; keeping one version is for the cook.
    EXPECT_TRUE(QFile::exists(data(id + QLatin1Char('/') + copy)));
}

// ---------------------------------------------------------------- failures

TEST_F(ToolTest, EveryFailureGivesOneLineOnStandardErrorAndAStatus)
{
    const QString id = save(kCurry);
    WriteBytes(out(QStringLiteral("junk.kch")), "this is not an archive");
    // photo.jpg is only the two bytes FF D8: a JPEG by its start and no archive.
    WriteBytes(out(QStringLiteral("photo.jpg")), "\xFF\xD8");

    // code is 1 for work that failed and 2 for a wrong command line; message is a part of the one
    // error line; mustNotExist names a file the failure must not leave behind.
    struct Case {
        const char *why;
        QStringList args;
        int code;
        QString message;
        QString mustNotExist;
    };
    const QString png = out(QStringLiteral("page.png"));
    const QString deep = out(QStringLiteral("no/such/folder/page.bmp"));
    // In the program's-folder case, tmp.path() is the folder holding DATA; the tool refuses it and
    // must not write an index file there.
    const Case cases[] = {
        {"unknown ID",
         {QStringLiteral("total"), QStringLiteral("19990101000000")},
         1,
         QStringLiteral("その ID のレシピはありません: 19990101000000"),
         {}},
        {"an ID that is a path",
         {QStringLiteral("export"), QStringLiteral("../DATA"), out(QStringLiteral("x.bmp"))},
         1,
         QStringLiteral("その ID のレシピはありません: ../DATA"),
         out(QStringLiteral("x.bmp"))},
        {"a format the tool does not write",
         {QStringLiteral("export"), id, png},
         1,
         QStringLiteral("書き出せるのは .kch、.bmp、.jpg、.pdf のファイルです"),
         png},
        {"a file that cannot be written",
         {QStringLiteral("export"), id, deep},
         1,
         QStringLiteral("ファイルを書き込めません"),
         deep},
        {"an archive that is not a ZIP",
         {QStringLiteral("import"), out(QStringLiteral("junk.kch"))},
         1,
         QStringLiteral("レシピファイルを読み込めません"),
         {}},
        {"an archive that is not there",
         {QStringLiteral("import"), out(QStringLiteral("gone.kch"))},
         1,
         QStringLiteral("ファイルがありません"),
         {}},
        {"a file that is not an archive",
         {QStringLiteral("import"), out(QStringLiteral("photo.jpg"))},
         1,
         QStringLiteral("キッチョラファイル (*.kch) ではありません"),
         {}},
        {"a data folder that is not there",
         {QStringLiteral("--data"), out(QStringLiteral("nowhere")), QStringLiteral("list")},
         1,
         QStringLiteral("レシピのフォルダがありません"),
         out(QStringLiteral("nowhere"))},
        {"the program's folder instead of its data folder",
         {QStringLiteral("--data"), tmp.path(), QStringLiteral("list")},
         1,
         QStringLiteral("キッチョラのフォルダです"),
         tmp.file(QStringLiteral("VeDividi.idx"))},
        {"no command", {}, 2, QStringLiteral("コマンドがありません"), {}},
        {"unknown command", {QStringLiteral("delete"), id}, 2, QStringLiteral("知らないコマンドです: delete"), {}},
        {"unknown option",
         {QStringLiteral("list"), QStringLiteral("--all")},
         2,
         QStringLiteral("知らないオプションです: --all"),
         {}},
        {"both searches",
         {QStringLiteral("list"), QStringLiteral("--name"), QStringLiteral("a"), QStringLiteral("--keyword"),
          QStringLiteral("b")},
         2,
         QStringLiteral("--name、--keyword、--text は一つだけ"),
         {}},
        {"an operand missing",
         {QStringLiteral("export"), id},
         2,
         QStringLiteral("使い方: kitchora-tool export ID FILE"),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const ToolResult r = tool(c.args);
        EXPECT_EQ(r.code, c.code);
        // No case prints anything to standard output.
        EXPECT_EQ(r.out, QString());
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("kitchora-tool: "))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        // Exactly one newline, and it is the last character: a single line.
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith(QLatin1Char('\n')));
        // Checked only for cases that name a file.
        if (!c.mustNotExist.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.mustNotExist));
        }
    }
}

TEST_F(ToolTest, AFailedExportKeepsTheFileItWouldHaveReplaced)
{
    // The folder exists but has no settings file, so the export fails after the target was named.
    QDir().mkdir(data(QStringLiteral("20260101000000"))); // a recipe folder with no file in it
    WriteBytes(out(QStringLiteral("old.kch")), "the old archive");
    const ToolResult r =
        tool({QStringLiteral("export"), QStringLiteral("20260101000000"), out(QStringLiteral("old.kch"))});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("ファイルがありません"))) << r.err.toStdString();
    // The failed export left old.kch byte for byte as it was.
    EXPECT_EQ(FileBytes(out(QStringLiteral("old.kch"))), QByteArray("the old archive"));
}

// ---------------------------------------------------------------- web pages

namespace {

// A page carrying one recipe as JSON-LD; %1 is filled with the photo's address. The ingredient
// priced @380 makes the total 380, checked after each import.
const char *const kWebPage = R"(<html><head><script type="application/ld+json">
{"@context":"https://schema.org","@type":"Recipe","name":"豚の生姜焼き","recipeCategory":"主菜",
 "description":"ご飯がすすむ定番。","recipeIngredient":["豚ロース薄切り　200g @380","しょうが　1かけ"],
 "recipeInstructions":[{"@type":"HowToStep","text":"たれを混ぜる。"},{"@type":"HowToStep","text":"焼いて絡める。"}],
 "recipeYield":"2人分","image":"%1"}
</script></head><body></body></html>)";

} // namespace

TEST_F(ToolTest, ImportsASavedWebPageAndAPageAtItsAddress)
{
    // A saved page whose photo is on the web, from a server of the test's
    // own; the tool runs while this process serves it.
    QTcpServer server;
    // Any free loopback port; its number goes into base.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QByteArray jpeg = EncodeJpeg(NewPicture(60, 30));
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    // A request for /photo.jpg gets the JPEG, any other request the page with its photo address
    // pointing back here. Content-Length and Connection: close let the tool find where the body
    // ends.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, [socket, &jpeg, &base] {
            const QByteArray request = socket->readAll();
            const QByteArray body = request.startsWith("GET /photo.jpg")
                                        ? jpeg
                                        : QString::fromUtf8(kWebPage).arg(base + QStringLiteral("/photo.jpg")).toUtf8();
            socket->write("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
                          "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    });
    const QString page = out(QStringLiteral("shogayaki.html"));
    // A saved page on disk whose photo still has to come from the server.
    WriteBytes(page, QString::fromUtf8(kWebPage).arg(base + QStringLiteral("/photo.jpg")).toUtf8());

    for (const QString &source : {page, base + QStringLiteral("/recipe")}) {
        SCOPED_TRACE(source.toStdString());
        QProcess p;
        p.start(QStringLiteral(KITCHORA_TOOL_PATH),
                {QStringLiteral("--data"), data(), QStringLiteral("import"), source});
        // The tool is waited for in an event loop, not with waitForFinished: the server above
        // lives in this thread and can only answer the tool while events are processed. The timer
        // ends the wait after a minute.
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        // Still running means the minute ran out.
        ASSERT_EQ(p.state(), QProcess::NotRunning);
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QStringList ids =
            QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(ids.size(), 1);
        const Recipe got = read(data(ids.first()));
        EXPECT_EQ(got.title, QStringLiteral("豚の生姜焼き"));
        EXPECT_EQ(got.keyword, QStringLiteral("主菜"));
        // Steps come back numbered; the ingredients keep their full-width spaces.
        EXPECT_EQ(got.memo[1], (QStringList{QStringLiteral("1. たれを混ぜる。"), QStringLiteral("2. 焼いて絡める。")}));
        EXPECT_EQ(got.memo[2],
                  (QStringList{QStringLiteral("豚ロース薄切り　200g @380"), QStringLiteral("しょうが　1かけ")}));
        // recipeYield becomes the first line of the last block.
        EXPECT_EQ(got.memo[3].first(), QStringLiteral("分量: 2人分"));
        // The photo is stored as the photo command stores a chosen JPEG.
        EXPECT_EQ(FileBytes(data(ids.first() + QStringLiteral("/image.jpg"))), jpeg);
        const ToolResult total = tool({QStringLiteral("total"), ids.first()});
        EXPECT_TRUE(total.out.contains(QStringLiteral("380"))) << total.out.toStdString();
    }
    // One recipe per source, two in all.
    EXPECT_EQ(tool({QStringLiteral("list")}).lines().size(), 2);
}

TEST_F(ToolTest, ImportsOtherRecipeProgramsFilesAndNamesTheRecipesItSkips)
{
    // A MealMaster file of three recipes, the second without a title.
    const QString mealMaster = out(QStringLiteral("box.mmf"));
    // Three recipes; the second has no Title line and is skipped, the error naming it by its
    // position.
    WriteBytes(mealMaster, "MMMMM----- Recipe via Meal-Master (tm) v8.05\n"
                           "      Title: Miso Soup\n Categories: Soups\n\n"
                           "      1 tb miso\n      2 c  dashi\n\n  Dissolve the miso.\nMMMMM\n"
                           "MMMMM----- Recipe via Meal-Master (tm) v8.05\n\n      1    egg\nMMMMM\n"
                           "MMMMM----- Recipe via Meal-Master (tm) v8.05\n"
                           "      Title: Boiled Egg\n\n      1    egg\n\n  Boil.\nMMMMM\n");
    // A Paprika export: a recipe with its photo, a damaged entry, and an
    // entry of another kind, which is not a recipe.
    const QByteArray photo = EncodeJpeg(NewPicture(60, 30));
    // photo_data carries the JPEG as base64; the ingredients are priced 30 and 400.
    const QJsonObject nikujaga{
        {QStringLiteral("name"), QStringLiteral("肉じゃが")},
        {QStringLiteral("categories"), QJsonArray{QStringLiteral("和食")}},
        {QStringLiteral("ingredients"), QStringLiteral("じゃがいも 3個 @30円\n牛肉 200g @400円")},
        {QStringLiteral("directions"), QStringLiteral("切る。\n煮る。")},
        {QStringLiteral("photo_data"), QString::fromLatin1(photo.toBase64())}};
    const QString paprika = out(QStringLiteral("export.paprikarecipes"));
    // The archive holds a gzip JSON recipe, an entry that starts with the gzip signature but is no
    // gzip stream, and a .txt entry of another kind, which the import passes over without a word.
    WriteBytes(paprika, storedZip({{"Nikujaga.paprikarecipe", gzipped(QJsonDocument(nikujaga).toJson())},
                                   {"Broken.paprikarecipe", "\x1F\x8B not really gzip"},
                                   {"readme.txt", "not a recipe"}}));
    // A recipe folder as Nextcloud Cookbook keeps it.
    const QString schema = out(QStringLiteral("buri/recipe.json"));
    // recipe.json with full.jpg beside it in its folder; the import takes full.jpg as the photo.
    WriteBytes(schema, R"({"@type": "Recipe", "name": "ぶり大根", "recipeCategory": "和食",
                          "recipeIngredient": ["ぶり 2切れ", "大根 1/2本"], "recipeInstructions": ["煮る。"]})");
    const QByteArray full = EncodeJpeg(NewPicture(40, 40));
    WriteBytes(out(QStringLiteral("buri/full.jpg")), full);

    // All three files in one run; the skipped recipes do not fail it.
    const ToolResult r = tool({QStringLiteral("import"), mealMaster, paprika, schema});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList ids = r.lines();
    // Four recipes in argument order: two from the .mmf file, one from the archive, one from the
    // folder.
    ASSERT_EQ(ids.size(), 4) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("box.mmf: 2番目のレシピ: 題名がありません"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Broken.paprikarecipe"))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("readme.txt"))) << r.err.toStdString();

    const Recipe miso = read(data(ids[0]));
    EXPECT_EQ(miso.title, QStringLiteral("Miso Soup"));
    EXPECT_EQ(miso.keyword, QStringLiteral("Soups"));
    EXPECT_EQ(miso.memo[1], QStringList{QStringLiteral("1. Dissolve the miso.")});
    // Runs of blanks inside an ingredient line shrink to one: "2 c  dashi" comes back as "2 c
    // dashi".
    EXPECT_EQ(miso.memo[2], (QStringList{QStringLiteral("1 tb miso"), QStringLiteral("2 c dashi")}));
    EXPECT_EQ(read(data(ids[1])).title, QStringLiteral("Boiled Egg"));

    const Recipe p = read(data(ids[2]));
    EXPECT_EQ(p.title, QStringLiteral("肉じゃが"));
    EXPECT_EQ(p.memo[1], (QStringList{QStringLiteral("1. 切る。"), QStringLiteral("2. 煮る。")}));
    EXPECT_EQ(FileBytes(data(ids[2] + QStringLiteral("/image.jpg"))), photo);
    // 30 + 400 = 430 from the archive's prices.
    EXPECT_TRUE(tool({QStringLiteral("total"), ids[2]}).out.contains(QStringLiteral("430")));

    EXPECT_EQ(read(data(ids[3])).title, QStringLiteral("ぶり大根"));
    EXPECT_EQ(FileBytes(data(ids[3] + QStringLiteral("/image.jpg"))), full);
    EXPECT_EQ(tool({QStringLiteral("list")}).lines().size(), 4);
}

TEST_F(ToolTest, AnotherProgramsFileThatHoldsNoRecipeImportsNothing)
{
    struct Row {
        const char *why;
        QString name;
        QByteArray bytes;
    };
    // Each row is a file that reads as its kind but holds no recipe, or is not that kind at all.
    const Row rows[] = {
        {"a MealMaster file without recipes", QStringLiteral("empty.mmf"), "just a list\n"},
        {"a Paprika export that is no ZIP", QStringLiteral("bad.paprikarecipes"), "not a zip"},
        {"a Paprika export without recipes", QStringLiteral("none.paprikarecipes"), storedZip({{"a.txt", "x"}})},
        {"a JSON file that is no recipe", QStringLiteral("person.json"), R"({"@type": "Person"})"},
    };
    // A readable file goes first: nothing of it is imported either.
    WriteBytes(out(QStringLiteral("good.mmf")), "MMMMM----- Recipe via Meal-Master (tm) v8.05\n"
                                                "      Title: Boiled Egg\n\n      1    egg\n\n  Boil.\nMMMMM\n");
    const auto before = Snapshot(data());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        WriteBytes(out(row.name), row.bytes);
        // good.mmf goes first and is not saved either: the whole import fails.
        const ToolResult r = tool({QStringLiteral("import"), out(QStringLiteral("good.mmf")), out(row.name)});
        // Only a nonzero code is required, not which one.
        EXPECT_NE(r.code, 0);
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_EQ(Snapshot(data()), before);
    }
}

TEST_F(ToolTest, ThePlanAndItsShoppingListFromTheCommandLine)
{
    Recipe curry = kCurry;
    // The curry's own price total is 350 + 40 = 390; salt has no price.
    curry.memo[2] = {QStringLiteral("鶏もも肉 300g @350円"), QStringLiteral("たまねぎ 1個 @40円"),
                     QStringLiteral("塩 少々")};
    Recipe soup{QStringLiteral("オニオンスープ"), QString(), {}};
    soup.memo[2] = {QStringLiteral("タマネギ 2個 @80円"), QStringLiteral("コンソメ 1個")};
    const QString curryId = save(curry);
    const QString soupId = save(soup);
    // The range asked for by plan show and shop, with --from and --to.
    const QStringList week{QStringLiteral("--from"), QStringLiteral("2026-12-14"), QStringLiteral("--to"),
                           QStringLiteral("2026-12-20")};
    // Every command here must succeed; a failure names the command line.
    auto run = [&](const QStringList &args) {
        const ToolResult r = tool(args);
        EXPECT_EQ(r.code, 0) << args.join(QLatin1Char(' ')).toStdString() << ": " << r.err.toStdString();
        return r;
    };
    // The curry at 1.5 times for one meal; the other entries take the default of 1.
    run({QStringLiteral("plan"), QStringLiteral("add"), QStringLiteral("2026-12-16"), QStringLiteral("夕"), curryId,
         QStringLiteral("--times"), QStringLiteral("1.5")});
    run({QStringLiteral("plan"), QStringLiteral("add"), QStringLiteral("2026-12-15"), QStringLiteral("昼"), soupId});
    run({QStringLiteral("plan"), QStringLiteral("add"), QStringLiteral("2026-12-15"), QStringLiteral("朝"), curryId});
    // Entries come out sorted by date and then by meal, not in the order added. The curry is
    // planned 1 + 1.5 = 2.5 times in all: chicken 300g x 2.5 = 750g for 350 x 2.5 = 875; onions 1
    // x 2.5 + 2 = 4.5 for 40 x 2.5 + 80 = 180.
    EXPECT_EQ(run(QStringList{QStringLiteral("plan"), QStringLiteral("show")} + week).lines(),
              (QStringList{QStringLiteral("2026-12-15\t朝\t%1\tカレーライス\t1").arg(curryId),
                           QStringLiteral("2026-12-15\t昼\t%1\tオニオンスープ\t1").arg(soupId),
                           QStringLiteral("2026-12-16\t夕\t%1\tカレーライス\t1.5").arg(curryId)}));
    // Onions merge across the two dishes; the total is each dish's own
    // price total times its multiplier: 390 x 2.5 + 80.
    EXPECT_EQ(run(QStringList{QStringLiteral("shop")} + week).lines(),
              (QStringList{QStringLiteral("鶏もも肉\t750g\t875\t%1").arg(curryId),
                           QStringLiteral("たまねぎ\t4.5個\t180\t%1,%2").arg(curryId, soupId),
                           QStringLiteral("塩\t少々\t\t%1").arg(curryId),
                           QStringLiteral("コンソメ\t1個\t\t%1").arg(soupId), QStringLiteral("@合計=1055")}));
    // The plan is no recipe.
    EXPECT_EQ(run({QStringLiteral("check")}).out, QString());
    // The plan kept in the data folder is neither reported by check nor listed.
    EXPECT_EQ(run({QStringLiteral("list")}).lines().size(), 2);

    // A recipe deleted later stays in the plan under its last name, and out
    // of the list.
    ASSERT_TRUE(QDir(data(soupId)).removeRecursively());
    // The deleted soup stays in the plan, marked deleted, under the title it had.
    EXPECT_TRUE(run(QStringList{QStringLiteral("plan"), QStringLiteral("show")} + week)
                    .out.contains(QStringLiteral("%1\t(削除されたレシピ) オニオンスープ").arg(soupId)));
    const ToolResult shop = run(QStringList{QStringLiteral("shop")} + week);
    // Without the soup's 80 the total is 390 x 2.5 = 975, and standard error names the soup's ID.
    EXPECT_TRUE(shop.out.endsWith(QStringLiteral("@合計=975\n"))) << shop.out.toStdString();
    EXPECT_TRUE(shop.err.contains(soupId)) << shop.err.toStdString();

    run({QStringLiteral("plan"), QStringLiteral("remove"), QStringLiteral("2026-12-15"), QStringLiteral("昼"), soupId});
    // Two entries left, both the curry.
    EXPECT_EQ(run(QStringList{QStringLiteral("plan"), QStringLiteral("show")} + week).lines().size(), 2);

    // Mistakes are refused in one line and change nothing.
    const auto before = Snapshot(data());
    // In order: a day that does not exist, an unknown meal, an unknown recipe, a multiplier of 25,
    // removing the entry already removed, an unknown plan subcommand, and a range that ends before
    // it starts.
    const QStringList wrong[] = {
        {QStringLiteral("plan"), QStringLiteral("add"), QStringLiteral("2026-12-32"), QStringLiteral("夕"), curryId},
        {QStringLiteral("plan"), QStringLiteral("add"), QStringLiteral("2026-12-16"), QStringLiteral("夜"), curryId},
        {QStringLiteral("plan"), QStringLiteral("add"), QStringLiteral("2026-12-16"), QStringLiteral("夕"),
         QStringLiteral("19990101000000")},
        {QStringLiteral("plan"), QStringLiteral("add"), QStringLiteral("2026-12-16"), QStringLiteral("夕"), curryId,
         QStringLiteral("--times"), QStringLiteral("25")},
        {QStringLiteral("plan"), QStringLiteral("remove"), QStringLiteral("2026-12-15"), QStringLiteral("昼"), soupId},
        {QStringLiteral("plan"), QStringLiteral("eat")},
        {QStringLiteral("shop"), QStringLiteral("--from"), QStringLiteral("2026-12-20"), QStringLiteral("--to"),
         QStringLiteral("2026-12-14")},
    };
    for (const QStringList &args : wrong) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const ToolResult r = tool(args);
        EXPECT_NE(r.code, 0);
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        // Each refusal leaves the data folder as it was.
        EXPECT_EQ(Snapshot(data()), before);
    }

    // The plan goes with the backup and comes back with the restore.
    run({QStringLiteral("backup"), out(QStringLiteral("plan.zip"))});
    TempFolder other;
    const ToolResult restored = RunTool({QStringLiteral("--data"), other.folders.DATA_FOLDER, QStringLiteral("restore"),
                                         out(QStringLiteral("plan.zip"))});
    ASSERT_EQ(restored.code, 0) << restored.err.toStdString();
    // The plan restored into another notebook shows the same lines as the original.
    EXPECT_EQ(RunTool(QStringList{QStringLiteral("--data"), other.folders.DATA_FOLDER, QStringLiteral("plan"),
                                  QStringLiteral("show")} +
                      week)
                  .out,
              run(QStringList{QStringLiteral("plan"), QStringLiteral("show")} + week).out);
}

TEST_F(ToolTest, APageWithoutARecipeImportsNothing)
{
    const QString article = out(QStringLiteral("news.htm"));
    // A page with no recipe in it.
    WriteBytes(article, "<html><body><h1>News</h1></body></html>");
    ASSERT_EQ(tool({QStringLiteral("export"), save(kCurry), out(QStringLiteral("a.kch"))}).code, 0);
    const QMap<QString, QByteArray> before = Snapshot(data());
    // With an archive that would import: nothing is saved.
    const ToolResult r = tool({QStringLiteral("import"), out(QStringLiteral("a.kch")), article});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("このページにレシピが見つかりません"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(Snapshot(data()), before);
}

// A saved page given as a browser shows its address: a file: URL, its
// escapes decoded; only a file of this computer.
TEST_F(ToolTest, ImportTakesAFileUrlAsThePathItNames)
{
    // The file name has a space, which a file: URL must encode as %20.
    const QString page = out(QStringLiteral("豚の 生姜焼き.html"));
    WriteBytes(page, QString::fromUtf8(kWebPage).arg(QStringLiteral("photo.jpg")).toUtf8());
    const QString encoded = QString::fromLatin1(QUrl::fromLocalFile(page).toEncoded());
    ASSERT_TRUE(encoded.contains(QLatin1String("%20")));
    // Two forms: the encoded URL, and one with host localhost and the decoded path; both must open
    // the same file.
    for (const QString &url : {encoded, QStringLiteral("file://localhost") + QUrl::fromLocalFile(page).path()}) {
        SCOPED_TRACE(url.toStdString());
        const ToolResult r = tool({QStringLiteral("import"), url});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        ASSERT_EQ(r.lines().size(), 1);
        EXPECT_EQ(read(data(r.lines().first())).title, QStringLiteral("豚の生姜焼き"));
    }

    const QMap<QString, QByteArray> before = Snapshot(data());
    // A file: URL naming another host, and one naming a file that does not exist, are each refused
    // in one line.
    for (const char *url : {"file://recipes.example.com/share/page.html", "file:///nowhere/page.html"}) {
        SCOPED_TRACE(url);
        const ToolResult r = tool({QStringLiteral("import"), QString::fromUtf8(url)});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    // Neither refusal changed the data folder.
    EXPECT_EQ(Snapshot(data()), before);
}

// A page whose recipe, saved, would be past what a recipe's files may hold
// to be read back is refused in one line, and nothing is saved.
TEST_F(ToolTest, APageTooLargeToReadBackImportsNothing)
{
    struct Row {
        const char *why;
        QByteArray json;
    };
    // A dish name of 4.5 million bytes, and 1.9 million steps, each an "s" followed by an escaped
    // newline in the JSON string.
    const Row rows[] = {
        {"a dish name of 4.5 MB", R"({"@type":"Recipe","name":")" + QByteArray(4500000, 'a') + "\"}"},
        {"1.9 million steps",
         R"({"@type":"Recipe","name":"Steps","recipeInstructions":")" + QByteArray("s\\n").repeated(1900000) + "\"}"},
    };
    const QMap<QString, QByteArray> before = Snapshot(data());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        const QString page = out(QStringLiteral("large.html"));
        // The page is only the script element, enough for the import to find the recipe.
        WriteBytes(page, "<script type=\"application/ld+json\">" + row.json + "</script>");
        const ToolResult r = tool({QStringLiteral("import"), page});
        EXPECT_EQ(r.code, 1);
        // Only the first 300 characters of the error go into a failure message, since the stream
        // could carry the huge text.
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.left(300).toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("大きすぎて"))) << r.err.left(300).toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(Snapshot(data()), before);
    }
}

// ---------------------------------------------------------------- the program

TEST_F(ToolTest, HelpNamesEveryCommand)
{
    // --help exits 0 with nothing on standard error.
    const ToolResult r = RunTool({QStringLiteral("--help")});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, QString());
    // Each usage line must appear word for word.
    for (const char *word : {"list [--name TEXT | --keyword WORD | --text WORDS]", "export ID FILE",
                             "import FILE.kch|PAGE.html|URL...", "total ID", "check", "backup FILE.zip",
                             "restore FILE.zip", "plan add DATE MEAL ID [--times N]", "plan remove DATE MEAL ID",
                             "plan show [--from DATE] [--to DATE]", "shop [--from DATE] [--to DATE]", "--data DIR"})
        EXPECT_TRUE(r.out.contains(QLatin1String(word))) << word;
}

TEST_F(ToolTest, WithoutDataItUsesTheDataFolderBesideTheProgram)
{
    ASSERT_EQ(tool({QStringLiteral("export"), save(kCurry), out(QStringLiteral("curry.kch"))}).code, 0);
    // A copy of the program in a folder of its own, as a portable copy of
    // the window program keeps DATA beside itself.
    QTemporaryDir place;
    // A copy of the tool in a folder of its own, with nothing beside it.
    const QString program = place.filePath(QStringLiteral("kitchora-tool"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KITCHORA_TOOL_PATH), program));
    // Owner read, write and execute, so the copy can be started.
    QFile(program).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // No --data: the import goes into a DATA folder created beside the copied program.
    const ToolResult r = RunTool({QStringLiteral("import"), out(QStringLiteral("curry.kch"))}, program);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    ASSERT_EQ(r.lines().size(), 1);
    EXPECT_TRUE(QFileInfo(place.filePath(QStringLiteral("DATA/") + r.lines().first() + QStringLiteral("/VeDividi.ini")))
                    .isFile());
    // list, also without --data, finds that one recipe there.
    EXPECT_EQ(RunTool({QStringLiteral("list")}, program).lines().size(), 1);
}

// ---------------------------------------------------------------- other programs out

namespace {

// The IDs a tool run printed, each line one.
QStringList ImportInto(const TempFolder &other, const QString &path, ToolResult *result = nullptr)
{
    // Fails the test unless the import exits 0; the full result is copied to result when one is
    // passed, for tests that look at standard error.
    const ToolResult r = RunTool({QStringLiteral("--data"), other.folders.DATA_FOLDER, QStringLiteral("import"), path});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    if (result)
        *result = r;
    return r.lines();
}

} // namespace

TEST_F(ToolTest, ExportAllAsSchemaFoldersAndBackGivesTheSameRecipes)
{
    Recipe curry = kCurry;
    // The last block starts with the yield line, which the export turns into recipeYield.
    curry.memo[3] = {QStringLiteral("分量: 4人分"), QStringLiteral("翌日の方がおいしい")};
    const QString curryId = save(curry);
    // The same dish name again, with a photo and a name no folder can hold.
    const Recipe again{
        QStringLiteral("カレーライス"), QStringLiteral("洋食"), {{}, {QStringLiteral("1. 温める")}, {}, {}}};
    const QString againId = save(again);
    const QByteArray photo = EncodeJpeg(NewPicture(40, 30));
    {
        // The editor Rig opens the second recipe, gives it the JPEG as the photo command would and
        // saves it again; the block ends that Rig before the test goes on.
        Rig editor(tmp.folders);
        editor.open(data(againId), againId);
        const QString jpg = out(QStringLiteral("photo.jpg"));
        WriteBytes(jpg, photo);
        editor.store.OPENIMAGEJPG(jpg);
        editor.page.setChanged(true);
        ASSERT_TRUE(editor.store.SAVERECIPE(false));
    }
    // A title with "../" and a slash; its folder must neither leave dest nor hold a separator.
    const Recipe slash{QStringLiteral("../鍋/焼き"), QString(), {{}, {QStringLiteral("1. 焼く")}, {}, {}}};
    save(slash);

    const QString dest = out(QStringLiteral("cookbook"));
    const ToolResult r = tool({QStringLiteral("export-all"), QStringLiteral("--as"), QStringLiteral("schema"), dest});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("3 件のレシピを"))) << r.out.toStdString();
    // Folders named after the dishes: the second カレーライス gets " (2)", and "../鍋/焼き" becomes "鍋 焼き".
    QStringList folders = QDir(dest).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    folders.sort();
    EXPECT_EQ(folders, (QStringList{QStringLiteral("カレーライス"), QStringLiteral("カレーライス (2)"),
                                    QStringLiteral("鍋 焼き")}));

    // The fields other programs read.
    const QJsonObject json =
        QJsonDocument::fromJson(FileBytes(dest + QStringLiteral("/カレーライス/recipe.json"))).object();
    EXPECT_EQ(json.value(QStringLiteral("@type")).toString(), QStringLiteral("Recipe"));
    EXPECT_EQ(json.value(QStringLiteral("name")).toString(), QStringLiteral("カレーライス"));
    EXPECT_EQ(json.value(QStringLiteral("keywords")).toString(), QStringLiteral("洋食"));
    // The first block's lines joined with newlines, the empty middle line kept.
    EXPECT_EQ(json.value(QStringLiteral("description")).toString(), QStringLiteral("甘口の家庭カレー\n\n二行目"));
    EXPECT_EQ(json.value(QStringLiteral("recipeIngredient")).toArray(),
              (QJsonArray{QStringLiteral("玉ねぎ 2個 @50円"), QStringLiteral("牛肉 300g ＠４００円")}));
    const QJsonArray steps = json.value(QStringLiteral("recipeInstructions")).toArray();
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[0].toObject().value(QStringLiteral("@type")).toString(), QStringLiteral("HowToStep"));
    EXPECT_EQ(steps[1].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("煮込む"));
    // recipeYield is the yield line without its label.
    EXPECT_EQ(json.value(QStringLiteral("recipeYield")).toString(), QStringLiteral("4人分"));
    EXPECT_TRUE(QDateTime::fromString(json.value(QStringLiteral("dateCreated")).toString(), Qt::ISODate).isValid());
    // Both curries name full.jpg as their image; the second one's file holds the attached JPEG's
    // bytes.
    EXPECT_EQ(json.value(QStringLiteral("image")).toString(), QStringLiteral("full.jpg"));
    const QJsonObject withPhoto =
        QJsonDocument::fromJson(FileBytes(dest + QStringLiteral("/カレーライス (2)/recipe.json"))).object();
    EXPECT_EQ(withPhoto.value(QStringLiteral("image")).toString(), QStringLiteral("full.jpg"));
    EXPECT_EQ(FileBytes(dest + QStringLiteral("/カレーライス (2)/full.jpg")), photo);

    // Imported into another notebook: the same names, keywords, texts and photo.
    TempFolder other;
    const QStringList ids = ImportInto(other, dest);
    ASSERT_EQ(ids.size(), 3);
    // Recipes are matched by their first step line, so the order of the imported IDs is not relied
    // on.
    QMap<QString, Recipe> back;
    for (const QString &id : ids) {
        const Recipe got = read(other.folders.DATA_FOLDER + id);
        back.insert(got.memo[1].value(0), got);
    }
    expectSameTexts(back.value(QStringLiteral("1. 玉ねぎを炒める")), curry);
    expectSameTexts(back.value(QStringLiteral("1. 温める")), again);
    expectSameTexts(back.value(QStringLiteral("1. 焼く")), slash);

    // Read as another program writes it back (only the schema.org fields):
    // the name, keyword, ingredients and numbered steps still come back.
    QJsonObject plain = json;
    // Without kitchoraTexts only the schema.org fields remain, as another program would write them
    // back.
    plain.remove(QStringLiteral("kitchoraTexts"));
    WriteBytes(out(QStringLiteral("plain/recipe.json")), QJsonDocument(plain).toJson());
    TempFolder third;
    const QStringList plainIds = ImportInto(third, out(QStringLiteral("plain/recipe.json")));
    ASSERT_EQ(plainIds.size(), 1);
    const Recipe p = read(third.folders.DATA_FOLDER + plainIds.first());
    EXPECT_EQ(p.title, curry.title);
    EXPECT_EQ(p.keyword, curry.keyword);
    EXPECT_EQ(p.memo[1], curry.memo[1]);
    EXPECT_EQ(p.memo[2], curry.memo[2]);
    // The yield line is back in the last block, whatever else that block holds.
    EXPECT_TRUE(p.memo[3].contains(QStringLiteral("分量: 4人分"))) << p.memo[3].join(u'|').toStdString();
    (void)curryId;
}

TEST_F(ToolTest, ExportAllAsMealMasterAndBackKeepsNamesKeywordsAndTexts)
{
    Recipe curry = kCurry;
    curry.memo[0] = {QStringLiteral("甘口の家庭カレー"), QStringLiteral("二行目")};
    curry.memo[2] << QStringLiteral("-- 飾り用") // would read as a continuation line
                  << QStringLiteral("1 1/2 c flour") << QStringLiteral("2 eggs") << QStringLiteral("3 cloves garlic");
    // A line starting with MMMMM, the format's recipe separator, must not end the recipe when read
    // back.
    curry.memo[3] = {QStringLiteral("分量: 4人分"), QStringLiteral("MMMMM と書いても切れない")};
    save(curry);
    const Recipe soup{QStringLiteral("Miso Soup"), QString(), {{}, {QStringLiteral("1. Dissolve.")}, {}, {}}};
    save(soup);

    const QString file = out(QStringLiteral("all.mmf"));
    // Both recipes go into one file.
    const ToolResult r =
        tool({QStringLiteral("export-all"), QStringLiteral("--as"), QStringLiteral("mealmaster"), file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QByteArray text = FileBytes(file);
    EXPECT_TRUE(text.startsWith("MMMMM----- Recipe via Meal-Master (tm) v8.05")) << text.left(80).toStdString();
    EXPECT_TRUE(text.contains("      Title: Miso Soup\n")) << text.toStdString();
    // Amounts and units in the format's columns, where a line has them.
    EXPECT_TRUE(text.contains("\n  1 1/2 c  flour\n")) << text.toStdString();
    // The amount is right-aligned in seven characters, then a blank, a two-character unit and a
    // blank: "  1 1/2" + " " + "c " + " " + "flour", and "      2" + " " + "  " + " " + "eggs"
    // with no unit.
    EXPECT_TRUE(text.contains("\n      2    eggs\n")) << text.toStdString();

    TempFolder other;
    const QStringList ids = ImportInto(other, file);
    ASSERT_EQ(ids.size(), 2);
    // The import order is not relied on; whichever recipe carries the curry's title is compared.
    Recipe back = read(other.folders.DATA_FOLDER + ids[0]);
    if (back.title != curry.title)
        back = read(other.folders.DATA_FOLDER + ids[1]);
    // The line that began with "--" comes back with U+2010 in front, which keeps it from reading
    // as a continuation; every other text must match.
    curry.memo[2][2] = QStringLiteral("\u2010-- 飾り用");
    expectSameTexts(back, curry);
}

TEST_F(ToolTest, ExportOfOneRecipeAsSchemaAndTheArgumentsItTakes)
{
    const QString curryId = save(kCurry);
    const QString dest = out(QStringLiteral("one"));
    // --as=schema after the operands; one recipe becomes one folder under dest named after its
    // dish.
    const ToolResult r = tool({QStringLiteral("export"), curryId, dest, QStringLiteral("--as=schema")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo(dest + QStringLiteral("/カレーライス/recipe.json")).isFile());

    struct Row {
        const char *why;
        QStringList args;
        int code;
    };
    // Exit 2 for a wrong command line: no format, an unknown one, --as on a command that takes
    // none; exit 1 for a recipe that does not exist.
    const Row rows[] = {
        {"export-all needs a format", {QStringLiteral("export-all"), dest}, 2},
        {"an unknown format", {QStringLiteral("export-all"), QStringLiteral("--as"), QStringLiteral("csv"), dest}, 2},
        {"--as on another command", {QStringLiteral("list"), QStringLiteral("--as"), QStringLiteral("schema")}, 2},
        {"an unknown recipe",
         {QStringLiteral("export"), QStringLiteral("1999"), dest, QStringLiteral("--as=schema")},
         1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        const ToolResult bad = tool(row.args);
        EXPECT_EQ(bad.code, row.code) << bad.err.toStdString();
        // Each refusal is a single line on standard error.
        EXPECT_EQ(bad.err.count(u'\n'), 1) << bad.err.toStdString();
    }
}

} // namespace
