// The recipe list: layout for the panel height, rows and their colours,
// hit test and hover, clicks, wheel, scrolling and the search entry.
#include "navfixture.h"

#include "common/errors.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include <functional>

namespace {

// Every drawing check reads this one picture, the image behind the list panel, so a redraw shows
// up as a change in its pixels or its cacheKey.
const QImage &picture(const Nav &n)
{
    return n.list.listImage->picture();
}

// The fill of row slot `slot` (0 = the top row of the picture), probed at
// its right end where no text reaches.
QColor rowFill(const Nav &n, int slot)
{
    // Rows repeat every 52 pixels, so slot 3 is probed at y = 3 * 52 + 25 = 181, halfway down its
    // box; x = width - 5 stays right of any text or thumbnail.
    return picture(n).pixelColor(n.list.listImage->width() - 5, slot * 52 + 25);
}

// The band of a row's description line, right of the short names.
TRect descriptionBand(int slot)
{
    // For slot 1 the band spans x 130..330 and y 73..97, which lies inside the 50-pixel box of
    // that row.
    return {130, slot * 52 + 21, 330, slot * 52 + 45};
}

void type(QWidget *w, const QString &text)
{
    // A press with key code 0 that carries only text makes the line edit insert that text as
    // typed, without looking like Enter or any other key the search reacts to.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

void releaseKey(QWidget *w, int key)
{
    // Only the release is sent and it has no text, so the line edit's contents stay as they are
    // while whatever reacts to key release still sees the key.
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

} // namespace

// Thirty rows of 52 pixels on a 520-pixel panel: 520 / 52 = 10 rows show at once, so the scroll
// bar runs from 0 to 30 - 10 = 20.
TEST(RecipeListLayout, ThirtyRecipesOnA520PixelPanel)
{
    Nav n;
    n.addRecipes(30);
    n.listPanelHeight(520);
    n.start();
    ASSERT_EQ(n.list.listPanel->height(), 520);
    ASSERT_EQ(n.list.RECIPEMENU.COUNT, 30);
    EXPECT_FALSE(n.list.listPanel->isHidden());
    EXPECT_TRUE(n.page.pagePanel()->isHidden());

    QScrollBar *bar = n.list.listScrollBar;
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 20);
    EXPECT_EQ(bar->geometry(), QRect(756 - bar->width(), 0, bar->width(), 520));
    const int width = 756 - bar->width() - 10;
    // The picture is one row taller than the panel, 520 + 52 = 572, so a row that is only partly
    // scrolled into view still has room to be drawn.
    EXPECT_EQ(n.list.listImage->geometry(), QRect(5, 0, width, 572));
    EXPECT_EQ(picture(n).size(), QSize(width, 572));

    // Eleven rows fill the picture; the one starting on its bottom edge is
    // laid out too.
    EXPECT_EQ(n.list.view().TOPROW, 0);
    // Rows 0..10 cover 11 * 52 = 572 pixels, so row 11 starts at y 572, exactly on the bottom edge
    // of the picture.
    EXPECT_EQ(n.list.view().BOTTOMROW, 11);
    EXPECT_EQ(n.list.view().BOX[11], (TRect{0, 572, width, 624}));

    // At the maximum value, 20, rows 20..29 are drawn from the top of the picture and row 29 ends
    // at 10 * 52 = 520.
    bar->setValue(20);
    EXPECT_EQ(n.list.view().TOPROW, 20);
    EXPECT_EQ(n.list.view().BOTTOMROW, 29);
    EXPECT_EQ(n.list.view().BOX[20], (TRect{0, 0, width, 52}));
    EXPECT_EQ(n.list.view().BOX[29], (TRect{0, 468, width, 520}));
    // y 519 is the last line of row 29; y 530 lies below the last recipe, so no row is hit there.
    EXPECT_EQ(NavigationProbe::rowAt(n.list, {10, 519}), 29);
    EXPECT_EQ(NavigationProbe::rowAt(n.list, {10, 530}), -1);
    // Slot 9 is row 29, the last recipe, painted in the menu colour; at y 540 the picture stays
    // white because nothing is drawn below the last row.
    EXPECT_EQ(rowFill(n, 9), Nav::colour(n.colours.MENUCOLOR));
    EXPECT_EQ(picture(n).pixelColor(width - 5, 540), Nav::rgb(255, 255, 255));
}

// Ten rows fit exactly in 520 pixels, so the bar is hidden and the picture takes its width, 756 -
// 10 = 746, compared with 756 - bar width - 10 when the bar shows.
TEST(RecipeListLayout, AListThatFitsHasNoScrollBar)
{
    Nav n;
    n.addRecipes(10);
    n.listPanelHeight(520);
    n.start();
    EXPECT_TRUE(n.list.listScrollBar->isHidden());
    EXPECT_EQ(n.list.listImage->geometry(), QRect(5, 0, 746, 572));
    EXPECT_EQ(n.list.view().BOTTOMROW, 9);
}

TEST(RecipeListLayout, ASearchAfterScrollingShowsItsResultFromTheTop)
{
    // 30 + 3 = 33 recipes give a scroll maximum of 33 - 10 = 23, so the view starts at row 23
    // before the search.
    Nav n;
    n.addRecipes(30);
    for (const char16_t *name : {u"豚汁", u"味噌汁", u"けんちん汁"})
        n.addRecipe(QStringLiteral("3%1").arg(qHash(QString::fromUtf16(name)) % 100000), QString::fromUtf16(name));
    n.listPanelHeight(520);
    n.start();
    n.list.listScrollBar->setValue(n.list.listScrollBar->maximum());
    ASSERT_EQ(n.list.view().TOPROW, 23);

    n.searchEdit->setText(QStringLiteral("汁"));
    // The three soups are the only names holding "汁". With three rows the scroll bar must hide and
    // the view must start at row 0 again, so y 200 hits nothing.
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.searchBoxItem(SearchBoxItem::Search)));
    EXPECT_EQ(n.list.RECIPEMENU.COUNT, 3);
    EXPECT_EQ(n.list.view().TOPROW, 0);
    EXPECT_EQ(n.list.view().BOTTOMROW, 2);
    EXPECT_TRUE(n.list.listScrollBar->isHidden());
    EXPECT_EQ(NavigationProbe::rowAt(n.list, {10, 10}), 0);
    EXPECT_EQ(NavigationProbe::rowAt(n.list, {10, 200}), -1);
}

