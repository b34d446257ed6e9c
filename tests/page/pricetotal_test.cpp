// The ingredient price total.
#include "page/pricetotal.h"
#include "pagefixture.h"
#include "recipe/pricetotal.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

class PriceTotalTest : public PageFixture {
protected:
    PriceTotalTest() : total(page) { page.DRAWRECIPE(); }

    QString clickWith(const QStringList &lines)
    {
        page.ingredientsMemo->setLines(lines);
        total.TotalLabelClick();
        return page.TotalLabel->text();
    }

    void sendToLabel(QEvent::Type type)
    {
        const QPointF at(3, 3);
        if (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonPress || type == QEvent::MouseMove) {
            QMouseEvent e(type, at, page.TotalLabel->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(page.TotalLabel, &e);
        } else {
            QEvent e(type);
            QApplication::sendEvent(page.TotalLabel, &e);
        }
    }

    PriceTotal total;
};

} // namespace

TEST_F(PriceTotalTest, EachTableRowGivesItsTotal)
{
    struct Row {
        const char *why;
        QStringList lines;
        const char *total;
    };
    const Row rows[] = {
        {"no lines", {}, "0"},
        {"two prices, one in full-width forms", {"卵 2個 @30円", "牛乳 200ml ＠１５０円"}, "180"},
        {"a blank after the at sign ends the price", {"豚肉 @ 350円"}, "0"},
        {"a thousands separator cuts the price", {"砂糖 @1,200"}, "1"},
        {"a decimal point cuts the price", {"バター @3.5", "塩 @2.5"}, "5"},
        {"two prices on one line", {"@120@30"}, "150"},
        {"two at signs start one price", {"@@120"}, "120"},
        {"leading zeros", {"@0030"}, "30"},
        {"an at sign ending a line takes the next line's digits", {"材料A @", "80円"}, "80"},
        {"a blank after that at sign breaks it", {"材料A @ ", "80円"}, "0"},
        {"digits without an at sign never count", {"卵 2個 30円"}, "0"},
        {"past 32 bits", {"@4294967296", "@1"}, "4294967297"},
        {"past the exact range of a double", {"@9007199254740993"}, "9007199254740993"},
        {"a long sum carries through every digit", {"@99999999999999999999999", "@1"}, "100000000000000000000000"},
        {"only zeros", {"@000", "@0"}, "0"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(clickWith(r.lines), QStringLiteral("@合計=") + QString::fromUtf8(r.total)) << r.why;
}

TEST_F(PriceTotalTest, ClickingTwiceRecomputes)
{
    page.ingredientsMemo->setLines({"@100", "@20"});
    total.TotalLabelClick();
    total.TotalLabelClick();
    EXPECT_EQ(page.TotalLabel->text(), QStringLiteral("@合計=120"));
}

TEST_F(PriceTotalTest, SurrogatePairIsTwoBlanks)
{
    const QString kanji = QString::fromUcs4(U"\U00020BB7"); // 𠮷, outside the basic plane
    ASSERT_EQ(kanji.size(), 2);
    EXPECT_EQ(IngredientPrices::WIDENUMTOSHORTNUM(QStringLiteral("@") + kanji + QStringLiteral("5")),
              QStringLiteral("@  5"));
    EXPECT_EQ(clickWith({QStringLiteral("@") + kanji + QStringLiteral("30")}), QStringLiteral("@合計=0"));
    EXPECT_EQ(clickWith({QStringLiteral("@30") + kanji + QStringLiteral("@5")}), QStringLiteral("@合計=35"));
}

TEST_F(PriceTotalTest, FullWidthDigitsAndAtSignCountAsAscii)
{
    EXPECT_EQ(IngredientPrices::WIDENUMTOSHORTNUM(QStringLiteral("卵２個＠０９ab")), QStringLiteral(" 2 @09  "));
    EXPECT_EQ(clickWith({QStringLiteral("＠１２３４５６７８９０")}), QStringLiteral("@合計=1234567890"));
    // Neighbours of the full-width range are blanks: U+FF0F "／" and U+FF1A "：".
    EXPECT_EQ(IngredientPrices::WIDENUMTOSHORTNUM(QStringLiteral("／：＿")), QStringLiteral("   "));
}

TEST_F(PriceTotalTest, ClickThroughTheLabelAndItsMargin)
{
    page.ingredientsMemo->setLines({"@5"});
    page.setChanged(false);
    sendToLabel(QEvent::MouseButtonPress);
    sendToLabel(QEvent::MouseButtonRelease);
    EXPECT_EQ(page.TotalLabel->text(), QStringLiteral("@合計=5"));
    EXPECT_FALSE(page.isChanged()); // a display only
    EXPECT_EQ(page.TotalLabel->geometry().right() + 1, page.SECTIONSET3.BOX.width() - 2);

    // The next drawing puts the label back 5 from the edge and keeps its caption.
    page.DRAWRECIPE();
    EXPECT_EQ(page.TotalLabel->text(), QStringLiteral("@合計=5"));
    EXPECT_EQ(page.TotalLabel->geometry().right() + 1, page.SECTIONSET3.BOX.width() - 5);
}

TEST_F(PriceTotalTest, DisabledLabelDoesNothing)
{
    page.ingredientsMemo->setLines({"@5"});
    page.TotalLabel->setEnabled(false); // the setting tool is on
    sendToLabel(QEvent::MouseButtonRelease);
    total.TotalLabelClick();
    EXPECT_EQ(page.TotalLabel->text(), QStringLiteral("@合計"));
}

TEST_F(PriceTotalTest, HoverColours)
{
    page.SECTIONSET3.COLOR = 0x00FFFF;
    page.DRAWRECIPE();
    sendToLabel(QEvent::MouseMove);
    EXPECT_EQ(page.TotalLabel->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(page.TotalLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
    sendToLabel(QEvent::Leave);
    EXPECT_EQ(page.TotalLabel->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_EQ(page.TotalLabel->palette().color(QPalette::WindowText), QColor(Qt::black));
}
