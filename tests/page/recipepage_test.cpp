// Layout and drawing of the recipe page.
#include "pagefixture.h"

#include "webimport/webrecipe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <functional>

namespace {

// Height of one dish-name line as the layout measures it: the entry's own font, but with heading
// 0's bold and italic, over the text now in the entry.
int NameLine(const RecipePage &page)
{
    FontSpec f = page.dishNameEdit()->FONT;
    f.BOLD = page.section(0).FONT.BOLD;
    f.ITALIC = page.section(0).FONT.ITALIC;
    return RecipeLayout::lineHeight(f, page.dishNameEdit()->text());
}

// True when some pixel of the area differs from `fill`.
bool HasInk(const QImage &img, const QRect &area, QColor fill)
{
    // Both bounds are inclusive, as QRect's bottom and right are. The scan stops at the first
    // differing pixel, and an empty area returns false.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixelColor(x, y) != fill)
                return true;
    return false;
}

} // namespace

using PageLayout = PageFixture;

// This pins the default layout. Heading 0 covers its caption line plus the dish-name line, and the
// 340-square photo sits 5 below it. Headings 1 and 2 share the right column from x 350, heading 3
// sits 5 below the photo, and heading 4 keeps its stored 640.
TEST_F(PageLayout, NewRecipePlacesEveryElementOnTheSheet)
{
    page.DRAWRECIPE();

    const int line0 = lineOf(0);
    const int name = NameLine(page);
    // TRect::bounds takes left, top, width and height: 5 + 748 and 350 + 403 both end at 753, the
    // right edge the text blocks use.
    EXPECT_EQ(page.section(0).BOX, TRect::bounds(5, 0, 748, line0 + name));
    EXPECT_EQ(page.held().dishNameBox, TRect::bounds(0, line0, 748, name));
    EXPECT_EQ(page.held().photoBox, TRect::bounds(5, line0 + name + 5, 340, 340));
    EXPECT_EQ(page.section(1).BOX, TRect::bounds(350, page.held().photoBox.TOP, 403, lineOf(1)));
    // Heading 2's stored 180 stands unless heading 1's bottom plus 60 lies lower.
    EXPECT_EQ(page.section(2).BOX, TRect::bounds(350, qMax(180, page.section(1).BOX.BOTTOM + 60), 403, lineOf(2)));
    EXPECT_EQ(page.section(3).BOX, TRect::bounds(5, page.held().photoBox.BOTTOM + 5, 340, lineOf(3)));
    EXPECT_EQ(page.section(4).BOX, TRect::bounds(5, 640, 748, lineOf(4)));

    // The widgets stand where the model says.
    for (int n = 0; n < 5; ++n) {
        // Each panel takes its model box, and its heading image fills the panel from the panel's
        // own origin.
        EXPECT_EQ(page.sectionPanel(n)->geometry(), page.section(n).BOX.toQRect()) << n;
        EXPECT_EQ(page.sectionImage(n)->geometry(), QRect(QPoint(0, 0), page.section(n).BOX.toQRect().size())) << n;
    }
    EXPECT_EQ(page.dishNameEdit()->geometry(), page.held().dishNameBox.toQRect());
    EXPECT_EQ(page.photoImage()->geometry(), page.held().photoBox.toQRect());
}

