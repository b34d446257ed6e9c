// The recipe settings file: the 90-line layout, reading it back, the reading
// rules and the light title reader.
#include "store_rig.h"

#include "common/errors.h"
#include "common/textfile.h"

#include <QStringEncoder>

#include <functional>
#include <limits>

namespace {

// The page state the hand-written fixture "settings90.ini" describes.
void FillAsFixture(RecipePage &p)
{
    using namespace Colours;
    // SetStored edits the page's held Recipe through the lambda. These title, keyword, photo and
    // date texts are the ones ExpectSameValues later compares field by field.
    SetStored(p, [](Recipe &r) {
        r.CURTITLE = QStringLiteral("肉じゃが");
        r.CURKEYWORD = QStringLiteral("和食");
        r.CURIMAGEFILENAME = QStringLiteral("image.jpg");
        r.DATENEW = QStringLiteral("2026/12/13 13:30:45");
        r.DATERENEW = QStringLiteral("2026/12/14 08:05:00");
    });
    // The dish name font has a negative height of -27. Heights are read back as plain integers of
    // either sign, so the sign must survive a write and a read.
    p.dishNameEdit()->FONT = {QStringLiteral("メイリオ"), -27, clNavy, true, false};
    // One row of heading data. The five rows go to section(0) through section(4) in array order,
    // and the caption is UTF-8 bytes decoded with fromUtf8 below.
    struct H {
        qint32 style;
        const char *cap;
        qint32 left, top;
        TColor colour;
        FontSpec font;
        qint32 imageId;
    };
    // The rows mix both styles, an empty typeface, a positive height of 12 and one image ID other
    // than -1 (3, on section 2), so the layout covers more than default values.
    const H h[5] = {
        {0, "名前", 5, 0, clWhite, {QStringLiteral("メイリオ"), -15, clBlack, false, false}, -1},
        {1,
         "特徴など",
         350,
         56,
         RGB(254, 223, 209),
         {QStringLiteral("Noto Sans CJK JP"), -16, clBlack, true, false},
         -1},
        {1, "作り方", 350, 180, RGB(217, 225, 234), {QStringLiteral("メイリオ"), -15, clMaroon, false, true}, 3},
        {0, "材料", 5, 420, clMoneyGreen, {QStringLiteral("メイリオ"), 12, clBlack, false, false}, -1},
        {0, "備考", 5, 700, clBtnFace, {QString(), -15, clWindowText, false, false}, -1},
    };
    // Each section gets a 100 by 20 box at its left and top. ExpectSameValues compares only LEFT
    // and TOP, so the box size is not checked after a read.
    for (int n = 0; n < 5; ++n) {
        MySectionBox &s = p.section(n);
        s.STYLE = h[n].style;
        s.CAP = QString::fromUtf8(h[n].cap);
        s.BOX = TRect::bounds(h[n].left, h[n].top, 100, 20);
        s.COLOR = h[n].colour;
        s.FONT = h[n].font;
        s.IMAGEID = h[n].imageId;
    }
    // Entries 0 to 3 belong to memos 1 to 4. The last entry has an empty typeface and height 0.
    const FontSpec memo[4] = {{QStringLiteral("メイリオ"), -15, clBlack, false, false},
                              {QStringLiteral("メイリオ"), -13, clNavy, true, false},
                              {QStringLiteral("メイリオ"), -15, clBlack, false, true},
                              {QString(), 0, clGray, false, false}};
    const TColor memoColour[4] = {clWhite, RGB(235, 239, 243), clCream, clWhite};
    // memo() counts from 1, so both arrays are read at n - 1.
    for (int n = 1; n <= 4; ++n) {
        p.memo(n)->FONT = memo[n - 1];
        p.memo(n)->COLOR = memoColour[n - 1];
    }
}

// What the settings file carries, compared field by field.
void ExpectSameValues(const Recipe &a, const Recipe &b)
{
    EXPECT_EQ(a.CURTITLE, b.CURTITLE);
    EXPECT_EQ(a.CURKEYWORD, b.CURKEYWORD);
    EXPECT_EQ(a.CURIMAGEFILENAME, b.CURIMAGEFILENAME);
    EXPECT_EQ(a.DATENEW, b.DATENEW);
    EXPECT_EQ(a.DATERENEW, b.DATERENEW);
    EXPECT_EQ(a.dishNameFont, b.dishNameFont);
    // Five sections and four memos are the counts FillAsFixture fills. SCOPED_TRACE puts the index
    // on each failure.
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(a.SECTIONSET[n].STYLE, b.SECTIONSET[n].STYLE);
        EXPECT_EQ(a.SECTIONSET[n].CAP, b.SECTIONSET[n].CAP);
        EXPECT_EQ(a.SECTIONSET[n].BOX.LEFT, b.SECTIONSET[n].BOX.LEFT);
        EXPECT_EQ(a.SECTIONSET[n].BOX.TOP, b.SECTIONSET[n].BOX.TOP);
        EXPECT_EQ(a.SECTIONSET[n].COLOR, b.SECTIONSET[n].COLOR);
        EXPECT_EQ(a.SECTIONSET[n].FONT, b.SECTIONSET[n].FONT);
        EXPECT_EQ(a.SECTIONSET[n].IMAGEID, b.SECTIONSET[n].IMAGEID);
    }
    for (int n = 0; n < 4; ++n) {
        // Traced as n + 1 so a failure shows the same number memo(n) uses.
        SCOPED_TRACE(n + 1);
        EXPECT_EQ(a.TEXTS[n].FONT, b.TEXTS[n].FONT);
        EXPECT_EQ(a.TEXTS[n].COLOR, b.TEXTS[n].COLOR);
    }
}

} // namespace

