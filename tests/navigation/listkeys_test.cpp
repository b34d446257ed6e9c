// The recipe list from the keyboard: the highlighted row moves, scrolls into
// view, and Enter opens it.
#include "navfixture.h"

#include "navigation/listkeys.h"

#include <QScrollBar>
#include <QTest>

namespace {

struct Step {
    const char *why;
    int key;
    qint32 selected;
    qint32 top;
};

// The fill of row `row` in the shown picture, at the right end of its box.
QColor RowFill(Nav &n, qint32 row)
{
    const qint32 y = (row - n.list.RECIPEMENU.TOPROW) * RecipeList::ROWPITCH + 25;
    return n.list.listImage->picture().pixelColor(n.list.listImage->width() - 5, y);
}

} // namespace

TEST(RecipeListKeys, MovesTheHighlightAndScrollsItIntoView)
{
    Nav n;
    n.addRecipes(30);
    n.listPanelHeight(520); // ten whole rows
    n.start();
    RecipeListKeys keys(n.list);
    ASSERT_EQ(keys.wholeRows(), 10);
    ASSERT_EQ(n.list.RECIPEMENU.SELINDEX, -1);

    const Step steps[] = {
        {"Down with no highlight takes the first shown row", Qt::Key_Down, 0, 0},
        {"Up at the first row stays", Qt::Key_Up, 0, 0},
        {"Down within the panel does not scroll", Qt::Key_Down, 1, 0},
        {"End goes to the last recipe, the last whole row", Qt::Key_End, 29, 20},
        {"Down at the last row stays", Qt::Key_Down, 29, 20},
        {"Page Up moves a panel of rows up", Qt::Key_PageUp, 19, 19},
        {"Up above the top scrolls one row", Qt::Key_Up, 18, 18},
        {"Home goes to the first recipe", Qt::Key_Home, 0, 0},
        {"Page Down moves a panel of rows down", Qt::Key_PageDown, 10, 1},
        {"Down below the bottom scrolls one row", Qt::Key_Down, 11, 2},
    };
    for (const Step &s : steps) {
        QTest::keyClick(n.list.listImage, Qt::Key(s.key));
        EXPECT_EQ(n.list.RECIPEMENU.SELINDEX, s.selected) << s.why;
        EXPECT_EQ(n.list.RECIPEMENU.TOPROW, s.top) << s.why;
        EXPECT_EQ(n.list.listScrollBar->value(), s.top) << s.why;
        EXPECT_EQ(RowFill(n, s.selected), Nav::colour(n.colours.SELECTCOLOR)) << s.why;
    }
    EXPECT_TRUE(n.dialogs.asked.isEmpty());
}

TEST(RecipeListKeys, EnterOpensTheHighlightedRecipeAsAClickDoes)
{
    Nav n;
    n.addRecipes(30);
    n.listPanelHeight(520);
    n.start();
    RecipeListKeys keys(n.list);
    QTest::keyClick(n.list.listImage, Qt::Key_End);
    QTest::keyClick(n.list.listImage, Qt::Key_Up);
    // The highlighted row scrolled out of view by the wheel comes back first.
    n.list.listScrollBar->setValue(0);
    QTest::keyClick(n.list.listImage, Qt::Key_Return);

    EXPECT_EQ(n.tabs.SELECTTAB, View::Page);
    EXPECT_EQ(n.page.CURRECIPEDIR, QStringLiteral("202601010029"));
    EXPECT_EQ(n.page.dishNameEdit->text(), QStringLiteral("料理29"));
    EXPECT_EQ(n.list.RECIPEMENU.SELINDEX, 28);
    EXPECT_FALSE(n.page.pagePanel->isHidden());
    EXPECT_TRUE(n.photoBoxTimer.isActive());
}

TEST(RecipeListKeys, WithoutAHighlightEnterOpensNothing)
{
    Nav n;
    n.addRecipes(3);
    n.start();
    RecipeListKeys keys(n.list);
    QTest::keyClick(n.list.listImage, Qt::Key_Return);
    EXPECT_EQ(n.tabs.SELECTTAB, View::List);
    EXPECT_TRUE(n.page.CURRECIPEDIR.isEmpty());
}
