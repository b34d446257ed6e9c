// The price total: "@" and a unit price in the ingredients, added up exactly.
#include "recipe/pricetotal.h"

#include <gtest/gtest.h>

// Each row runs its lines through TOTAL and compares decimal text, not a number, so sums past 32
// bits, past a double's exact range and past 64 bits can be checked digit for digit; for example
// "@99999999999999999999999" plus "@1" must carry into "100000000000000000000000". The rows also
// pin where a price stops: at a blank, a comma, a point or a surrogate pair.
TEST(IngredientPricesTotal, EachTableRowGivesItsTotal)
{
    struct Row {
        const char *why;
        QStringList lines;
        const char *total;
    };
    // One character made of two UTF-16 code units, used to check that a surrogate pair ends a
    // price and does not join the digits around it.
    const QString kanji = QString::fromUcs4(U"\U00020BB7"); // 𠮷, outside the basic plane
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
        {"full-width digits and at sign", {QStringLiteral("＠１２３４５６７８９０")}, "1234567890"},
        {"a surrogate pair ends the price like a blank", {QStringLiteral("@") + kanji + QStringLiteral("30")}, "0"},
        {"a surrogate pair between prices", {QStringLiteral("@30") + kanji + QStringLiteral("@5")}, "35"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        // The expected totals are ASCII, so reading them as UTF-8 gives the same digits as a
        // QString.
        EXPECT_EQ(IngredientPrices::TOTAL(r.lines), QString::fromUtf8(r.total));
    }
}

// WIDENUMTOSHORTNUM gives one output character per input code unit: ASCII and full-width digits
// and at signs become their ASCII forms, and every other unit, letters included, becomes a blank.
// For example "卵２個＠０９ab" turns into " 2 @09  ", the same length as the line.
TEST(IngredientPricesShortForm, OneAsciiCharacterPerCodeUnit)
{
    struct Row {
        const char *why;
        QString line;
        QString shortForm;
    };
    const QString kanji = QString::fromUcs4(U"\U00020BB7");
    // The last row expects exactly two blanks, which holds only if this character takes two code
    // units.
    ASSERT_EQ(kanji.size(), 2);
    const Row rows[] = {
        {"full-width digits and at sign", QStringLiteral("卵２個＠０９ab"), QStringLiteral(" 2 @09  ")},
        // U+FF0F "／" and U+FF1A "：" lie either side of the full-width digits.
        {"neighbours of the full-width range", QStringLiteral("／：＿"), QStringLiteral("   ")},
        {"a surrogate pair is two blanks", QStringLiteral("@") + kanji + QStringLiteral("5"), QStringLiteral("@  5")},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_EQ(IngredientPrices::WIDENUMTOSHORTNUM(r.line), r.shortForm);
    }
}