// With no match, the picture is hidden and the panel's own text carries the message; an empty
// search with Enter brings back all three rows and clears that text.
TEST(RecipeListLayout, NoMatchShowsTheMessageInsteadOfThePicture)
{
    Nav n;
    n.addRecipes(3);
    n.start();
    EXPECT_FALSE(n.list.listImage->isHidden());
    EXPECT_TRUE(n.list.listPanel->text().isEmpty());

    n.searchEdit->setText(QStringLiteral("存在しない料理"));
    // Both Return and Enter (the keypad key) start the search when released in the search box.
    releaseKey(n.searchEdit, Qt::Key_Return);
    EXPECT_EQ(n.list.RECIPEMENU.COUNT, 0);
    EXPECT_TRUE(n.list.listImage->isHidden());
    EXPECT_EQ(n.list.listPanel->text(), QStringLiteral("レシピが見つかりません"));

    n.searchEdit->clear();
    releaseKey(n.searchEdit, Qt::Key_Enter);
    EXPECT_EQ(n.list.RECIPEMENU.COUNT, 3);
    EXPECT_FALSE(n.list.listImage->isHidden());
    EXPECT_TRUE(n.list.listPanel->text().isEmpty());
}

// Three rows: row 0 has a red thumbnail, row 1 has none and is selected, row 2 has a blue
// thumbnail, so fill colour and thumbnail can be checked separately for each slot.
TEST(RecipeListDrawing, RowColoursThumbnailsAndTheHoveredDescription)
{
    Nav n;
    n.colours.MENUCOLOR = Colours::RGB(255, 250, 205);
    n.addRecipe(QStringLiteral("100"), QStringLiteral("料理A"), QStringLiteral("最初の行はこれで少し長めです"),
                QColor(200, 30, 30));
    n.addRecipe(QStringLiteral("200"), QStringLiteral("料理B"), QStringLiteral("二つ目の説明も少し長めにします"));
    n.addRecipe(QStringLiteral("300"), QStringLiteral("料理C"), QStringLiteral("三つ目の説明も少し長めにします"),
                QColor(30, 30, 200));
    n.start();
    // selectRow only records the selection; DRAWMENU2 is then called so that the picture shows it.
    n.list.selectRow(1);
    n.list.DRAWMENU2();
    const QColor menu = Nav::rgb(255, 250, 205);
    const QColor selected = Nav::colour(n.colours.SELECTCOLOR);
    const QColor moving = Nav::colour(n.colours.MOVECOLOR);

    EXPECT_EQ(rowFill(n, 0), menu);
    EXPECT_EQ(rowFill(n, 1), selected);
    EXPECT_EQ(rowFill(n, 2), menu);
    // The 2-pixel gap under a painted row stays white.
    EXPECT_EQ(picture(n).pixelColor(n.list.listImage->width() - 5, 51), Nav::rgb(255, 255, 255));
    // Thumbnails at (2, top + 1), unscaled; none for the row without one.
    EXPECT_EQ(picture(n).pixelColor(2, 1), QColor(200, 30, 30));
    // A 48 x 48 thumbnail drawn at (2, 1) covers x 2..49 and y 1..48, so (49, 48) is its last
    // pixel and x 50 is already the row fill.
    EXPECT_EQ(picture(n).pixelColor(49, 48), QColor(200, 30, 30));
    EXPECT_EQ(picture(n).pixelColor(50, 25), menu);
    // Slot 1 has no thumbnail, so its thumbnail area at (26, 77) shows the selection fill; slot
    // 2's at (26, 129) shows blue.
    EXPECT_EQ(picture(n).pixelColor(26, 52 + 25), selected);
    EXPECT_EQ(picture(n).pixelColor(26, 104 + 25), QColor(30, 30, 200));

    // Descriptions are grey; the hovered row's is black.
    EXPECT_GE(darkest(picture(n), descriptionBand(0)), 120);
    // Grey text lies between the thresholds: its darkest pixel is at least 120, so it is not
    // black, and below 200, so something was drawn in the band.
    EXPECT_LT(darkest(picture(n), descriptionBand(0)), 200) << "the description is drawn";

    // Over the selected row, hover wins.
    n.list.listImageMouseMove({300, 52 + 30});
    // y 82 lies in row 1 (52..103), the selected row, so the moving colour and the black
    // description show there instead of the selection fill.
    EXPECT_EQ(n.list.view().MOVINDEX, 1);
    EXPECT_EQ(rowFill(n, 1), moving);
    EXPECT_LT(darkest(picture(n), descriptionBand(1)), 60);
    EXPECT_GE(darkest(picture(n), descriptionBand(2)), 120);
}

