// The shopping list: ingredient lines read as name, amount and unit, and
// merged across the planned dishes.
#include "recipe/pricetotal.h"
#include "recipe/shoppinglist.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Lets gtest print QString values as quoted UTF-8 text in failure messages.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

TEST(ShoppingList, AnIngredientLineIsReadAsNameAmountAndUnit)
{
    // One ingredient line and how it should read; an unread row still has its name checked as
    // empty and its price checked, so the range 2-3個 keeps its price 90.
    struct Row {
        const char *why;
        QString line;
        bool read;
        QString name;
        QString amount; // as the list writes it; empty for none
        QString kind;   // what it merges with
        // The price as plain ASCII digits with @ and 円 dropped, so ＠４００ becomes 400; empty when
        // the line gives none.
        QString price;
    };
    const Row rows[] = {
        {"grams and a price", u"鶏もも肉 300g @350円"_s, true, u"鶏もも肉"_s, u"300g"_s, u"g"_s, u"350"_s},
        {"full-width digits and blank", u"玉ねぎ　１個"_s, true, u"玉ねぎ"_s, u"1個"_s, u"個"_s, {}},
        {"a spoon before its number, one and a half",
         u"しょうゆ 大さじ1と1/2"_s,
         true,
         u"しょうゆ"_s,
         u"大さじ1.5"_s,
         u"大さじ"_s,
         {}},
        {"no blank before the unit, a vulgar fraction",
         u"砂糖小さじ½"_s,
         true,
         u"砂糖"_s,
         u"小さじ0.5"_s,
         u"小さじ"_s,
         {}},
        {"a leading mark and a full-width number",
         u"★みりん 大さじ２"_s,
         true,
         u"みりん"_s,
         u"大さじ2"_s,
         u"大さじ"_s,
         {}},
        {"a note in brackets at the end",
         u"・にんじん 1/2本（乱切り）"_s,
         true,
         u"にんじん"_s,
         u"0.5本"_s,
         u"本"_s,
         {}},
        {"cc", u"牛乳 200cc"_s, true, u"牛乳"_s, u"200cc"_s, u"ml"_s, {}},
        {"litres with a decimal", u"水 1.5L"_s, true, u"水"_s, u"1.5L"_s, u"ml"_s, {}},
        {"kilograms", u"豚肩ロース 1kg"_s, true, u"豚肩ロース"_s, u"1kg"_s, u"g"_s, {}},
        {"a cup after its number", u"だし 2カップ"_s, true, u"だし"_s, u"2カップ"_s, u"カップ"_s, {}},
        {"a bare count", u"卵 2"_s, true, u"卵"_s, u"2"_s, QString(), {}},
        {"every count unit", u"鮭 2切れ"_s, true, u"鮭"_s, u"2切れ"_s, u"切れ"_s, {}},
        {"少々", u"塩 少々"_s, true, u"塩"_s, u"少々"_s, QString(), {}},
        {"適量", u"こしょう 適量"_s, true, u"こしょう"_s, u"適量"_s, QString(), {}},
        {"お好みで", u"パセリ お好みで"_s, true, u"パセリ"_s, u"お好みで"_s, QString(), {}},
        {"a name alone", u"サラダ油"_s, true, u"サラダ油"_s, QString(), QString(), {}},
        {"a full-width price", u"豚肉 200g ＠４００"_s, true, u"豚肉"_s, u"200g"_s, u"g"_s, u"400"_s},
        {"English, amount first", u"2 cups flour"_s, true, u"flour"_s, u"2cup"_s, u"cup"_s, {}},
        {"English, a mixed number", u"1 1/2 tbsp olive oil"_s, true, u"olive oil"_s, u"1.5tbsp"_s, u"tbsp"_s, {}},
        {"English, amount last", u"butter 4 oz"_s, true, u"butter"_s, u"4oz"_s, u"oz"_s, {}},
        {"a range is not read", u"卵 2〜3個"_s, false, QString(), QString(), QString(), {}},
        {"a range with a hyphen", u"じゃがいも 2-3個 @90円"_s, false, QString(), QString(), QString(), u"90"_s},
        {"no name", u"大さじ2"_s, false, QString(), QString(), QString(), {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        const IngredientLine line = ReadIngredientLine(row.line);
        EXPECT_EQ(line.read, row.read);
        EXPECT_EQ(line.name, row.name);
        EXPECT_EQ(line.price, row.price);
        // Unit kind and amount are checked only for lines that were read.
        if (!row.read)
            continue;
        EXPECT_EQ(line.unit.kind, row.kind);
        // The amount as a list of this one line writes it.
        const QList<ShoppingItem> items = MakeShoppingList({{u"1"_s, {row.line}, {1, 1}}});
        // Guards items[0]: one read line must not split into several items.
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].amount, row.amount);
    }
}