// Heading TOPs as a recipe file may give them, and where the layout leaves them.
TEST_F(PageLayout, MinimumGapsPushHeadingsDownAndNothingPullsThemUp)
{
    // These values are measured after each draw, so an expected TOP can depend on sizes that only
    // the layout knows.
    struct Layout {
        int h1Bottom, h2Height, h3Height, photoBottom;
    };
    using Want = std::function<int(const Layout &)>;
    // at(v) wraps a fixed expectation in the same function type as the computed ones.
    const auto at = [](int v) { return Want([v](const Layout &) { return v; }); };
    struct Row {
        const char *why;
        int top2, top3, top4;
        Want want2, want3, want4;
    };
    // For example, in the second row heading 4 at 460 is within 60 of heading 2's bottom, since
    // heading 2 starts at 450. Heading 4 is therefore moved to 450 + heading 2's height + 60.
    const Row rows[] = {
        {"heading 2 too close to heading 1 goes 60 below its bottom", 0, 0, 900,
         [](const Layout &l) { return l.h1Bottom + 60; }, [](const Layout &l) { return l.photoBottom + 5; }, at(900)},
        {"heading 4 too close to heading 2 goes 60 below heading 2", 450, 0, 460, at(450),
         [](const Layout &l) { return l.photoBottom + 5; }, [](const Layout &l) { return 450 + l.h2Height + 60; }},
        {"heading 4 too close to heading 3 goes 60 below heading 3", 200, 600, 610, at(200), at(600),
         [](const Layout &l) { return 600 + l.h3Height + 60; }},
        {"no upper clamp on values from a file", 400, 500, 1000, at(400), at(500), at(1000)},
        {"heading 3 above the photo goes 5 below it", 200, 100, 800, at(200),
         [](const Layout &l) { return l.photoBottom + 5; }, at(800)},
    };
    // Every row sets all three TOPs before drawing, so no row depends on what the previous row's
    // draw left behind.
    for (const Row &r : rows) {
        page.section(2).BOX.TOP = r.top2;
        page.section(3).BOX.TOP = r.top3;
        page.section(4).BOX.TOP = r.top4;
        page.DRAWRECIPE();
        // The bottoms come from the laid-out boxes, and the heading heights come from the caption
        // fonts.
        const Layout l{page.section(1).BOX.BOTTOM, lineOf(2), lineOf(3), page.held().photoBox.BOTTOM};
        EXPECT_EQ(page.section(2).BOX.TOP, r.want2(l)) << r.why;
        EXPECT_EQ(page.section(3).BOX.TOP, r.want3(l)) << r.why;
        EXPECT_EQ(page.section(4).BOX.TOP, r.want4(l)) << r.why;
    }
}

TEST_F(PageLayout, LandscapePhotoKeepsHeading3WhereItIs)
{
    // A 340x255 photo ends higher than the square default, which leaves room above a stored
    // heading 3.
    page.setPhotoBoxSize(340, 255);
    page.section(3).BOX.TOP = 400;
    page.DRAWRECIPE();
    EXPECT_EQ(page.held().photoBox.height(), 255);
    // This guards the premise: the photo's bottom must be under 395 for 400 to be more than 5
    // below it already.
    ASSERT_LT(page.held().photoBox.BOTTOM + 5, 400);
    EXPECT_EQ(page.section(3).BOX.TOP, 400);

    // Reset to 0, heading 3 is pushed down to the photo's bottom plus 5.
    page.section(3).BOX.TOP = 0;
    page.DRAWRECIPE();
    EXPECT_EQ(page.section(3).BOX.TOP, page.held().photoBox.BOTTOM + 5);
}

TEST_F(PageLayout, LargerHeading1FontPushesHeadings2And4Down)
{
    // With headings 2 and 4 at 0, both are placed only by the gap rules, so they follow heading
    // 1's growth.
    page.section(2).BOX.TOP = 0;
    page.section(4).BOX.TOP = 0;
    page.DRAWRECIPE();
    const int h1Before = page.section(1).BOX.BOTTOM;

    page.section(1).FONT.HEIGHT = -60;
    page.DRAWRECIPE();
    EXPECT_GT(page.section(1).BOX.BOTTOM, h1Before + 30);
    EXPECT_EQ(page.section(2).BOX.TOP, page.section(1).BOX.BOTTOM + 60);
    // Heading 4 goes 60 below whichever of headings 2 and 3 ends lower.
    EXPECT_EQ(page.section(4).BOX.TOP, qMax(page.section(2).BOX.BOTTOM, page.section(3).BOX.BOTTOM) + 60);
}

TEST_F(PageLayout, LargerDishNameFontMovesPhotoAndHeadingsDown)
{
    page.section(2).BOX.TOP = 0;
    page.DRAWRECIPE();
    const TRect photoBefore = page.held().photoBox;

    // A taller dish name enlarges heading 0, and everything below chains from it: the photo sits 5
    // below heading 0, heading 1 is level with the photo's top, heading 2 is 60 below heading 1,
    // and heading 3 is 5 below the photo.
    page.dishNameEdit()->FONT.HEIGHT = -70;
    page.DRAWRECIPE();
    EXPECT_EQ(page.section(0).BOX.height(), lineOf(0) + NameLine(page));
    EXPECT_GT(page.held().photoBox.TOP, photoBefore.TOP + 30);
    EXPECT_EQ(page.held().photoBox.TOP, page.section(0).BOX.BOTTOM + 5);
    EXPECT_EQ(page.section(1).BOX.TOP, page.held().photoBox.TOP);
    EXPECT_EQ(page.section(2).BOX.TOP, page.section(1).BOX.BOTTOM + 60);
    EXPECT_EQ(page.section(3).BOX.TOP, page.held().photoBox.BOTTOM + 5);
}