// Each corner must show three white pixels (the corner and its two neighbours) and the fill from
// the next diagonal on, in both an ordinary row and a hovered one.
TEST(RecipeListDrawing, RowsHaveSixBySixRoundedCorners)
{
    Nav n;
    n.colours.MENUCOLOR = Colours::RGB(255, 250, 205);
    n.addRecipe(QStringLiteral("100"), QStringLiteral("料理A"));
    n.addRecipe(QStringLiteral("200"), QStringLiteral("料理B"));
    n.start();
    n.list.listImageMouseMove({300, 52 + 30});
    const QColor white = Nav::rgb(255, 255, 255);
    const int w = n.list.listImage->width();
    struct Row {
        int slot;
        QColor fill;
    };
    // Slot 0 shows the menu colour and slot 1, hovered by the move above, shows the moving colour.
    for (const Row r : {Row{0, Nav::rgb(255, 250, 205)}, Row{1, Nav::colour(n.colours.MOVECOLOR)}}) {
        SCOPED_TRACE(r.slot);
        const int top = r.slot * 52;
        const int bottom = top + 49; // the last line of the 50-pixel box
        // Each corner, seen from its own side: (along the edge, in from it).
        struct Corner {
            // x0 and y0 are the corner pixel; dx and dy point into the box, so one lambda reads
            // all four corners.
            int x0, dx, y0, dy;
        } corners[] = {{0, 1, top, 1}, {w - 1, -1, top, 1}, {0, 1, bottom, -1}, {w - 1, -1, bottom, -1}};
        for (const Corner &c : corners) {
            const auto at = [&](int along, int in) {
                return picture(n).pixelColor(c.x0 + c.dx * along, c.y0 + c.dy * in);
            };
            EXPECT_EQ(at(0, 0), white);
            EXPECT_EQ(at(1, 0), white);
            EXPECT_EQ(at(0, 1), white);
            EXPECT_EQ(at(2, 0), r.fill);
            EXPECT_EQ(at(1, 1), r.fill);
            EXPECT_EQ(at(0, 2), r.fill);
            EXPECT_EQ(at(3, 3), r.fill);
        }
    }
}