TEST(ShoppingList, LinesMergeByFoldedNameAndConvertibleUnitTimesTheMultiplier)
{
    // Multipliers are num/den, so A counts once, B twice and C half. Chicken: 300g + 0.2kg×2 +
    // 300g×1/2 = 300 + 400 + 150 = 850g, price 350 + 350×1/2 = 525. たまねぎ and タマネギ fold to one name
    // under the first spelling: 1個 + 1/2個×2 = 2個, price 40 + 20×2 = 80. Milk: 100cc + 0.1L×2 =
    // 300cc, written in the first line's unit.
    const QList<PlannedDish> dishes{
        {u"A"_s,
         {u"鶏もも肉 300g @350円"_s, u"たまねぎ 1個 @40円"_s, u"塩 少々"_s, u"しょうゆ 大さじ1"_s, u"卵 2〜3個"_s,
          u"牛乳 100cc"_s},
         {1, 1}},
        {u"B"_s,
         {u"鶏もも肉 0.2kg"_s, u"タマネギ 1/2個 @20円"_s, u"塩 少々"_s, u"しょうゆ 小さじ1"_s, u"卵 2〜3個"_s,
          u"牛乳 0.1L"_s, u""_s},
         {2, 1}},
        {u"C"_s, {u"鶏もも肉 300g @350円"_s}, {1, 2}},
    };
    // An unread line keeps the whole line as its name, with no amount or price, and gets one item
    // per dish rather than merging.
    struct Want {
        QString name, amount, price;
        QStringList dishes;
        bool read;
    };
    // Items follow first appearance: A's lines with B's and C's merged in, then B's unmerged
    // lines. 大さじ and 小さじ stay apart, 少々 merges without being multiplied, and B's empty line gives
    // no item.
    const Want want[] = {
        {u"鶏もも肉"_s, u"850g"_s, u"525"_s, {u"A"_s, u"B"_s, u"C"_s}, true},
        {u"たまねぎ"_s, u"2個"_s, u"80"_s, {u"A"_s, u"B"_s}, true},
        {u"塩"_s, u"少々"_s, QString(), {u"A"_s, u"B"_s}, true},
        {u"しょうゆ"_s, u"大さじ1"_s, QString(), {u"A"_s}, true},
        {u"卵 2〜3個"_s, QString(), QString(), {u"A"_s}, false},
        {u"牛乳"_s, u"300cc"_s, QString(), {u"A"_s, u"B"_s}, true},
        {u"しょうゆ"_s, u"小さじ2"_s, QString(), {u"B"_s}, true},
        {u"卵 2〜3個"_s, QString(), QString(), {u"B"_s}, false},
    };
    const QList<ShoppingItem> items = MakeShoppingList(dishes);
    // Stops before want is indexed past its end.
    ASSERT_EQ(items.size(), qsizetype(std::size(want)));
    for (qsizetype i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(want[i].name.toStdString());
        EXPECT_EQ(items[i].name, want[i].name);
        EXPECT_EQ(items[i].amount, want[i].amount);
        EXPECT_EQ(items[i].price, want[i].price);
        EXPECT_EQ(items[i].dishes, want[i].dishes);
        EXPECT_EQ(items[i].read, want[i].read);
    }
}

TEST(ShoppingList, ThePricesAddUpToEachDishsTotalTimesItsMultiplier)
{
    // Whatever the lines, the items' prices add up to what the price total
    // gives for each dish, times the dish's multiplier.
    const QList<PlannedDish> dishes{
        {u"A"_s, {u"豚肉 200g @400円"_s, u"キャベツ 1/4玉 ＠５０"_s, u"謎の行 @12 と @30"_s}, {3, 2}},
        {u"B"_s, {u"豚肉 100g @200"_s, u"卵 2〜3個 @60円"_s, u"合わせ調味料"_s}, {3, 1}},
    };
    // Expected total as an exact fraction: a/b + t×n/d is kept as (a×d + t×n×b)/(b×d), unreduced,
    // so the multipliers 3/2 and 3 never round.
    Fraction expected{0, 1};
    for (const PlannedDish &d : dishes) {
        const qint64 total = IngredientPrices::TOTAL(d.ingredients).toLongLong();
        expected =
            Fraction{expected.num * d.times.den + total * d.times.num * expected.den, expected.den * d.times.den};
    }
    Fraction sum{0, 1};
    for (const ShoppingItem &item : MakeShoppingList(dishes)) {
        if (item.price.isEmpty())
            continue;
        // Prices here are whole or halves.
        const double yen = item.price.toDouble();
        // Adds yen as (2×yen)/2: from a/b the sum becomes (2a + 2×yen×b)/(2b), so 1.5 enters
        // exactly as 3/2.
        sum = Fraction{sum.num * 2 + qint64(yen * 2) * sum.den, sum.den * 2};
    }
    // Compared as doubles because neither fraction is reduced, so equal values can have different
    // numerators and denominators.
    EXPECT_EQ(double(sum.num) / double(sum.den), double(expected.num) / double(expected.den));
    const std::optional<Fraction> total = PlannedTotal(dishes);
    ASSERT_TRUE(total);
    EXPECT_EQ(double(total->num) / double(total->den), double(expected.num) / double(expected.den));
    // A total past what can be counted is said to be so, never a wrong sum.
    EXPECT_FALSE(PlannedTotal({{u"C"_s, {u"金 1g @999999999999999999999999"_s}, {1, 1}}}));
    // Each 9×10^18 fits a qint64, but together they pass its maximum of 9223372036854775807, so
    // the nameless second line's price must count toward the total.
    EXPECT_FALSE(PlannedTotal(
        {{u"C"_s, {u"金 1g @9000000000000000000"_s}, {1, 1}}, {u"D"_s, {u"@9000000000000000000"_s}, {1, 1}}}));
    // 7/2 comes out as the decimal 3.5, while thirds stay fractions: 4/3 splits into whole 1 and
    // rest 1/3 joined by と, and 1/3 has no whole part.
    EXPECT_EQ(FractionText({7, 2}), u"3.5"_s);
    EXPECT_EQ(FractionText({4, 3}), u"1と1/3"_s);
    EXPECT_EQ(FractionText({1, 3}), u"1/3"_s);
}
