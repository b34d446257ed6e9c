#include "common/geometry.h"

#include <gtest/gtest.h>

struct HitCase {
    const char *why;
    TRect rect;
    TPoint point;
    bool inside;
};

// ctest shows the row by its name.
void PrintTo(const HitCase &row, std::ostream *os)
{
    *os << row.why;
}

class PtInRect : public ::testing::TestWithParam<HitCase> {};

TEST_P(PtInRect, HalfOpenEdges)
{
    const HitCase &c = GetParam();
    EXPECT_EQ(PTINRECT(c.rect, c.point), c.inside) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Rows, PtInRect,
                         ::testing::Values(HitCase{"top_left_corner_is_inside", {10, 20, 30, 40}, {10, 20}, true},
                                           HitCase{"right_edge_is_outside", {10, 20, 30, 40}, {30, 20}, false},
                                           HitCase{"bottom_edge_is_outside", {10, 20, 30, 40}, {10, 40}, false},
                                           HitCase{"last_pixel_is_inside", {10, 20, 30, 40}, {29, 39}, true},
                                           HitCase{"empty_rectangle_holds_nothing", {10, 20, 10, 40}, {10, 20}, false},
                                           HitCase{"negative_coordinates_work", {-5, -5, 0, 0}, {-1, -5}, true}),
                         [](const auto &info) { return std::string(info.param.why); });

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
    EXPECT_EQ(r.RIGHT, 7);
}