// Writes the filled page to a settings file and compares it with the hand-written fixture.
TEST_F(StoreTest, SaveIniFileWritesTheNinetyLinesByteForByte)
{
    FillAsFixture(page);
    settings.SAVEINIFILE(tmp.file("VeDividi.ini"));
    const QByteArray written = tmp.read("VeDividi.ini");
    const QByteArray expected = FixtureBytes("settings90.ini");
    ASSERT_FALSE(expected.isEmpty());
    // Ninety CRLF pairs means the file has ninety lines, each ended by CRLF, including the last.
    EXPECT_EQ(written.count("\r\n"), 90);
    // Line by line first, so a difference names its line.
    const QList<QByteArray> w = written.split('\n');
    // Splitting on LF leaves each CR on its piece, so the line comparison also checks line ends.
    // The empty piece after the final LF is present in both lists.
    const QList<QByteArray> e = expected.split('\n');
    ASSERT_EQ(w.size(), e.size());
    for (qsizetype i = 0; i < w.size(); ++i)
        EXPECT_EQ(w.at(i), e.at(i)) << "line " << (i + 1);
    EXPECT_EQ(written, expected);
}

// The page must be filled from code before it is reset, so expected holds values taken from code,
// not from the file being tested.
TEST_F(StoreTest, ReadingTheFixtureBackRestoresEveryElement)
{
    FillAsFixture(page);
    // Captured before the reset, so expected reflects FillAsFixture alone.
    const Recipe expected = settings.current();

    // A new page in another theme, then the hand-written file.
    store.CURDEFAULTTHEME = 5;
    store.DEFAULTRECIPE();
    // Theme 5 and a changed section 0 font make the page differ from the fixture. Any key that is
    // not applied then shows as a mismatch.
    page.section(0).FONT = {QStringLiteral("Other"), 30, Colours::clRed, true, true};
    EXPECT_TRUE(settings.OPENINIFILE(FixturePath("settings90.ini")));
    ExpectSameValues(settings.current(), expected);
    // The widgets show the fonts and colours they were given.
    EXPECT_EQ(page.methodMemo()->palette().color(QPalette::Base), ResolveColour(Colours::RGB(235, 239, 243)));
}

