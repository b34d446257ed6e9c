// The page layout computed from a recipe: headings, photo box, text blocks
// and the title texts, for known inputs.
#include "recipe/heldrecipe.h"
#include "recipe/recipe.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Headings with captions in the default font, as a new recipe has them.
std::array<MySectionBox, 5> Headings(int top2, int top3, int top4)
{
    std::array<MySectionBox, 5> h;
    const char *caps[5] = {"名前", "特徴など", "作り方", "材料", "備考"};
    for (size_t n = 0; n < 5; ++n)
        h[n].CAP = QString::fromUtf8(caps[n]);
    h[2].BOX.TOP = top2;
    h[3].BOX.TOP = top3;
    h[4].BOX.TOP = top4;
    return h;
}

int LineOf(const MySectionBox &h)
{
    return RecipeLayout::lineHeight(h.FONT, h.CAP);
}

} // namespace

// Dividers as a recipe file may give them, and where the layout leaves them:
// each heading at least 60 below the one above it in its column, heading 3
// at least 5 below the photo, and a value far off the sheet held where the
// sums stay numbers.
TEST(RecipeLayoutHeadings, DividersKeepTheirGapsAndNothingPullsThemUp)
{
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Row {
        const char *why;
        int top2, top3, top4;
        // Expected TOPs; -1: the minimum the rule gives.
        int want2, want3, want4;
    };
    const Row rows[] = {
        {"all at their minimum", 0, 0, 0, -1, -1, -1},
        {"as stored when there is room", 300, 500, 800, 300, 500, 800},
        {"divider 4 follows the lower column", 300, 900, 0, 300, 900, -1},
        {"far below the sheet", kMax, kMax, kMax, 1 << 24, 1 << 24, -1},
        {"far above the sheet", kMin, kMin, kMin, -1, -1, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        std::array<MySectionBox, 5> h = Headings(row.top2, row.top3, row.top4);
        TRect photo = TRect::bounds(77, 88, 340, 200);
        FontSpec nameFont;
        nameFont.HEIGHT = -27;
        const TRect name =
            RecipeLayout::RESIZERECIPE({&h[0], &h[1], &h[2], &h[3], &h[4]}, photo, 340, nameFont, QStringLiteral("肉"));

        const int nameLine = RecipeLayout::lineHeight(nameFont, QStringLiteral("肉"));
        EXPECT_EQ(name, TRect::bounds(0, LineOf(h[0]), 748, nameLine));
        EXPECT_EQ(h[0].BOX, TRect::bounds(5, 0, 748, LineOf(h[0]) + nameLine));
        EXPECT_EQ(photo, TRect::bounds(5, h[0].BOX.BOTTOM + 5, 340, 200)) << "moved, its size kept";
        EXPECT_EQ(h[1].BOX, TRect::bounds(350, photo.TOP, 403, LineOf(h[1])));
        const int want2 = row.want2 < 0 ? h[1].BOX.BOTTOM + 60 : row.want2;
        EXPECT_EQ(h[2].BOX, TRect::bounds(350, want2, 403, LineOf(h[2])));
        const int want3 = row.want3 < 0 ? photo.BOTTOM + 5 : row.want3;
        EXPECT_EQ(h[3].BOX, TRect::bounds(5, want3, 340, LineOf(h[3])));
        const int want4 = row.want4 < 0 ? qMax(h[2].BOX.BOTTOM, h[3].BOX.BOTTOM) + 60 : row.want4;
        EXPECT_EQ(h[4].BOX, TRect::bounds(5, want4, 748, LineOf(h[4])));
    }
}

TEST(RecipeLayoutBlocks, EachBlockFillsTheRoomBelowItsHeading)
{
    std::array<MySectionBox, 5> h;
    h[1].BOX = {350, 55, 753, 77};
    h[2].BOX = {350, 250, 753, 272};
    h[3].BOX = {5, 400, 345, 422};
    h[4].BOX = {5, 700, 753, 722};
    EXPECT_EQ(RecipeLayout::textBlockBoxes({&h[0], &h[1], &h[2], &h[3], &h[4]}),
              (std::array<TRect, 4>{TRect{350, 79, 753, 248}, TRect{350, 274, 753, 698}, TRect{5, 424, 345, 698},
                                    TRect{5, 724, 753, 1072}}));

    // A heading below the sheet or above the one before leaves blocks of no height.
    h[4].BOX = {5, 1100, 753, 1122};
    h[2].BOX = {350, 30, 753, 52};
    const std::array<TRect, 4> squeezed = RecipeLayout::textBlockBoxes({&h[0], &h[1], &h[2], &h[3], &h[4]});
    EXPECT_EQ(squeezed[0], (TRect{350, 79, 753, 79}));
    EXPECT_EQ(squeezed[3], (TRect{5, 1124, 753, 1124}));
}

TEST(RecipeLayoutTitle, KeywordEntryLiesBetweenItsLabelAndTheIdCaption)
{
    MySectionBox h0;
    h0.CAP = QStringLiteral("名前");
    h0.BOX = TRect::bounds(5, 0, 748, 50);
    const QString id = Recipe::idCaption(QStringLiteral("20260101120000"), QStringLiteral("2026/01/01"));
    const RecipeLayout::TitleTexts t = RecipeLayout::titleTexts(h0, id);
    const int labelEnd = t.keywordLabelX + RecipeLayout::textWidth(h0.FONT, RecipeLayout::keywordLabel());
    EXPECT_GT(t.keywordLabelX, RecipeLayout::textWidth(h0.FONT, h0.CAP));
    EXPECT_GT(t.keywordBox.LEFT, labelEnd);
    EXPECT_LT(t.keywordBox.RIGHT, t.idCaptionX);
    EXPECT_EQ(t.idCaptionX + RecipeLayout::textWidth(h0.FONT, id), 748 - 5) << "the ID ends 5 from the right";
    EXPECT_EQ(t.keywordBox.height(), 20);

    // No room between them: an empty entry, never one of negative width.
    h0.CAP = QString(60, QChar(u'長'));
    const RecipeLayout::TitleTexts full = RecipeLayout::titleTexts(h0, id);
    EXPECT_EQ(full.keywordBox.width(), 0);
}

// A recipe brought in from elsewhere: dividers move only where a block would
// scroll, and never past the bounds of a drag.
TEST(RecipeLayoutFit, DividersMoveOnlyForTextThatWouldScroll)
{
    HeldRecipe held;
    Recipe &r = held.shown;
    r.SECTIONSET = Headings(180, 0, 640);
    r.IMAGESIZE = 340;
    r.photoBox = TRect::bounds(0, 0, 340, 340);
    held.DRAWRECIPE();
    const std::array<MySectionBox, 5> laidOut = r.SECTIONSET;

    // Short texts: nothing moves.
    for (int n = 1; n <= 4; ++n)
        r.text(n).LINES = {QStringLiteral("一行")};
    RecipeLayout::fitDividersToTexts(r);
    EXPECT_EQ(r.SECTIONSET, laidOut);

    // A long method pushes divider 4 down, no further than a drag may.
    r.text(2).LINES = QStringList(200, QStringLiteral("手順"));
    RecipeLayout::fitDividersToTexts(r);
    EXPECT_EQ(r.SECTIONSET[4].BOX.TOP, RecipeLayout::kHighestDivider4);
    EXPECT_EQ(r.SECTIONSET[4].BOX.height(), laidOut[4].BOX.height());

    // Laid out again, every block starts 2 below its heading.
    held.DRAWRECIPE();
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(r.textBoxes[size_t(n - 1)].TOP, r.SECTIONSET[size_t(n)].BOX.BOTTOM + 2) << n;
}