TEST(RecipeListDrawing, ADamagedThumbnailLeavesTheRowWithoutAPicture)
{
    Nav n;
    n.addRecipe(QStringLiteral("100"), QStringLiteral("料理A"));
    // The file starts like a bitmap but cannot be loaded. Drawing must go on: the list stays
    // visible and (26, 25), inside where a thumbnail would sit, shows only the row fill.
    n.tmp.write(QStringLiteral("DATA/100/Thumbnail.bmp"), QByteArray("BM this is not a bitmap"));
    n.start();
    EXPECT_FALSE(n.list.listImage->isHidden());
    EXPECT_EQ(picture(n).pixelColor(26, 25), Nav::colour(n.colours.MENUCOLOR));
}

// A redraw is detected as a change of the picture's cacheKey; moving within one row, or staying
// outside every row, must leave the picture untouched.
TEST(RecipeListHover, OneRedrawPerChangeOfRow)
{
    Nav n;
    n.addRecipes(4);
    n.start();
    struct Step {
        const char *why;
        // The gap at y 51 still counts as row 0 because rows are hit on their 52-pixel pitch; y 52
        // is the first line of row 1.
        TPoint at; // {-1, -1}: the pointer leaves the list
        bool redraw;
        qint32 row;
    } steps[] = {
        {"onto row 0", {100, 10}, true, 0},
        {"inside row 0", {120, 30}, false, 0},
        {"the gap under row 0 still belongs to it", {120, 51}, false, 0},
        {"onto row 1", {120, 52}, true, 1},
        {"below the last row", {120, 4 * 52 + 10}, true, -1},
        {"further below", {120, 4 * 52 + 20}, false, -1},
        {"onto row 3", {120, 3 * 52 + 5}, true, 3},
        {"leaving", {-1, -1}, true, -1},
        {"leaving again", {-1, -1}, false, -1},
    };
    for (const Step &st : steps) {
        SCOPED_TRACE(st.why);
        const qint64 before = picture(n).cacheKey();
        // The sentinel X < 0 selects a mouse leave instead of a move.
        if (st.at.X < 0)
            n.list.listImageMouseLeave();
        else
            n.list.listImageMouseMove(st.at);
        EXPECT_EQ(picture(n).cacheKey() != before, st.redraw);
        EXPECT_EQ(n.list.view().MOVINDEX, st.row);
    }

    // Leaving while the page tab is selected clears the hover without a draw.
    n.list.listImageMouseMove({100, 10});
    // Once the page view is selected, a leave only clears MOVINDEX and draws nothing, since the
    // list is no longer shown.
    n.tabs.setView(View::Page);
    const qint64 before = picture(n).cacheKey();
    n.list.listImageMouseLeave();
    EXPECT_EQ(n.list.view().MOVINDEX, -1);
    EXPECT_EQ(picture(n).cacheKey(), before);
}

// A click at y 114 falls in slot 2 (104..155), which with the top at row 0 is row 2, id
// 202601010003, named 料理03.
TEST(RecipeListClick, LeftClickOpensTheRecipeOnThePage)
{
    Nav n;
    n.addRecipes(5);
    n.start();
    const int passes = n.desktop.eventPasses;
    // The click must open the recipe with no dialog, leave it marked unchanged, switch to the page
    // view and hide both the list and the search box.
    n.list.listImageMouseUp(Qt::LeftButton, {200, 2 * 52 + 10});

    EXPECT_TRUE(n.dialogs.asked.isEmpty());
    EXPECT_EQ(n.tabs.view(), View::Page);
    EXPECT_EQ(n.tabs.SWBOX.COUNT, 9);
    EXPECT_EQ(n.list.view().SELINDEX, 2);
    EXPECT_EQ(n.page.held().CURRECIPEDIR, QStringLiteral("202601010003"));
    EXPECT_EQ(n.page.dishNameEdit()->text(), QStringLiteral("料理03"));
    EXPECT_FALSE(n.page.isChanged());
    EXPECT_FALSE(n.page.pagePanel()->isHidden());
    EXPECT_TRUE(n.list.listPanel->isHidden());
    EXPECT_TRUE(n.searchEdit->isHidden());
    // The photo stays disabled until photoBoxTimer fires a second later.
    EXPECT_FALSE(n.page.photoImage()->isEnabled());
    EXPECT_TRUE(n.photoBoxTimer.isActive());
    EXPECT_EQ(n.photoBoxTimer.interval(), 1000);
    // eventPasses is the fake desktop's count of event processing; it must grow during the open.
    EXPECT_GT(n.desktop.eventPasses, passes);
}