TEST_F(StoreTest, WriteThenReadRestoresTextsWithHashAndOddValues)
{
    FillAsFixture(page);
    // The # in title and keyword checks that texts are not cut at a #, unlike numbers and colours
    // in ReadingRules.
    SetStored(page, [](Recipe &r) {
        r.CURTITLE = QStringLiteral("カレー #2");
        r.CURKEYWORD = QStringLiteral("辛口 # 中辛");
    });
    page.section(3).CAP = QStringLiteral("材料 #=4人分");
    // clNone, a negative colour and a top of 900 push values outside the fixture's ordinary range.
    page.section(2).COLOR = Colours::clNone;
    page.notesMemo()->COLOR = -110; // a role colour
    page.section(1).BOX.TOP = 900;
    // The round trip is compared with this page state, so a fault in writing and the same fault in
    // reading cannot hide each other.
    const Recipe saved = settings.current();
    settings.SAVEINIFILE(tmp.file("r.ini"));

    // DEFAULTRECIPE resets the page, so only what OPENINIFILE reads can make the values match
    // again.
    store.DEFAULTRECIPE();
    EXPECT_TRUE(settings.OPENINIFILE(tmp.file("r.ini")));
    ExpectSameValues(settings.current(), saved);
}

TEST_F(StoreTest, AnyStoredFontHeightOpensDrawnWithinBoundsAndIsWrittenBackAsStored)
{
    // Such a file may come in an archive from anyone. Every font of the page
    // takes the height; the page is opened, drawn and saved as the user would.
    const QString id = QStringLiteral("20250101120000");
    // Ten keys: one for the dish name font, five for the section fonts and four for the memo
    // fonts.
    QStringList fontKeys = {QStringLiteral("FONTHEIGHT0")};
    for (int n = 0; n < 5; ++n)
        fontKeys << QStringLiteral("SECTION%1_FONTHEIGHT").arg(n);
    for (int n = 1; n <= 4; ++n)
        fontKeys << QStringLiteral("MEMO%1_FONTHEIGHT").arg(n);
    // Each height, including zero and both ends of qint32, goes through the full open, draw and
    // save cycle.
    for (const qint32 height :
         {-27, 0, 12, 24000, std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::min()}) {
        SCOPED_TRACE(height);
        QStringList ini = {QStringLiteral("TITLE = 大きな字")};
        for (const QString &key : fontKeys)
            ini << QStringLiteral("%1 = %2").arg(key).arg(height);
        // The folder is removed and recreated, so no file left from the previous height can be
        // read.
        QDir(data(id)).removeRecursively();
        QDir().mkpath(data(id));
        WriteTextLines(data(id) + QStringLiteral("/VeDividi.ini"), ini);

        store.DEFAULTRECIPE();
        ASSERT_TRUE(store.OPENRECIPE(data(id)));
        page.setRecipeId(id);
        page.DRAWRECIPE();
        // Whatever height was stored, the drawn pixel size stays at most kMaxFontPixels. For the
        // ingredients memo it is also at least 1.
        EXPECT_LE(page.dishNameEdit()->font().pixelSize(), kMaxFontPixels);
        EXPECT_LE(page.ingredientsMemo()->font().pixelSize(), kMaxFontPixels);
        EXPECT_GE(page.ingredientsMemo()->font().pixelSize(), 1);
        // Editing a memo and marking the page changed makes SAVERECIPE write the settings file
        // again.
        page.ingredientsMemo()->setPlainText(QStringLiteral("書き足した"));
        page.setChanged(true);
        ASSERT_TRUE(store.SAVERECIPE(false));

        // Every written line is matched against every font key, using the text before the = as the
        // key and the trimmed text after it as the value.
        QStringList written;
        for (const QString &line : ReadTextLines(data(id) + QStringLiteral("/VeDividi.ini")))
            for (const QString &key : fontKeys)
                if (COPYSTRTOSTR(line, QString(), QStringLiteral("=")) == key)
                    written << TrimBlanks(COPYSTRTOSTR(line, QStringLiteral("="), QString()));
        // One value per key, each equal to the stored height. The file keeps what was stored, not
        // the limited size used for drawing.
        EXPECT_EQ(written, QStringList(fontKeys.size(), QString::number(height)));
    }
}

