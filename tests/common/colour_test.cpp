/*
 * Tests the conversions between text and TColor. TextToColour reads names in any case, $-prefixed
 * hex and decimal, and throws ConversionError on anything else. ColourToText writes a table name
 * when one exists and eight hex digits otherwise. ResolveColour turns system and negative role
 * colours into QColors taken from the application palette. The last tests cover ParseNumber,
 * ParseBoolean and TextToInteger.
 */
#include "common/colour.h"
#include "common/errors.h"
#include "common/numbers.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSet>
#include <gtest/gtest.h>

using namespace Colours;

TEST(ColourTable, HoldsAllNamesOnceWithTheRoleRule)
{
    EXPECT_EQ(ColourNameCount(), 107);
    QSet<QString> names;
    for (int i = 0; i < ColourNameCount(); ++i)
        names.insert(ColourNameAt(i, nullptr).toLower());
    // Matching the count after lowering the case shows that no two names differ only in case,
    // which the case-blind reading in ColourRead needs.
    EXPECT_EQ(names.size(), 107);
    EXPECT_EQ(TextToColour("clForeground"), -1);
    EXPECT_EQ(TextToColour("clShadow"), -12);
    EXPECT_EQ(TextToColour("clNormalForeground"), -33);
    EXPECT_EQ(TextToColour("clActiveHighlightedText"), -110);
    // Some names map to SystemColour indices rather than to negative role numbers.
    EXPECT_EQ(TextToColour("clForm"), SystemColour(31));
    EXPECT_EQ(TextToColour("clInfoBk"), SystemColour(24));
    // A name with extra trailing characters is rejected outright, not matched by its prefix.
    EXPECT_THROW(TextToColour("clBackgroundx"), ConversionError);
}

struct ReadCase {
    const char *why;
    const char *text;
    TColor value;
};

TEST(ColourRead, AcceptsEveryForm)
{
    // Hex text reads as $00BBGGRR: in $003C9CE3, E3 (227) is red, 9C (156) is green and 3C (60) is
    // blue.
    const ReadCase rows[] = {
        {"name", "clWhite", clWhite},
        {"name in small letters", "clwhite", clWhite},
        {"name in capitals", "CLWHITE", clWhite},
        {"hex upper", "$00FFFFFF", clWhite},
        {"hex lower", "$00ffffff", clWhite},
        {"decimal", "16777215", clWhite},
        {"negative decimal", "-12", -12},
        {"system colour hex", "$80000005", clWindow},
        {"orange hex", "$003C9CE3", RGB(227, 156, 60)},
    };
    for (const ReadCase &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(TextToColour(QString::fromUtf8(row.text)), row.value);
    }
}

TEST(ColourText, WritesNamesFirstThenEightHexDigits)
{
    EXPECT_EQ(ColourToText(clWhite), "clWhite");
    EXPECT_EQ(ColourToText(clWindow), "clWindow");
    EXPECT_EQ(ColourToText(clMoneyGreen), "clMoneyGreen");
    EXPECT_EQ(ColourToText(clInactiveCaption), "clInactiveCaption");
    EXPECT_EQ(ColourToText(RGB(227, 156, 60)), "$003C9CE3");
    // The bytes are written in reverse order: red 217 (D9), green 225 (E1) and blue 234 (EA) give
    // $00EAE1D9.
    EXPECT_EQ(ColourToText(RGB(217, 225, 234)), "$00EAE1D9");
    // Every table name must survive a round trip through text, including colours that ColourToText
    // writes as hex.
    for (int i = 0; i < ColourNameCount(); ++i) {
        TColor v = 0;
        const QString name = ColourNameAt(i, &v);
        EXPECT_EQ(TextToColour(ColourToText(v)), v) << name.toStdString();
    }
}

TEST(ColourText, RejectsWhatIsNoColour)
{
    // The rejected forms are: empty text, a word without the cl prefix, a lone $, non-hex digits,
    // digits mixed with letters without $, a leading space and too many hex digits.
    for (const char *bad : {"", "white", "$", "$GG", "12ab", " 12", "$1234567890"})
        EXPECT_THROW(TextToColour(QString::fromLatin1(bad)), ConversionError) << bad;
}

