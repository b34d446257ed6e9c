// The colour-theme chooser: layout under the theme button, hover colours,
// choosing a theme, and closing.
#include "navfixture.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// The chooser opened from the page view's theme button.
void open(Nav &n)
{
    n.start(View::Page);
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::ThemeChooser)));
    ASSERT_TRUE(n.chooser.isOpen());
}

// The fill of entry i, probed at its right end where no caption reaches.
QColor entryFill(const Nav &n, int i)
{
    // Entries are 22 pixels tall from row 0, so i * 22 + 11 is an entry's middle row. For entry 9
    // that is row 209, inside its box of 198 to 220, and the column sits 3 pixels in from the
    // image's right edge.
    return n.chooser.themeImage->picture().pixelColor(n.chooser.themeImage->width() - 3, i * 22 + 11);
}

TPoint entry(int i)
{
    // A point in entry i, 30 pixels from the left; entry(1) is (30, 33), within that entry's rows
    // 22 to 44.
    return {30, i * 22 + 11};
}

} // namespace

TEST(ThemeChooser, OpensUnderTheThemeButtonWithTenWhiteEntries)
{
    Nav n;
    open(n);
    const TRect button = n.tabs.commandBox(PageCommand::ThemeChooser);
    // The expected panel width is this caption's width in the entry font plus 20 pixels.
    const int width = Nav::textWidth(ThemeChooser::entryFont(), QStringLiteral("グリーン系（背景白")) + 20;
    QFrame *panel = n.chooser.themePanel;
    // The panel's right edge meets the button's right edge, both in the tab strip's coordinates;
    // its top is 22 pixels below the strip's top, and its height of 220 is ten entries of 22.
    EXPECT_EQ(panel->geometry(), QRect(n.tabStrip->x() + button.RIGHT - width, n.tabStrip->y() + 22, width, 220));
    EXPECT_EQ(n.chooser.themeImage->geometry(), panel->contentsRect());

    const MyBoxSet &s = n.chooser.THEMESELBOX;
    ASSERT_EQ(s.COUNT, 10);
    const QStringList names = {QStringLiteral("無彩色"),
                               QStringLiteral("カラフル"),
                               QStringLiteral("ブルー系（背景白）"),
                               QStringLiteral("ブルー系"),
                               QStringLiteral("ベージュ（背景白）"),
                               QStringLiteral("ベージュ"),
                               QStringLiteral("グリーン系（背景白）"),
                               QStringLiteral("グリーン系"),
                               QStringLiteral("オレンジ系（背景白）"),
                               QStringLiteral("オレンジ系")};
    EXPECT_EQ(s.CAP, names);
    // The last entry covers rows 9 * 22 to 10 * 22 across the whole image width.
    EXPECT_EQ(s.BOX[9], (TRect{0, 198, n.chooser.themeImage->width(), 220}));
    // A MOVEITEM of -1 means no entry is hovered yet.
    EXPECT_EQ(s.MOVEITEM, -1);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(entryFill(n, i), Nav::rgb(255, 255, 255)) << i;
    // Dark pixels in the first entry's left part show that its caption is drawn in black.
    EXPECT_LT(darkest(n.chooser.themeImage->picture(), {2, 0, 60, 22}), 60) << "captions in black";
}

TEST(ThemeChooser, HoverPaintsTheEntryInItsThemeColours)
{
    Nav n;
    open(n);
    struct Row {
        const char *why;
        int index;
        QColor fill;
        TColor text;
    } rows[] = {
        {"ブルー系: blue with navy text", 3, Nav::rgb(217, 225, 234), Colours::clNavy},
        {"ブルー系（背景白）: the same blue with black text", 2, Nav::rgb(217, 225, 234), Colours::clBlack},
        {"無彩色: light grey", 0, Nav::rgb(240, 240, 240), Colours::clBlack},
        {"ベージュ: beige with olive text", 5, Nav::rgb(241, 237, 224), Colours::clOlive},
        {"グリーン系（背景白）", 6, Nav::rgb(207, 228, 192), Colours::clBlack},
        {"オレンジ系: orange with olive text", 9, Nav::rgb(244, 213, 176), Colours::clOlive},
    };
    int previous = -1;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        // A change of the picture's cache key is taken as the sign that the move redrew it.
        const qint64 before = n.chooser.themeImage->picture().cacheKey();
        n.chooser.themeImageMouseMove(entry(r.index));
        EXPECT_NE(n.chooser.themeImage->picture().cacheKey(), before);
        EXPECT_EQ(n.chooser.THEMESELBOX.MOVEITEM, r.index);
        EXPECT_EQ(entryFill(n, r.index), r.fill);
        // Hovering also stores the theme's text colour for that entry in FONTCOLOR.
        EXPECT_EQ(n.chooser.THEMESELBOX.FONTCOLOR[r.index], r.text);
        if (previous >= 0) {
            // The entry hovered before goes back to white, so only one entry is lit at a time.
            EXPECT_EQ(entryFill(n, previous), Nav::rgb(255, 255, 255));
        }
        previous = r.index;
    }
    // Moving inside the same entry does not redraw.
    const qint64 before = n.chooser.themeImage->picture().cacheKey();
    // (60, 203) lies in entry 9, rows 198 to 220, which the last row of the table left hovered.
    n.chooser.themeImageMouseMove({60, 9 * 22 + 5});
    EXPECT_EQ(n.chooser.themeImage->picture().cacheKey(), before);
}