TEST_F(StoreTest, MissingFileClearsOnlyTheTitleKeywordAndPhotoName)
{
    FillAsFixture(page);
    // A missing file makes OPENINIFILE return false. Title, keyword and photo name are cleared,
    // while DATENEW and the section 2 image ID keep their FillAsFixture values.
    EXPECT_FALSE(settings.OPENINIFILE(tmp.file("none.ini")));
    EXPECT_TRUE(page.held().CURTITLE.isEmpty());
    EXPECT_TRUE(page.held().CURKEYWORD.isEmpty());
    EXPECT_TRUE(page.held().CURIMAGEFILENAME.isEmpty());
    EXPECT_EQ(page.held().DATENEW, QStringLiteral("2026/12/13 13:30:45"));
    EXPECT_EQ(page.section(2).IMAGEID, 3);
}

TEST_F(StoreTest, ReadingRules)
{
    using Check = std::function<void(const RecipePage &)>;
    // A row pairs a reason, shown by SCOPED_TRACE, with the raw bytes of a settings file and a
    // check run on the page after reading it.
    struct Row {
        const char *why;
        const char *file;
        Check check;
    };
    // Set on the dish name before each row, so a row can see whether a key left that font alone.
    const FontSpec before{QStringLiteral("Before"), -20, Colours::clRed, true, true};
    const Row rows[] =
        {
            {"a key in small letters matches nothing", "title = x\r\nsection1_cap = y\r\n",
             [](const RecipePage &p) {
        // Lower-case keys match nothing, so section 1 keeps the caption DEFAULTRECIPE gave it.
        EXPECT_EQ(p.held().CURTITLE, QString());
        EXPECT_EQ(p.section(1).CAP, QStringLiteral("特徴など"));
             }},
            {"an = inside a value stays, blanks around key and value go", "  SECTION1_CAP   =   a = b  \r\n",
             [](const RecipePage &p) { EXPECT_EQ(p.section(1).CAP, QStringLiteral("a = b")); }},
            {"a line without = gives the key an empty value", "TITLE = x\r\nTITLE\r\n",
             [](const RecipePage &p) { EXPECT_EQ(p.held().CURTITLE, QString()); }},
            {"a key given twice takes its last value", "SECTION2_TOP = 200\nSECTION2_TOP = 300\n",
             [](const RecipePage &p) { EXPECT_EQ(p.section(2).BOX.TOP, 300); }},
            {"integers: decimal, $ hex, a comment after #", "SECTION2_TOP = $1F\rSECTION4_TOP = 930 # dragged\r",
             [](const RecipePage &p) {
        // $1F is hex for 31. For integers, the # and the text after it are dropped, giving 930.
        // These lines also end in a lone CR.
        EXPECT_EQ(p.section(2).BOX.TOP, 31);
        EXPECT_EQ(p.section(4).BOX.TOP, 930);
             }},
              {"font heights take any value",
               "FONTHEIGHT0 = -27\r\nSECTION0_FONTHEIGHT = 0\r\nMEMO2_FONTHEIGHT = 14\r\n",
               [](const RecipePage &p) {
        // Heights are stored exactly as given, whether negative, zero or positive. MEMO2 is the
        // method memo.
        EXPECT_EQ(p.dishNameEdit()->FONT.HEIGHT, -27);
        EXPECT_EQ(p.section(0).FONT.HEIGHT, 0);
        EXPECT_EQ(p.methodMemo()->FONT.HEIGHT, 14);
               }},
        {"colours by name in any case, $ hex in lower case, decimal",
         "SECTION1_COLOR = CLWHITE\r\nSECTION2_COLOR = $00ffffff\r\nSECTION3_COLOR = 16777215\r\n"
         "MEMO1_COLOR = clwindow # the window colour\r\n",
         [](const RecipePage &p) {
        // CLWHITE, $00ffffff and 16777215 all name the same colour, because 0xFFFFFF equals
        // 16777215. The text after # is dropped for colours too.
        EXPECT_EQ(p.section(1).COLOR, Colours::clWhite);
        EXPECT_EQ(p.section(2).COLOR, Colours::clWhite);
        EXPECT_EQ(p.section(3).COLOR, Colours::clWhite);
        EXPECT_EQ(p.featuresMemo()->COLOR, Colours::clWindow);
         }},
        {"booleans: -1, 1, true, True are true; 0, false are false",
         "FONTBOLD0 = -1\r\nFONTITALIC0 = 1\r\nSECTION1_FONTBOLD = true\r\nSECTION1_FONTITALIC = True\r\n"
         "SECTION2_FONTBOLD = 0\r\nSECTION2_FONTITALIC = false\r\n",
         [](const RecipePage &p) {
        // -1, 1, true and True read as true. 0 and false read as false.
        EXPECT_TRUE(p.dishNameEdit()->FONT.BOLD);
        EXPECT_TRUE(p.dishNameEdit()->FONT.ITALIC);
        EXPECT_TRUE(p.section(1).FONT.BOLD);
        EXPECT_TRUE(p.section(1).FONT.ITALIC);
        EXPECT_FALSE(p.section(2).FONT.BOLD);
        EXPECT_FALSE(p.section(2).FONT.ITALIC);
         }},
        {"an empty FONTNAME0 keeps the typeface, an empty heading or memo typeface is set",
         "FONTNAME0 = \r\nSECTION0_FONTNAME = \r\nMEMO3_FONTNAME =\r\n",
         [](const RecipePage &p) {
        // An empty FONTNAME0 leaves "Before" in place, while empty heading and memo typefaces are
        // stored as empty. MEMO3 is the ingredients memo.
        EXPECT_EQ(p.dishNameEdit()->FONT.NAME, QStringLiteral("Before"));
        EXPECT_EQ(p.section(0).FONT.NAME, QString());
        EXPECT_EQ(p.ingredientsMemo()->FONT.NAME, QString());
         }},
        {"texts keep a # and what follows it",
         "TITLE = カレー #2\r\nKEYWORD = a#b\r\nIMAGE = x#1.jpg\r\nSECTION1_CAP = 特徴 # など\r\n"
         "DATENEW = 2026/01/02 03:04:05 #\r\nDATERENEW = #\r\n",
         [](const RecipePage &p) {
        // Texts keep a # wherever it stands, including a trailing # and a value that is only #.
        EXPECT_EQ(p.held().CURTITLE, QStringLiteral("カレー #2"));
        EXPECT_EQ(p.held().CURKEYWORD, QStringLiteral("a#b"));
        EXPECT_EQ(p.held().CURIMAGEFILENAME, QStringLiteral("x#1.jpg"));
        EXPECT_EQ(p.section(1).CAP, QStringLiteral("特徴 # など"));
        EXPECT_EQ(p.held().DATENEW, QStringLiteral("2026/01/02 03:04:05 #"));
        EXPECT_EQ(p.held().DATERENEW, QStringLiteral("#"));
         }},
        {"a # before the = makes a key that matches nothing", "#TITLE = x\r\nTITLE # = y\r\n",
         [](const RecipePage &p) { EXPECT_EQ(p.held().CURTITLE, QString()); }},
        {"the window colour is recognised and left alone", "BACKCOLOR = clRed\r\nBACKCOLOR = not a colour\r\n",
         [](const RecipePage &) {}},
        {"a file with only TITLE leaves fonts, colours and headings as they were", "TITLE = x\r\n",
         [before](const RecipePage &p) {
        // Keyword and DATENEW were set to "old" before the row and come back empty. Reading a file
        // clears them when they are absent, while fonts, captions and tops keep their values.
        EXPECT_EQ(p.held().CURTITLE, QStringLiteral("x"));
        EXPECT_EQ(p.dishNameEdit()->FONT, before);
        EXPECT_EQ(p.section(1).CAP, QStringLiteral("特徴など"));
        EXPECT_EQ(p.section(2).BOX.TOP, 180);
        EXPECT_EQ(p.featuresMemo()->FONT.HEIGHT, -15);
        EXPECT_EQ(p.held().CURKEYWORD, QString());
        EXPECT_EQ(p.held().DATENEW, QString());
         }},
        };
    // Each row starts again from DEFAULTRECIPE, the before font and the "old" texts, so one row's
    // file cannot carry into the next.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        store.DEFAULTRECIPE();
        page.dishNameEdit()->FONT = before;
        SetStored(page, [](Recipe &r) {
            r.CURKEYWORD = QStringLiteral("old");
            r.DATENEW = QStringLiteral("old");
        });
        tmp.write("rule.ini", QByteArray(row.file));
        EXPECT_TRUE(settings.OPENINIFILE(tmp.file("rule.ini")));
        row.check(page);
        // Checked after every row, including the one whose BACKCOLOR lines name clRed: the window
        // colour stays clWindow.
        EXPECT_EQ(colours.BACKCOLOR, Colours::clWindow);
    }
}