// Row 1 is 202601010002, whose folder is deleted before the click. The list must stay, be read
// again without that recipe (COUNT 4), and leave nothing selected or held.
TEST(RecipeListClick, ARecipeWhoseFolderHasGoneKeepsTheListAndRefreshesIt)
{
    Nav n;
    n.addRecipes(5);
    n.start();
    ASSERT_TRUE(QDir(n.tmp.folders.DATA_FOLDER + QStringLiteral("202601010002")).removeRecursively());
    n.list.listImageMouseUp(Qt::LeftButton, {200, 52 + 10});

    EXPECT_EQ(n.tabs.view(), View::List);
    EXPECT_FALSE(n.searchEdit->isHidden());
    EXPECT_EQ(n.list.view().SELINDEX, -1);
    EXPECT_EQ(n.list.RECIPEMENU.COUNT, 4);
    EXPECT_FALSE(n.list.RECIPEMENU.RECIPEDIR.mid(0, 4).contains(QStringLiteral("202601010002")));
    EXPECT_FALSE(n.list.listPanel->isHidden());
    EXPECT_TRUE(n.page.pagePanel()->isHidden());
    EXPECT_TRUE(n.page.photoImage()->isEnabled());
    EXPECT_TRUE(n.page.held().CURRECIPEDIR.isEmpty());
}

TEST(RecipeListClick, ARecipeThatCannotBeReadKeepsTheListAndThePhotoBoxUsable)
{
    Nav n;
    n.addRecipes(3);
    n.start();
    const QString ini = n.tmp.folders.DATA_FOLDER + QStringLiteral("202601010002/VeDividi.ini");
    // The settings file is rewritten with a line that has no "=". Opening the recipe then throws
    // KitchoraError, and the test checks that the list, the search box and the photo box come
    // through usable.
    WriteTextLines(ini, {QStringLiteral("TITLE    = 料理02"), QStringLiteral("SECTION2_TOP")});
    EXPECT_THROW(n.list.listImageMouseUp(Qt::LeftButton, {200, 52 + 10}), KitchoraError);

    EXPECT_EQ(n.tabs.view(), View::List);
    EXPECT_FALSE(n.searchEdit->isHidden());
    EXPECT_EQ(n.list.view().SELINDEX, -1);
    EXPECT_FALSE(n.list.listPanel->isHidden());
    EXPECT_TRUE(n.page.photoImage()->isEnabled());
    EXPECT_TRUE(n.page.held().CURRECIPEDIR.isEmpty());
}

// Right-clicking a row opens the colour dialog with the current menu colour. A cancelled answer
// (nullopt) leaves the colour as it was; a chosen colour is stored and the rows are redrawn in it.
TEST(RecipeListClick, RightClickChoosesTheRowColour)
{
    Nav n;
    n.addRecipes(3);
    n.start();
    const TColor before = n.colours.MENUCOLOR;

    n.dialogs.answerColour(std::nullopt);
    n.list.listImageMouseUp(Qt::RightButton, {200, 10});
    ASSERT_EQ(n.dialogs.asked.size(), 1);
    EXPECT_EQ(n.dialogs.asked[0].kind, QStringLiteral("colour"));
    EXPECT_EQ(n.dialogs.asked[0].initialColour, before);
    EXPECT_EQ(n.colours.MENUCOLOR, before);

    n.dialogs.answerColour(Colours::RGB(255, 200, 200));
    // y 60 hits row 1, yet the new colour shows on slot 0 too, because the colour applies to every
    // row, not only to the one clicked.
    n.list.listImageMouseUp(Qt::RightButton, {200, 60});
    EXPECT_EQ(n.colours.MENUCOLOR, Colours::RGB(255, 200, 200));
    EXPECT_EQ(rowFill(n, 0), Nav::rgb(255, 200, 200));
    EXPECT_EQ(n.tabs.view(), View::List);

    // No row under the pointer, or another button: nothing.
    n.list.listImageMouseUp(Qt::RightButton, {200, 3 * 52 + 30});
    n.list.listImageMouseUp(Qt::MiddleButton, {200, 10});
    EXPECT_EQ(n.dialogs.asked.size(), 2);
    EXPECT_EQ(n.tabs.view(), View::List);
}

