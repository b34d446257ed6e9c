/*
 * Tests PTINRECT, which counts the left and top edges as inside and the right and bottom edges as
 * outside, and STRETCHRECT, which shifts by offsets, scales x and y separately and truncates
 * toward zero.
 */
#include "common/geometry.h"

#include <gtest/gtest.h>

struct HitCase {
    const char *why;
    TRect rect;
    TPoint point;
    bool inside;
};

TEST(PtInRect, HalfOpenEdges)
{
    // Rectangles list LEFT, TOP, RIGHT, BOTTOM, so {10, 20, 30, 40} holds x 10 to 29 and y 20 to
    // 39.
    const HitCase rows[] = {
        {"top left corner is inside", {10, 20, 30, 40}, {10, 20}, true},
        {"right edge is outside", {10, 20, 30, 40}, {30, 20}, false},
        {"bottom edge is outside", {10, 20, 30, 40}, {10, 40}, false},
        {"last pixel is inside", {10, 20, 30, 40}, {29, 39}, true},
        {"empty rectangle holds nothing", {10, 20, 10, 40}, {10, 20}, false},
        {"negative coordinates work", {-5, -5, 0, 0}, {-1, -5}, true},
    };
    for (const HitCase &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(PTINRECT(row.rect, row.point), row.inside);
    }
}

TEST(StretchRect, ShiftsThenScalesAndTruncates)
{
    TRect r{5, 200, 100, 300};
    STRETCHRECT(r, 10, 10, 1.5, 6600.0 / 1096.0);
    EXPECT_EQ(r.LEFT, 22); // 15 * 1.5 = 22.5, cut
    EXPECT_EQ(r.RIGHT, 165);
    EXPECT_EQ(r.TOP, 1264);    // 210 * 6.0218... = 1264.5
    EXPECT_EQ(r.BOTTOM, 1866); // 310 * 6.0218... = 1866.8
}

TEST(StretchRect, NegativeProductsTruncateTowardZero)
{
    TRect r{-20, -20, 0, 0};
    STRETCHRECT(r, 5, 5, 1.5, 1.5);
    EXPECT_EQ(r.LEFT, -22); // -15 * 1.5 = -22.5 -> -22, not -23
    // (0 + 5) * 1.5 = 7.5 is cut to 7.
    EXPECT_EQ(r.RIGHT, 7);
}