TEST_F(PageLayout, DishNameLineTakesHeading0BoldAndItalic)
{
    // The entry's own bold is cleared and heading 0's is set, so the measured height shows which
    // flags the layout applies.
    page.dishNameEdit()->FONT.BOLD = false;
    page.section(0).FONT.BOLD = true;
    page.section(0).FONT.ITALIC = true;
    page.DRAWRECIPE();
    EXPECT_EQ(page.held().dishNameBox.height(), NameLine(page));
}

// Heading 0's row holds the caption, then a label 45 past the caption's width, then the keyword
// entry, then the ID text right-aligned 5 pixels from the 748 edge.
TEST_F(PageLayout, Heading0TextsFrameTheKeywordEntry)
{
    page.DRAWRECIPE();
    const FontSpec &f = page.section(0).FONT;
    // With no directory or renewal date stored, both fields are blank after their labels.
    EXPECT_EQ(page.idCaption(), QStringLiteral("ID:  更新日:"));
    const int labelX = RecipeLayout::textWidth(f, QStringLiteral("名前")) + 45;
    EXPECT_EQ(page.keywordLabelX(), labelX);
    EXPECT_EQ(page.idCaptionX(), 748 - RecipeLayout::textWidth(f, page.idCaption()) - 5);
    const int left = labelX + RecipeLayout::textWidth(f, QStringLiteral("検索キー:")) + 5;
    // The entry runs from 5 past the label text to 5 before the ID text and is 20 high. The
    // four-argument TRect takes left, top, right and bottom.
    EXPECT_EQ(page.keywordBox(), TRect(left, 0, page.idCaptionX() - 5, 20));
    EXPECT_EQ(page.keywordEdit()->geometry(), page.keywordBox().toQRect());

    // A saved recipe, and a longer caption: the entry starts further right
    // and still stops 5 pixels before the ID text.
    SetStored(page, [](Recipe &r) {
        r.CURRECIPEDIR = QStringLiteral("20261213133045");
        r.DATERENEW = QStringLiteral("2026/12/13 13:30:45");
    });
    page.section(0).CAP = QStringLiteral("料理の名前とその由来");
    page.DRAWRECIPE();
    EXPECT_EQ(page.idCaption(), QStringLiteral("ID:20261213133045  更新日:2026/12/13 13:30:45"));
    // The longer caption moves the label, and with it the entry's left edge, further right.
    EXPECT_GT(page.keywordBox().LEFT, left);
    EXPECT_EQ(page.keywordBox().RIGHT, page.idCaptionX() - 5);
    // The longer ID text still ends exactly 5 short of the 748 edge.
    EXPECT_EQ(page.idCaptionX() + RecipeLayout::textWidth(f, page.idCaption()), 748 - 5);
}

TEST_F(PageLayout, KeywordEntryWithNoRoomIsEmptyNotNegative)
{
    // Sixty repeats of one character push the computed left edge past the right edge, and the
    // width is clamped to 0.
    page.section(0).CAP = QString(60, QChar(0x540D));
    page.DRAWRECIPE();
    EXPECT_EQ(page.keywordBox().width(), 0);
    EXPECT_EQ(page.keywordEdit()->width(), 0);
}

TEST_F(PageLayout, EntriesTakeHeading0Colours)
{
    // The entries take heading 0's fill, and the keyword entry also takes its whole font. The
    // dish-name entry shows the fill as its Base palette colour.
    page.section(0).COLOR = 0x123456;
    page.section(0).FONT.HEIGHT = -19;
    page.DRAWRECIPE();
    EXPECT_EQ(page.dishNameEdit()->COLOR, 0x123456);
    EXPECT_EQ(page.keywordEdit()->COLOR, 0x123456);
    EXPECT_EQ(page.keywordEdit()->FONT, page.section(0).FONT);
    EXPECT_EQ(page.dishNameEdit()->palette().color(QPalette::Base), ResolveColour(0x123456));
}