// Each wheel event moves by exactly one row in the direction of the delta's sign, whatever its
// size: positive scrolls up and zero does nothing. The movement stops at 0 and at the maximum, 20.
TEST(RecipeListScrolling, WheelMovesOneRowPerNotchOnlyWithAScrollBar)
{
    Nav n;
    n.addRecipes(30);
    n.listPanelHeight(520);
    n.start();
    struct Step {
        const char *why;
        int delta;
        int top;
    } steps[] = {
        {"up at the top stays", 120, 0},    {"down one notch", -120, 1}, {"a large delta is still one row", -480, 2},
        {"a tiny delta is one row", -1, 3}, {"zero does nothing", 0, 3}, {"up one", 120, 2},
    };
    for (const Step &st : steps) {
        SCOPED_TRACE(st.why);
        // The handler reports the wheel as handled in every case, so the window never scrolls it
        // further.
        EXPECT_TRUE(n.list.listImageMouseWheel(st.delta));
        EXPECT_EQ(n.list.listScrollBar->value(), st.top);
        EXPECT_EQ(n.list.view().TOPROW, st.top);
    }
    n.list.listScrollBar->setValue(20);
    EXPECT_TRUE(n.list.listImageMouseWheel(-120));
    EXPECT_EQ(n.list.view().TOPROW, 20);

    // A list with no scroll bar takes the wheel but neither moves nor redraws, which shows in the
    // unchanged cacheKey.
    Nav small;
    small.addRecipes(3);
    small.start();
    ASSERT_TRUE(small.list.listScrollBar->isHidden());
    const qint64 before = small.list.listImage->picture().cacheKey();
    EXPECT_TRUE(small.list.listImageMouseWheel(-120)) << "handled, so the window does not scroll";
    EXPECT_EQ(small.list.view().TOPROW, 0);
    EXPECT_EQ(small.list.listImage->picture().cacheKey(), before);
}

