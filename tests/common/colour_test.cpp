#include "common/colour.h"
#include "common/errors.h"
#include "common/numbers.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace Colours;

TEST(ColourTable, HoldsAllNamesOnceWithTheRoleRule)
{
    EXPECT_EQ(ColourNameCount(), 107);
    QSet<QString> names;
    for (int i = 0; i < ColourNameCount(); ++i)
        names.insert(ColourNameAt(i, nullptr).toLower());
    EXPECT_EQ(names.size(), 107);
    EXPECT_EQ(TextToColour("clForeground"), -1);
    EXPECT_EQ(TextToColour("clShadow"), -12);
    EXPECT_EQ(TextToColour("clNormalForeground"), -33);
    EXPECT_EQ(TextToColour("clActiveHighlightedText"), -110);
    EXPECT_EQ(TextToColour("clForm"), SystemColour(31));
    EXPECT_EQ(TextToColour("clInfoBk"), SystemColour(24));
    EXPECT_THROW(TextToColour("clBackgroundx"), ConversionError);
}

struct ReadCase {
    const char *why;
    const char *text;
    TColor value;
};

// ctest shows the row by its name.
void PrintTo(const ReadCase &row, std::ostream *os)
{
    *os << row.why;
}

class ColourRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ColourRead, AcceptsEveryForm)
{
    EXPECT_EQ(TextToColour(QString::fromUtf8(GetParam().text)), GetParam().value) << GetParam().why;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ColourRead,
    ::testing::Values(ReadCase{"name", "clWhite", clWhite}, ReadCase{"name_in_small_letters", "clwhite", clWhite},
                      ReadCase{"name_in_capitals", "CLWHITE", clWhite}, ReadCase{"hex_upper", "$00FFFFFF", clWhite},
                      ReadCase{"hex_lower", "$00ffffff", clWhite}, ReadCase{"decimal", "16777215", clWhite},
                      ReadCase{"negative_decimal", "-12", -12}, ReadCase{"system_colour_hex", "$80000005", clWindow},
                      ReadCase{"orange_hex", "$003C9CE3", RGB(227, 156, 60)}),
    [](const auto &info) { return std::string(info.param.why); });

TEST(ColourText, WritesNamesFirstThenEightHexDigits)
{
    EXPECT_EQ(ColourToText(clWhite), "clWhite");
    EXPECT_EQ(ColourToText(clWindow), "clWindow");
    EXPECT_EQ(ColourToText(clMoneyGreen), "clMoneyGreen");
    EXPECT_EQ(ColourToText(clInactiveCaption), "clInactiveCaption");
    EXPECT_EQ(ColourToText(RGB(227, 156, 60)), "$003C9CE3");
    EXPECT_EQ(ColourToText(RGB(217, 225, 234)), "$00EAE1D9");
    for (int i = 0; i < ColourNameCount(); ++i) {
        TColor v = 0;
        const QString name = ColourNameAt(i, &v);
        EXPECT_EQ(TextToColour(ColourToText(v)), v) << name.toStdString();
    }
}

TEST(ColourText, RejectsWhatIsNoColour)
{
    for (const char *bad : {"", "white", "$", "$GG", "12ab", " 12", "$1234567890"})
        EXPECT_THROW(TextToColour(QString::fromLatin1(bad)), ConversionError) << bad;
}

TEST(ColourResolve, PlainAndSystemColours)
{
    EXPECT_EQ(ResolveColour(RGB(227, 156, 60)), QColor(227, 156, 60));
    EXPECT_EQ(ResolveColour(clInactiveCaption), QColor(191, 205, 219));
    EXPECT_TRUE(ResolveColour(clWindow).isValid());
    EXPECT_TRUE(ResolveColour(-110).isValid());
}

struct NumberCase {
    const char *why;
    const char *text;
    bool ok;
    qint32 value;
};

// ctest shows the row by its name.
void PrintTo(const NumberCase &row, std::ostream *os)
{
    *os << row.why;
}

class NumberRead : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberRead, CutsTowardZero)
{
    qint32 v = 12345;
    const bool ok = ParseNumber(QString::fromLatin1(GetParam().text), &v);
    EXPECT_EQ(ok, GetParam().ok) << GetParam().why;
    if (ok) {
        EXPECT_EQ(v, GetParam().value) << GetParam().why;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NumberRead,
    ::testing::Values(NumberCase{"integer", "799", true, 799}, NumberCase{"fraction", "799.9", true, 799},
                      NumberCase{"negative_fraction", "-3.5", true, -3}, NumberCase{"exponent", "1e3", true, 1000},
                      NumberCase{"plus_sign", "+5", true, 5}, NumberCase{"word", "abc", false, 0},
                      NumberCase{"empty", "", false, 0}, NumberCase{"too_large", "1e20", false, 0}),
    [](const auto &info) { return std::string(info.param.why); });

TEST(BooleanRead, NumbersAndWords)
{
    bool v = false;
    for (const char *t : {"-1", "1", "true", "True", "TRUE", "2"}) {
        ASSERT_TRUE(ParseBoolean(QString::fromLatin1(t), &v)) << t;
        EXPECT_TRUE(v) << t;
    }
    for (const char *t : {"0", "false", "FALSE"}) {
        ASSERT_TRUE(ParseBoolean(QString::fromLatin1(t), &v)) << t;
        EXPECT_FALSE(v) << t;
    }
    EXPECT_FALSE(ParseBoolean("yes", &v));
    EXPECT_THROW(TextToBoolean(""), ConversionError);
    EXPECT_THROW(TextToInteger("1.5"), ConversionError);
    EXPECT_EQ(TextToInteger("$1F"), 31);
}
