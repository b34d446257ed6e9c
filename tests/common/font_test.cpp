// The pixel size a stored font height is drawn at.
#include "common/font.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

#include <limits>

namespace {

FontSpec Font(qint32 height, bool bold = false)
{
    FontSpec f;
    f.NAME = QStringLiteral("メイリオ");
    f.HEIGHT = height;
    f.BOLD = bold;
    return f;
}

int LineHeight(QFont f, int pixelSize)
{
    f.setPixelSize(pixelSize);
    return QFontMetrics(f).height();
}

} // namespace

TEST(Font, ThePrintoutScalesTheHeightAndItsLimitAlike)
{
    constexpr double kScale = 6600.0 / 1096.0; // a sheet of 6600 printer pixels
    struct Row {
        qint32 height;
        int pixels;
    };
    const Row rows[] = {
        {-15, 90}, // -90.3 cut toward zero
        {-27, 162},
        {-1000, 6021},  // the largest the page shows
        {-24000, 6021}, // drawn as that
        {std::numeric_limits<qint32>::min(), 6021},
        {0, 15}, // the default size, unscaled
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.height);
        EXPECT_EQ(ToQFont(Font(row.height), kScale).pixelSize(), row.pixels);
    }
}

TEST(Font, EveryStoredHeightGivesADrawablePixelSize)
{
    constexpr qint32 kMin = std::numeric_limits<qint32>::min();
    constexpr qint32 kMax = std::numeric_limits<qint32>::max();
    struct Row {
        const char *why;
        qint32 height;
        int pixels; // 0: a cell height, checked against the line it gives
    };
    const Row rows[] = {
        {"a character height", -15, 15},
        {"the smallest character height", -1, 1},
        {"zero, the default size", 0, 15},
        {"a character taller than anything drawn", -24000, kMaxFontPixels},
        {"the most negative height, which has no positive", kMin, kMaxFontPixels},
        {"a cell of one pixel", 1, 1},
        {"a small cell", 12, 0},
        {"the dish name's cell", 40, 0},
        {"a cell of a thousand pixels", 1000, 0},
        {"a cell taller than anything drawn", 24000, kMaxFontPixels},
        {"the largest cell", kMax, kMaxFontPixels},
    };
    for (bool bold : {false, true}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(testing::Message() << row.why << (bold ? ", bold" : ""));
            const QFont font = ToQFont(Font(row.height, bold));
            EXPECT_EQ(font.bold(), bold);
            const int px = font.pixelSize();
            if (row.pixels > 0) {
                EXPECT_EQ(px, row.pixels);
                continue;
            }
            // The largest character whose line fits the cell.
            EXPECT_LE(LineHeight(font, px), row.height);
            EXPECT_GT(LineHeight(font, px + 1), row.height);
        }
    }
}
