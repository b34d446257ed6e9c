// The ingredient price total.
#include "page/pricetotal.h"
#include "pagefixture.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

// Each test starts from the fixture's new-recipe page with a PriceTotal bound to it, and the page
// is drawn once so the total label has its place and caption before any click.
class PriceTotalTest : public PageFixture {
protected:
    PriceTotalTest() : total(page) { page.DRAWRECIPE(); }

    // Replaces the ingredients block with the given lines, then calls the click handler directly
    // rather than through a mouse event, and returns the caption the handler leaves on the label.
    QString clickWith(const QStringList &lines)
    {
        page.ingredientsMemo()->setLines(lines);
        total.TotalLabelClick();
        return page.totalLabel()->text();
    }

    // Mouse types become a QMouseEvent at local point (3, 3) with the matching global point. A
    // release reports no button still held, while a press or move reports the left button. Any
    // other type, such as Leave, is sent as a bare QEvent.
    void sendToLabel(QEvent::Type type)
    {
        const QPointF at(3, 3);
        if (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonPress || type == QEvent::MouseMove) {
            QMouseEvent e(type, at, page.totalLabel()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(page.totalLabel(), &e);
        } else {
            QEvent e(type);
            QApplication::sendEvent(page.totalLabel(), &e);
        }
    }

    // Declared after the fixture's members and built after the base constructor, so it binds to a
    // page that is already a new recipe.
    PriceTotal total;
};

} // namespace

// The rule itself is tested with the recipe; here, that the label adds up
// the ingredients block and nothing else.
TEST_F(PriceTotalTest, ClickShowsTheTotalOfTheIngredientsBlock)
{
    // These prices sit outside the ingredients block, so 1000 or 2000 would appear in the sum if
    // they were counted.
    page.methodMemo()->setLines({"@1000"});
    page.notesMemo()->setLines({"@2000"});
    // The sum is 30 + 150 = 180. The second line's full-width at-sign and digits are read as the
    // same price.
    EXPECT_EQ(clickWith({"卵 2個 @30円", "牛乳 200ml ＠１５０円"}), QStringLiteral("@合計=180"));
    // No ingredient lines still gives a number, 0, after the equals sign.
    EXPECT_EQ(clickWith({}), QStringLiteral("@合計=0"));
}

TEST_F(PriceTotalTest, ClickingTwiceRecomputes)
{
    page.ingredientsMemo()->setLines({"@100", "@20"});
    total.TotalLabelClick();
    // A second click starts again from zero, so 100 + 20 shows 120 rather than 240.
    total.TotalLabelClick();
    EXPECT_EQ(page.totalLabel()->text(), QStringLiteral("@合計=120"));
}

TEST_F(PriceTotalTest, ClickThroughTheLabelAndItsMargin)
{
    page.ingredientsMemo()->setLines({"@5"});
    page.setChanged(false);
    // Unlike clickWith, this goes through the label's own press and release events.
    sendToLabel(QEvent::MouseButtonPress);
    sendToLabel(QEvent::MouseButtonRelease);
    EXPECT_EQ(page.totalLabel()->text(), QStringLiteral("@合計=5"));
    EXPECT_FALSE(page.isChanged()); // a display only
    // QRect::right is inclusive, hence the + 1. After the click the label ends 2 pixels in from
    // heading 3's width, and the redraw below puts it back at 5.
    EXPECT_EQ(page.totalLabel()->geometry().right() + 1, page.section(3).BOX.width() - 2);

    // The next drawing puts the label back 5 from the edge and keeps its caption.
    page.DRAWRECIPE();
    EXPECT_EQ(page.totalLabel()->text(), QStringLiteral("@合計=5"));
    EXPECT_EQ(page.totalLabel()->geometry().right() + 1, page.section(3).BOX.width() - 5);
}

TEST_F(PriceTotalTest, DisabledLabelDoesNothing)
{
    page.ingredientsMemo()->setLines({"@5"});
    page.totalLabel()->setEnabled(false); // the setting tool is on
    sendToLabel(QEvent::MouseButtonRelease);
    // The direct call is ignored too while the label is disabled, so the caption keeps no total
    // after it.
    total.TotalLabelClick();
    EXPECT_EQ(page.totalLabel()->text(), QStringLiteral("@合計"));
}

TEST_F(PriceTotalTest, HoverColours)
{
    // A heading 3 fill of 0x00FFFF comes back as QColor(255, 255, 0) after Leave. The low byte of
    // a TColor is therefore red and the high byte blue.
    page.section(3).COLOR = 0x00FFFF;
    page.DRAWRECIPE();
    sendToLabel(QEvent::MouseMove);
    // While the mouse is over it, the label is black with white text.
    EXPECT_EQ(page.totalLabel()->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(page.totalLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
    sendToLabel(QEvent::Leave);
    EXPECT_EQ(page.totalLabel()->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(page.totalLabel()->palette().color(QPalette::WindowText), QColor(Qt::black));
}