// System and role colours come from the application's palette. Every role
// here has a colour of its own, so a colour taken from the wrong role shows.
TEST(ColourResolve, SystemAndRoleColoursFollowThePalette)
{
    // The palette is global, so the test saves it here and restores it at the end for the tests
    // that follow.
    const QPalette saved = QGuiApplication::palette();
    QPalette p;
    const QPalette::ColorRole roles[] = {
        QPalette::WindowText, QPalette::Button, QPalette::Light,      QPalette::Midlight,       QPalette::Dark,
        QPalette::Mid,        QPalette::Text,   QPalette::BrightText, QPalette::ButtonText,     QPalette::Base,
        QPalette::Window,     QPalette::Shadow, QPalette::Highlight,  QPalette::HighlightedText};
    // Each role gets its own shade, 10 up to 140: red in the active and inactive groups and green
    // in the disabled group, so a wrong role or group yields a different QColor.
    int shade = 10;
    for (QPalette::ColorRole role : roles) {
        p.setColor(QPalette::Active, role, QColor(shade, 0, 0));
        p.setColor(QPalette::Inactive, role, QColor(shade, 0, 0));
        p.setColor(QPalette::Disabled, role, QColor(0, shade, 0));
        shade += 10;
    }
    QGuiApplication::setPalette(p);

    struct Row {
        const char *why;
        TColor colour;
        QColor expected;
    };
    // clWindow and clDefault both resolve to Base, not Window; clInactiveCaption is fixed and
    // ignores the palette.
    const Row rows[] = {
        {"plain colour", RGB(227, 156, 60), QColor(227, 156, 60)},
        {"fixed system colour", clInactiveCaption, QColor(191, 205, 219)},
        {"window: text areas' background", clWindow, p.color(QPalette::Base)},
        {"window text", clWindowText, p.color(QPalette::Text)},
        {"button face", clBtnFace, p.color(QPalette::Button)},
        {"default", clDefault, p.color(QPalette::Base)},
        {"none", clNone, QColor(Qt::transparent)},
        {"role: foreground", -1, p.color(QPalette::WindowText)},
        {"role: shadow", -12, p.color(QPalette::Shadow)},
        {"normal role: foreground", -33, p.color(QPalette::Active, QPalette::WindowText)},
        {"disabled role: text", -71, p.color(QPalette::Disabled, QPalette::Text)},
        {"active role: highlighted text", -110, p.color(QPalette::Active, QPalette::HighlightedText)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(ResolveColour(row.colour), row.expected);
    }
    QGuiApplication::setPalette(saved);
}

struct NumberCase {
    const char *why;
    const char *text;
    bool ok;
    qint32 value;
};

TEST(NumberRead, CutsTowardZero)
{
    const NumberCase rows[] = {
        {"integer", "799", true, 799},   {"fraction", "799.9", true, 799}, {"negative fraction", "-3.5", true, -3},
        {"exponent", "1e3", true, 1000}, {"plus sign", "+5", true, 5},     {"word", "abc", false, 0},
        {"empty", "", false, 0},         {"too large", "1e20", false, 0},
    };
    for (const NumberCase &row : rows) {
        SCOPED_TRACE(row.why);
        // v starts at 12345 and is compared only when the parse succeeds.
        qint32 v = 12345;
        const bool ok = ParseNumber(QString::fromLatin1(row.text), &v);
        EXPECT_EQ(ok, row.ok);
        if (ok) {
            EXPECT_EQ(v, row.value);
        }
    }
}

// Any nonzero number counts as true, including 2, and words are read in any case.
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
    // TextToInteger refuses a fraction that ParseNumber would cut, and it reads $ hex, so $1F
    // gives 31.
    EXPECT_THROW(TextToInteger("1.5"), ConversionError);
    EXPECT_EQ(TextToInteger("$1F"), 31);
}