TEST_F(PageLayout, TextBlocksFillTheColumnsBetweenHeadings)
{
    page.DRAWRECIPE();
    const TRect &h1 = page.section(1).BOX, &h2 = page.section(2).BOX, &h3 = page.section(3).BOX,
                &h4 = page.section(4).BOX;
    // Each block starts 2 below its own heading and stops 2 above the heading it runs into. Block
    // 4 runs full width down to 4 short of 1076.
    EXPECT_EQ(page.memoBox(1), TRect(350, h1.BOTTOM + 2, 753, h2.TOP - 2));
    EXPECT_EQ(page.memoBox(2), TRect(350, h2.BOTTOM + 2, 753, h4.TOP - 2));
    EXPECT_EQ(page.memoBox(3), TRect(5, h3.BOTTOM + 2, 345, h4.TOP - 2));
    EXPECT_EQ(page.memoBox(4), TRect(5, h4.BOTTOM + 2, 753, 1076 - 4));
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(page.memo(n)->geometry(), page.memoBox(n).toQRect()) << n;
        // With the default dividers, every block keeps at least 56 pixels.
        EXPECT_GE(page.memoBox(n).height(), 56) << n;
    }
}

TEST_F(PageLayout, AnImportedRecipesDividersLetEachBlockShowItsTextWhole)
{
    window.show();
    // Numbering the lines keeps each one distinct.
    auto lines = [](int count, const char *text) {
        QStringList out;
        for (int i = 1; i <= count; ++i)
            out << QStringLiteral("%1. ").arg(i) + QString::fromUtf8(text);
        return out;
    };
    // A step wraps onto a second line in the method's column.
    const char *step = "玉ねぎを薄切りにして、バターで飴色になるまで弱火でじっくりと炒めます。";
    const char *item = "玉ねぎ 2個 @60";
    const char *note = "調理時間: 45分";
    struct Row {
        const char *why;
        int features, method, ingredients, notes; // lines of each block
        bool stays;                               // the base's dividers fit already
    };
    const Row rows[] = {
        {"short texts leave the dividers where they were", 1, 5, 8, 3, true},
        {"a long method takes room from the notes", 0, 14, 5, 4, false},
        {"a long ingredient list takes room from the notes", 1, 3, 18, 4, false},
        {"long features push the method down", 3, 4, 4, 3, false},
        {"long notes take room from short columns", 1, 3, 3, 20, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        MakeNewRecipe(page);
        page.DRAWRECIPE();
        // The base carries the freshly drawn default dividers that the import starts from.
        const Recipe base = page.recipe();
        WebRecipe web;
        web.name = QStringLiteral("カレー");
        web.feature = lines(row.features, step);
        web.method = lines(row.method, step);
        web.ingredients = lines(row.ingredients, item);
        web.notes = lines(row.notes, note);
        const Recipe imported = WebRecipeToRecipe(web, WebPhoto{}, base);
        // Only rows marked stays check that headings 2 to 4 did not move. The other rows are
        // judged by the scroll check below.
        for (int n = 2; n <= 4; ++n) {
            const int moved = imported.SECTIONSET[size_t(n)].BOX.TOP - base.SECTIONSET[size_t(n)].BOX.TOP;
            if (row.stays) {
                EXPECT_EQ(moved, 0) << "heading " << n;
            }
        }
        page.showRecipe(imported);
        page.DRAWRECIPE();
        // Pending events run before the scroll ranges are read.
        QCoreApplication::processEvents();
        for (int n = 1; n <= 4; ++n) {
            const QScrollBar *bar = page.memo(n)->verticalScrollBar();
            // A zero maximum means the block shows all its lines without scrolling.
            EXPECT_EQ(bar->maximum(), 0) << "block " << n << " scrolls";
        }
        // Within the bounds a drag keeps the dividers in.
        EXPECT_LE(page.section(2).BOX.TOP, 245);
        // These are the same limits a drag keeps the dividers within.
        EXPECT_LE(page.section(3).BOX.TOP, 435);
        EXPECT_GE(page.section(4).BOX.TOP, 555);
        EXPECT_LE(page.section(4).BOX.TOP, 930);
    }

    // More method than the page holds: divider 4 stops at its bound and the
    // notes keep what they need.
    MakeNewRecipe(page);
    page.DRAWRECIPE();
    WebRecipe web;
    web.method = lines(80, step);
    web.notes = lines(3, note);
    page.showRecipe(WebRecipeToRecipe(web, WebPhoto{}, page.recipe()));
    page.DRAWRECIPE();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.section(4).BOX.TOP, 930);
    EXPECT_EQ(page.memo(4)->verticalScrollBar()->maximum(), 0);
}