TEST_F(StoreTest, UnconvertibleValueNamesFileAndTextAndLeavesThePageAlone)
{
    struct Row {
        const char *why;
        const char *line;
        const char *text;
    };
    // Each row gives one bad line and the text the error must quote. The empty integer is quoted
    // as "".
    const Row rows[] = {
        {"integer that is a word", "SECTION2_TOP = abc", "abc"},
        {"empty integer", "SECTION2_TOP", "\"\""},
        {"height that is no number", "FONTHEIGHT0 = -27px", "-27px"},
        {"boolean word", "FONTBOLD0 = yes", "yes"},
        {"colour name not in the table", "SECTION1_COLOR = clPink", "clPink"},
        {"colour with a fraction", "MEMO1_COLOR = 1.5", "1.5"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // Refilled before every row, so before is the same starting state each time.
        FillAsFixture(page);
        const Recipe before = settings.current();
        // Good lines before and after the bad one.
        tmp.write("bad.ini",
                  QByteArray("TITLE = new\r\nSECTION1_CAP = new\r\n") + row.line + "\r\nSECTION3_CAP = after\r\n");
        // OPENINIFILE must throw ConversionError. Reaching the next line counts as a failure.
        try {
            settings.OPENINIFILE(tmp.file("bad.ini"));
            ADD_FAILURE() << "no error";
        } catch (const ConversionError &e) {
            EXPECT_TRUE(e.message().contains(tmp.file("bad.ini"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(row.text))) << e.message().toStdString();
        }
        // Even the good lines before the bad one left no trace: the page equals its state before
        // the read.
        ExpectSameValues(settings.current(), before);
    }
}

namespace {

// Turns a UTF-8 literal into CP932 bytes, which are used to build Shift_JIS settings files.
QByteArray Cp932(const char *utf8)
{
    QStringEncoder encode("CP932");
    return encode(QString::fromUtf8(utf8));
}

} // namespace

TEST_F(StoreTest, GetTitleOnIniFile)
{
    struct Row {
        const char *why;
        QByteArray file; // empty: no file
        const char *title;
        const char *keyword;
    };
    // The rebuild's reader gives the same texts as UTF-8.
    auto expectTheSameAsUtf8 = [&] {
#ifdef Q_OS_UNIX
        // On Unix, IniTitleReader::titleUtf8At must return the UTF-8 bytes of what
        // GETTITLEONINIFILE returned, and must overwrite the stale keyword the same way.
        QString keyword;
        const QString title = RecipeSettings::GETTITLEONINIFILE(tmp.file("t.ini"), keyword);
        IniTitleReader reader;
        QByteArray keywordUtf8 = "stale";
        EXPECT_EQ(reader.titleUtf8At(QFile::encodeName(tmp.file("t.ini")), keywordUtf8, nullptr), title.toUtf8());
        EXPECT_EQ(keywordUtf8, keyword.toUtf8());
#endif
    };
    // Reading stops once both TITLE and KEYWORD are found. A TITLE after KEYWORD is ignored, but a
    // second TITLE before it replaces the first.
    const Row rows[] = {
        {"missing file", QByteArray(), "", ""},
        {"neither key", "IMAGE = a.jpg\r\n", "", ""},
        {"no keyword: read to the end", "TITLE = 親子丼\r\nIMAGE = a.jpg\r\n", "親子丼", ""},
        {"both, then a later TITLE is not read", "TITLE = a\r\nKEYWORD = k\r\nTITLE = b\r\n", "a", "k"},
        {"a second TITLE before the keyword replaces the first", "TITLE = a\nTITLE = b\nKEYWORD = k\n", "b", "k"},
        {"texts keep #, values are trimmed", "TITLE =  カレー #2 \rKEYWORD = 辛口#\r", "カレー #2", "辛口#"},
        {"byte-order mark and LF line ends", "\xEF\xBB\xBFTITLE = t\nKEYWORD = k", "t", "k"},
        {"key in small letters is not the title", "title = t\r\nKEYWORD = k\r\n", "", "k"},
        {"a value is what follows the first =, blanks and tabs around it dropped, a full-width space kept",
         "TITLE=\t a = b\x01 \r\nKEYWORD = \xE3\x80\x80和食\xE3\x80\x80\r\n", "a = b", "\xE3\x80\x80和食\xE3\x80\x80"},
        {"a key without = has no value", "TITLE\r\nKEYWORD =\r\n", "", ""},
        // A settings file of another editor in Shift_JIS reads as the page
        // reads it, not as broken UTF-8.
        {"Shift_JIS", Cp932("TITLE = 肉じゃが\r\nKEYWORD = 和食\r\n"), "肉じゃが", "和食"},
        {"Shift_JIS after both keys", "TITLE = t\r\nKEYWORD = k\r\n" + Cp932("MEMO = 甘口\r\n"), "t", "k"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // Removed before every row, so the missing-file row does not see the previous row's file.
        QFile::remove(tmp.file("t.ini"));
        if (!row.file.isEmpty())
            tmp.write("t.ini", row.file);
        // Starts as "stale", so a reader that leaves the keyword untouched when nothing is found
        // fails the check.
        QString keyword = QStringLiteral("stale");
        EXPECT_EQ(RecipeSettings::GETTITLEONINIFILE(tmp.file("t.ini"), keyword), QString::fromUtf8(row.title));
        EXPECT_EQ(keyword, QString::fromUtf8(row.keyword));
        expectTheSameAsUtf8();
    }

    // A byte-order mark that starts a value stays in it, as in the page.
    tmp.write("t.ini", "TITLE = \xEF\xBB\xBFt\r\n");
    QString none;
    // A BOM at the start of a value is kept as U+FEFF, unlike the BOM at the start of the file.
    EXPECT_EQ(RecipeSettings::GETTITLEONINIFILE(tmp.file("t.ini"), none), QChar(0xFEFF) + QStringLiteral("t"));
    expectTheSameAsUtf8();

    // A UTF-8 title in a file that a later line makes Shift_JIS as a whole:
    // the list shows what the opened page shows.
    tmp.write("t.ini", "TITLE = カレー\r\nKEYWORDS = x\r\n" + Cp932("MEMO = 甘口\r\n"));
    // KEYWORDS is not KEYWORD, so the reader goes on to the end and meets the CP932 line. That
    // makes it decode the whole file as Shift_JIS, as ReadTextLines does.
    QString keyword;
    const QString listed = RecipeSettings::GETTITLEONINIFILE(tmp.file("t.ini"), keyword);
    EXPECT_EQ(listed, COPYSTRTOSTR(ReadTextLines(tmp.file("t.ini")).value(0), QStringLiteral("="), QString()));
    EXPECT_NE(listed, QStringLiteral("カレー")); // the file is read as Shift_JIS
}

TEST_F(StoreTest, TitleReaderTakesNothingFromOneFileIntoTheNext)
{
    // The first file ends inside a long line with no keyword; the second has
    // its keyword first. Paths are under the reader's folder.
    tmp.write("r/a/VeDividi.ini", "TITLE = a\r\nKEYWORD" + QByteArray(20000, ' '));
    tmp.write("r/b/VeDividi.ini", "\xEF\xBB\xBFKEYWORD = k\rTITLE = b");
    // A folder named VeDividi.ini must give an empty title and keyword, with no error.
    QDir().mkpath(tmp.file("r/c/VeDividi.ini")); // a folder of that name
    // Paths given to title() are resolved under this folder, which is why each row names only the
    // part below r/.
    IniTitleReader reader(tmp.file("r/"));
    struct Row {
        const char *path;
        const char *title;
        const char *keyword;
    };
    // a/ is read again last, so its second result must match the first, whatever was read in
    // between.
    const Row rows[] = {
        {"a/VeDividi.ini", "a", ""}, {"b/VeDividi.ini", "b", "k"}, {"missing/VeDividi.ini", "", ""},
        {"c/VeDividi.ini", "", ""},  {"a/VeDividi.ini", "a", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        QString keyword = QStringLiteral("stale");
        EXPECT_EQ(reader.title(QString::fromUtf8(row.path), keyword), QString::fromUtf8(row.title));
        EXPECT_EQ(keyword, QString::fromUtf8(row.keyword));
    }
#ifdef Q_OS_LINUX
    // A file that opens but cannot be read is an error naming it.
    QString keyword;
    try {
        // /proc/self/mem opens but its reads fail. The FileError must name the path.
        RecipeSettings::GETTITLEONINIFILE(QStringLiteral("/proc/self/mem"), keyword);
        ADD_FAILURE() << "no error";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("/proc/self/mem"))) << e.message().toStdString();
    }
#endif
}

TEST_F(StoreTest, GetTitleStopsEarlyOnALongFileAndReadsLinesAcrossPieces)
{
    // The keyword line straddles the reader's pieces; the file is far larger
    // than what is read.
    QByteArray file = "TITLE = t\r\n" + QByteArray(8172, 'x') + "\r\nKEYWORD = k\r\n";
    // "TITLE = t\r\n" is 11 bytes. With 8172 x's and a CRLF, the KEYWORD line starts at byte 8185
    // and runs past byte 8192. The 200000 y's after it are never needed.
    file += QByteArray(200000, 'y');
    tmp.write("long.ini", file);
    QString keyword;
    EXPECT_EQ(RecipeSettings::GETTITLEONINIFILE(tmp.file("long.ini"), keyword), QStringLiteral("t"));
    EXPECT_EQ(keyword, QStringLiteral("k"));
    // A CR at the very end of a piece, followed by LF in the next one.
    tmp.write("cr.ini", "TITLE = t" + QByteArray(8192 - 10, ' ') + "\r\nKEYWORD = k\r\n");
    // "TITLE = t" plus 8182 blanks is 8191 bytes, so the CR is byte 8192 and its LF comes next.
    // The value is still "t" once the blanks are trimmed.
    EXPECT_EQ(RecipeSettings::GETTITLEONINIFILE(tmp.file("cr.ini"), keyword), QStringLiteral("t"));
    EXPECT_EQ(keyword, QStringLiteral("k"));
}