// At the start the list may hold only its first rows, read from what the
// last run kept beside the index. Scrolling past them shows the rows there,
// and a click on one opens that recipe; reading the index again while it is
// unchanged keeps what was drawn and makes the list whole.
TEST(RecipeListScrolling, PastTheFirstRowsHeldAtTheStartTheWholeListIsRead)
{
    // 200 recipes give a scroll maximum of 200 - 10 = 190, which is why scrolling to the end puts
    // row 190 on top.
    Nav n;
    n.addRecipes(200);
    n.listPanelHeight(520);
    n.start(); // keeps the order and the first rows beside the index
    const QStringList names = n.list.RECIPEMENU.NAME.mid(0, 200);
    const QStringList dirs = n.list.RECIPEMENU.RECIPEDIR.mid(0, 200);

    struct Row {
        const char *why;
        std::function<void()> use;
        QString opened; // the recipe a click on the top row opens
    };
    // Each entry scrolls in its own way, then clicks the top row at y 10, which must open the
    // recipe now at the top of the view.
    const Row rows[] =
        {
            {"scrolled down past the rows held", [&] { n.list.listScrollBar->setValue(150); }, dirs.at(150)},
            {"scrolled to the end", [&] { n.list.listScrollBar->setValue(n.list.listScrollBar->maximum()); },
             dirs.at(190)},
            {"read again unchanged, then scrolled",
             [&] {
        // An unchanged index makes refreshInPlace return false. The list, now complete with 200
        // names, still hits the rows already drawn: y 60 gives row 1.
        EXPECT_FALSE(n.list.refreshInPlace());
        EXPECT_EQ(n.list.RECIPEMENU.NAME.size(), 200);
        EXPECT_EQ(NavigationProbe::rowAt(n.list, {10, 60}), 1) << "the rows drawn are still hit";
        n.list.listScrollBar->setValue(140);
             },
             dirs.at(140)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        n.tabs.setView(View::List);
        n.tabs.DESIGNTAB();
        // Each pass starts again from only the first rows: COUNT already says 200, but only 128
        // names are held until a scroll goes past them.
        ASSERT_TRUE(n.index.openFirstRows());
        ASSERT_EQ(n.list.RECIPEMENU.COUNT, 200);
        ASSERT_EQ(n.list.RECIPEMENU.NAME.size(), 128);
        n.list.DESIGNMENU();
        n.list.DRAWMENU2();
        row.use();
        EXPECT_EQ(n.list.RECIPEMENU.COUNT, 200);
        // However the whole list was read, its names and their order must match what the first
        // full read gave.
        EXPECT_EQ(n.list.RECIPEMENU.NAME.mid(0, 200), names);
        n.list.listImageMouseUp(Qt::LeftButton, {200, 10});
        EXPECT_TRUE(n.dialogs.asked.isEmpty());
        EXPECT_EQ(n.page.held().CURRECIPEDIR, row.opened);
        EXPECT_EQ(n.page.dishNameEdit()->text(), names.at(dirs.indexOf(row.opened)));
    }
}

TEST(RecipeListSearch, EnterSearchesForTheTrimmedTextKeepingALeadingFullWidthSpace)
{
    Nav n;
    n.addRecipe(QStringLiteral("1"), QStringLiteral("夏の　カレー　ライス"));
    n.addRecipe(QStringLiteral("2"), QStringLiteral("カレーうどん"));
    n.addRecipe(QStringLiteral("3"), QStringLiteral("ハヤシライス"));
    n.start();
    ASSERT_EQ(n.list.RECIPEMENU.COUNT, 3);

    type(n.searchEdit, QStringLiteral("  \u3000カレー\u3000 "));
    ASSERT_EQ(n.searchEdit->text(), QStringLiteral("  \u3000カレー\u3000 "));
    const int busy = n.desktop.busyCalls;
    // Releasing any key other than Enter searches nothing; busyCalls, the fake desktop's count of
    // busy-cursor requests, does not change.
    releaseKey(n.searchEdit, Qt::Key_A);
    EXPECT_EQ(n.desktop.busyCalls, busy) << "only Enter searches";
    EXPECT_EQ(n.list.RECIPEMENU.COUNT, 3);

    releaseKey(n.searchEdit, Qt::Key_Return);
    EXPECT_EQ(n.list.RECIPEMENU.SEARCHTEXT, QStringLiteral("\u3000カレー"));
    ASSERT_EQ(n.list.RECIPEMENU.COUNT, 1);
    EXPECT_EQ(n.list.RECIPEMENU.NAME[0], QStringLiteral("夏の　カレー　ライス"));
    EXPECT_EQ(n.list.RECIPEMENU.SEARCHTYPE, SearchType::NamePart);

    // The search button trims the same way.
    n.searchEdit->setText(QStringLiteral("\t カレー  "));
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.searchBoxItem(SearchBoxItem::Search)));
    EXPECT_EQ(n.list.RECIPEMENU.SEARCHTEXT, QStringLiteral("カレー"));
    EXPECT_EQ(n.list.RECIPEMENU.COUNT, 2);
}

// The trailing full-width space arrives through an input-method commit rather than a key press,
// and must still be trimmed before the search.
TEST(RecipeListSearch, AFullWidthSpaceLeftByTheInputMethodIsTrimmed)
{
    Nav n;
    n.addRecipe(QStringLiteral("1"), QStringLiteral("カレーうどん"));
    n.addRecipe(QStringLiteral("2"), QStringLiteral("ハヤシライス"));
    n.start();
    // The input method commits the word with the full-width space after it.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("カレー\u3000"));
    QApplication::sendEvent(n.searchEdit, &commit);
    ASSERT_EQ(n.searchEdit->text(), QStringLiteral("カレー\u3000"));
    releaseKey(n.searchEdit, Qt::Key_Return);
    EXPECT_EQ(n.list.RECIPEMENU.SEARCHTEXT, QStringLiteral("カレー"));
    ASSERT_EQ(n.list.RECIPEMENU.COUNT, 1);
    EXPECT_EQ(n.list.RECIPEMENU.NAME[0], QStringLiteral("カレーうどん"));

    // The search button likewise.
    n.searchEdit->setText(QStringLiteral("ハヤシ\u3000 "));
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.searchBoxItem(SearchBoxItem::Search)));
    EXPECT_EQ(n.list.RECIPEMENU.SEARCHTEXT, QStringLiteral("ハヤシ"));
    ASSERT_EQ(n.list.RECIPEMENU.COUNT, 1);
    EXPECT_EQ(n.list.RECIPEMENU.NAME[0], QStringLiteral("ハヤシライス"));
}