TEST_F(PageLayout, NotesBlockPastTheSheetHasNoHeight)
{
    // At 1070 the block's top, 2 below heading 4's bottom, lies past 1072, so the height clamps to
    // 0 rather than going negative.
    page.section(4).BOX.TOP = 1070;
    page.DRAWRECIPE();
    EXPECT_EQ(page.memoBox(4).height(), 0);
    EXPECT_EQ(page.memo(4)->height(), 0);
}

TEST_F(PageLayout, PlaceholderIsAGrayCaptionOnTheBoxColour)
{
    // A shown photo with bytes makes the reset clear them, rather than find them already empty.
    Recipe loaded = page.held();
    loaded.PHOTOFILEBYTES = "old bytes";
    page.showPhoto(loaded);
    page.INITIALIZEIMAGE(Colours::clYellow);
    // Whatever was shown before, the reset restores size 340 and a 340x340 box.
    EXPECT_EQ(page.held().IMAGESIZE, 340);
    EXPECT_TRUE(page.held().PHOTOFILEBYTES.isEmpty());
    const QImage &img = page.photo();
    ASSERT_EQ(img.size(), QSize(340, 340));
    EXPECT_EQ(page.held().photoBox.width(), 340);
    EXPECT_EQ(page.held().photoBox.height(), 340);
    const QColor yellow(255, 255, 0);
    EXPECT_EQ(img.pixelColor(0, 0), yellow);
    EXPECT_EQ(img.pixelColor(339, 339), yellow);
    EXPECT_EQ(img.pixelColor(200, 200), yellow);
    EXPECT_FALSE(HasInk(img, QRect(0, 0, 10, 340), yellow)); // nothing left of the icon
    EXPECT_TRUE(HasInk(img, QRect(10, 10, 19, 19), yellow)); // the icon
    // The caption is gray: somewhere right of the icon a pixel is a neutral grey.
    bool gray = false;
    // The search stops at the first pixel with equal channels darker than 200, right of the icon
    // in the caption's band.
    for (int y = 10; y < 35 && !gray; ++y)
        for (int x = 35; x < 130 && !gray; ++x) {
            const QColor c = img.pixelColor(x, y);
            gray = c.red() == c.green() && c.green() == c.blue() && c.red() < 200;
        }
    EXPECT_TRUE(gray);
}

TEST_F(PageLayout, HeadingsArePaintedInTheirColours)
{
    const TColor fills[5] = {0x00FF00, 0x0000FF, 0xFF0000, 0x00FFFF, 0x808000};
    for (int n = 0; n < 5; ++n)
        page.section(n).COLOR = fills[n];
    // Heading 2's caption is drawn in its own fill, so its caption area must show no ink.
    page.section(2).FONT.COLOR = fills[2]; // a caption in its own fill shows nothing
    page.DRAWRECIPE();
    for (int n = 0; n < 5; ++n) {
        const QImage img = page.headingPicture(n);
        const QColor fill = ResolveColour(fills[n]);
        ASSERT_EQ(img.size(), page.section(n).BOX.toQRect().size()) << n;
        EXPECT_EQ(img.pixelColor(0, 0), fill) << n;
        EXPECT_EQ(img.pixelColor(img.width() - 1, img.height() - 1), fill) << n;
        // The caption area starts 5 from the left and spans the caption's measured width over the
        // full height.
        const QRect caption(5, 0, RecipeLayout::textWidth(page.section(n).FONT, page.section(n).CAP), img.height());
        EXPECT_EQ(HasInk(img, caption, fill), n != 2) << n;
    }
    // Heading 0 also carries the ID text at its right end.
    const QImage h0 = page.headingPicture(0);
    // The ID text draws between idCaptionX and 5 short of 748, and the last 5 pixels stay bare.
    EXPECT_TRUE(HasInk(h0, QRect(page.idCaptionX(), 0, 748 - 5 - page.idCaptionX(), 20), ResolveColour(fills[0])));
    EXPECT_FALSE(HasInk(h0, QRect(748 - 5, 0, 5, h0.height()), ResolveColour(fills[0])));
}