TEST(ThemeChooser, ChoosingColourfulGivesFourDifferentHeadings)
{
    Nav n;
    open(n);
    n.chooser.themeImageMouseUp(Qt::LeftButton, entry(1));
    // Choosing stores the entry's index as the current default theme.
    EXPECT_EQ(n.store.CURDEFAULTTHEME, 1);
    EXPECT_TRUE(n.chooser.isOpen()) << "the chooser stays open for another try";
    const QList<TColor> headings = {n.page.section(1).COLOR, n.page.section(2).COLOR, n.page.section(3).COLOR,
                                    n.page.section(4).COLOR};
    // Put into a set, the four heading colours stay four only if no two are equal.
    EXPECT_EQ(QSet<TColor>(headings.begin(), headings.end()).size(), 4);
    for (int m = 1; m <= 4; ++m)
        EXPECT_EQ(n.page.memo(m)->COLOR, Colours::clWhite) << m;
    EXPECT_EQ(n.page.dishNameEdit()->FONT.COLOR, Colours::clBlack);
    // Choosing a theme also resets the dish name to the new-recipe text.
    EXPECT_EQ(n.page.dishNameEdit()->text(), QStringLiteral("新しい料理"));
}

TEST(ThemeChooser, AnyButtonChoosesAndNewRecipeKeepsTheTheme)
{
    Nav n;
    open(n);
    n.page.dishNameEdit()->setText(QStringLiteral("書きかけ"));
    // The right button chooses as well, and the half-typed dish name is replaced.
    n.chooser.themeImageMouseUp(Qt::RightButton, entry(9));
    EXPECT_EQ(n.store.CURDEFAULTTHEME, 9);
    EXPECT_EQ(n.page.dishNameEdit()->text(), QStringLiteral("新しい料理"));

    auto expectOrange = [&n] {
        const TColor orange = Colours::RGB(244, 213, 176);
        EXPECT_EQ(n.page.section(1).COLOR, orange);
        EXPECT_EQ(n.page.section(2).COLOR, orange);
        EXPECT_EQ(n.page.section(3).COLOR, orange);
        EXPECT_EQ(n.page.section(4).COLOR, orange);
        EXPECT_EQ(n.page.dishNameEdit()->FONT.COLOR, Colours::clOlive);
        for (int m = 1; m <= 4; ++m)
            EXPECT_EQ(n.page.memo(m)->COLOR, Colours::RGB(252, 241, 228)) << m;
    };
    expectOrange();

    // Leaving closes the chooser before the new-recipe command is clicked.
    n.chooser.themeImageMouseLeave();
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::NewRecipe)));
    // The new recipe still carries the orange theme chosen above.
    expectOrange();
}

TEST(ThemeChooser, ClosesOnLeavingOnAClickElsewhereAndOnEscape)
{
    Nav n;
    open(n);
    n.chooser.themeImageMouseLeave();
    // Leaving the picture is enough to close the chooser.
    EXPECT_FALSE(n.chooser.isOpen());

    // A click inside keeps it open; a click anywhere else closes it.
    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::ThemeChooser)));
    ASSERT_TRUE(n.chooser.isOpen());
    const QPoint inside(10, 10);
    QMouseEvent pressInside(QEvent::MouseButtonPress, inside, n.chooser.themeImage->mapToGlobal(inside), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    // A press sent to the chooser's own image, at (10, 10) in its coordinates, keeps it open.
    QApplication::sendEvent(n.chooser.themeImage, &pressInside);
    EXPECT_TRUE(n.chooser.isOpen());
    const QPoint outside(100, 100);
    QMouseEvent pressOutside(QEvent::MouseButtonPress, outside, n.page.pageBackground()->mapToGlobal(outside),
                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The same kind of press sent to the page background closes it.
    QApplication::sendEvent(n.page.pageBackground(), &pressOutside);
    EXPECT_FALSE(n.chooser.isOpen());

    n.tabs.tabStripMouseUp(Qt::LeftButton, centre(n.tabs.commandBox(PageCommand::ThemeChooser)));
    ASSERT_TRUE(n.chooser.isOpen());
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(n.page.methodMemo(), &other);
    // Keys other than Escape, sent to the method memo, leave it open.
    EXPECT_TRUE(n.chooser.isOpen());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(n.page.methodMemo(), &escape);
    EXPECT_FALSE(n.chooser.isOpen());
    // Escape closes without choosing, so the theme stays at 0.
    EXPECT_EQ(n.store.CURDEFAULTTHEME, 0) << "closing chooses nothing";
}