TEST_F(PageLayout, TotalLabelStandsAtTheRightOfHeading3)
{
    page.section(3).COLOR = 0x00FFFF;
    page.DRAWRECIPE();
    // The label sits at heading 3's top, ends 5 in from its 340 width and takes heading 3's fill
    // as its background.
    EXPECT_EQ(page.totalLabelBox().TOP, 0);
    EXPECT_EQ(page.totalLabelBox().RIGHT, 340 - 5);
    EXPECT_EQ(page.totalLabel()->geometry(), page.totalLabelBox().toQRect());
    EXPECT_EQ(page.totalLabel()->palette().color(QPalette::Window), ResolveColour(0x00FFFF));
}

TEST_F(PageLayout, DrawingShowsThePageInPlaceOfTheList)
{
    QWidget list(&window);
    // Drawing emits pageShown, which here hides a sibling list, and shows the page panel again
    // even if it was hidden.
    QObject::connect(&page, &RecipePage::pageShown, &list, &QWidget::hide);
    list.show();
    page.pagePanel()->hide();
    page.DRAWRECIPE();
    EXPECT_TRUE(list.isHidden());
    EXPECT_FALSE(page.pagePanel()->isHidden());
}

TEST_F(PageLayout, TypingInAnyEntryMarksTheRecipeChanged)
{
    window.show();
    page.DRAWRECIPE();
    // In turn, each entry has the mark reset, takes focus and receives one typed character, and
    // each must set the mark.
    QWidget *entries[] = {page.dishNameEdit(), page.keywordEdit(),     page.featuresMemo(),
                          page.methodMemo(),   page.ingredientsMemo(), page.notesMemo()};
    for (QWidget *w : entries) {
        page.setChanged(false);
        w->setFocus();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("あ"));
        QApplication::sendEvent(w, &press);
        EXPECT_TRUE(page.isChanged()) << w->objectName().toStdString();
    }
}

// Whoever shows the mark (the window's title, the save command) follows the
// signal: it comes once per flip, never for a write that changes nothing.
TEST_F(PageLayout, ChangedMarkSignalsEachFlipOnce)
{
    QList<bool> seen;
    QObject::connect(&page, &RecipePage::changedChanged, [&](bool changed) { seen << changed; });
    page.dishNameEdit()->setText(QStringLiteral("肉"));
    page.dishNameEdit()->setText(QStringLiteral("肉じゃが")); // already changed
    page.setChanged(true);
    page.setChanged(false);
    page.setChanged(false);
    page.methodMemo()->setPlainText(QStringLiteral("煮る"));
    // Two setText calls give one true, setChanged(true) while already true gives nothing, the two
    // falses give one false, and the memo edit flips back to true: three signals in all.
    EXPECT_EQ(seen, (QList<bool>{true, false, true}));
    EXPECT_TRUE(page.isChanged());
}

TEST_F(PageLayout, TabGoesFromTheDishNameToTheBlocksInReadingOrder)
{
    window.show();
    window.activateWindow();
    // Tab and focus checks need the window active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    page.DRAWRECIPE();
    page.dishNameEdit()->setFocus();
    QList<QWidget *> visited;
    // Six Tabs from the dish name go round the ring of six entries and back to the start.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget();
    }
    // Round the ring: the hidden entry of the setting tool is never visited.
    EXPECT_EQ(visited, (QList<QWidget *>{page.keywordEdit(), page.featuresMemo(), page.methodMemo(),
                                         page.ingredientsMemo(), page.notesMemo(), page.dishNameEdit()}));
    EXPECT_TRUE(page.notesMemo()->toPlainText().isEmpty()) << "Tab typed into a text block";
    // Backtab from the dish name wraps back to the last block.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), page.notesMemo());
}
