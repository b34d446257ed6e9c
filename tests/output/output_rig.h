/*
 * Sets up a recipe in a HeldRecipe, with no widgets, so that its title area, photo, four headings
 * and four text blocks each fill a fixed box in a colour of its own. OutputTest's constructor
 * builds output on held and then fills the shown Recipe through recipe; elements() lists the boxes
 * and fills for tests that loop over them. The free probes read a drawn QImage: isInk picks out
 * dark pixels, inkBandStarts and gaps measure line spacing, inkHeight gives the height of ink, and
 * distance gives how far two colours differ.
 */
#pragma once
// A recipe with every element at a known place in a colour of its own, held
// without widgets, and probes for the pictures drawn from it.
#include "common/canvas.h"
#include "common/picture.h"
#include "output/pageoutput.h"
#include "output/pagerender.h"
#include "recipe/heldrecipe.h"
#include "support/tempfolder.h"

#include <gtest/gtest.h>

#include <vector>

// Each fill can be told apart from its neighbours and from the white margin.
struct Element {
    const char *name;
    TRect box;
    TColor fill;
};

inline const TRect kTitle{5, 0, 753, 50};
inline const TRect kPhoto{5, 55, 345, 395};
// Each heading sits just above its block: heading 1 ends at 77 and block 1 starts at 79, and
// heading 2 starts at 250, just below block 1's end at 248.
inline const TRect kHeadings[4] = {{350, 55, 753, 77}, {350, 250, 753, 272}, {5, 400, 345, 422}, {5, 700, 753, 722}};
inline const TRect kBlocks[4] = {{350, 79, 753, 248}, {350, 274, 753, 698}, {5, 424, 345, 698}, {5, 724, 753, 1072}};
inline const TColor kTitleFill = Colours::RGB(200, 60, 60);
inline const QColor kPhotoColour(40, 160, 40);
inline const TColor kHeadingFills[4] = {Colours::RGB(230, 200, 120), Colours::RGB(120, 200, 230),
                                        Colours::RGB(200, 120, 230), Colours::RGB(150, 150, 150)};
inline const TColor kBlockFills[4] = {Colours::RGB(255, 250, 200), Colours::RGB(200, 250, 255),
                                      Colours::RGB(250, 210, 255), Colours::RGB(225, 235, 225)};
// Lines of solid squares give plenty of dark pixels for the ink probes.
inline const QString kSquares = QStringLiteral("■■■■");

class OutputTest : public ::testing::Test {
protected:
    // held is declared before output, so it exists when output is built from it; the body then
    // fills its shown recipe through recipe.
    OutputTest() : output(held)
    {
        recipe.SECTIONSET[0].BOX = kTitle;
        recipe.SECTIONSET[0].COLOR = kTitleFill;
        recipe.dishNameBox = TRect::bounds(0, 22, 748, 28);
        recipe.dishNameFont.HEIGHT = -20;
        recipe.dishNameFont.COLOR = Colours::clWhite;
        recipe.DISHNAME = QStringLiteral("肉じゃが");
        recipe.photoBox = kPhoto;
        QImage photo = NewPicture(200, 150); // stretched to its box
        photo.fill(kPhotoColour);
        recipe.PHOTO = photo;
        const char *caps[4] = {"特徴など", "作り方", "材料", "備考"};
        for (int n = 1; n <= 4; ++n) {
            // Index 0 of SECTIONSET is the title area, so headings take 1 to 4, while textBoxes is
            // indexed from 0.
            MySectionBox &s = recipe.SECTIONSET[size_t(n)];
            s.BOX = kHeadings[n - 1];
            s.COLOR = kHeadingFills[n - 1];
            s.CAP = QString::fromUtf8(caps[n - 1]);
            s.FONT = FontSpec();
            recipe.textBoxes[size_t(n - 1)] = kBlocks[n - 1];
            RecipeText &t = recipe.text(n);
            t.COLOR = kBlockFills[n - 1];
            t.FONT = FontSpec();
            t.LINES = {QStringLiteral("一行目"), QStringLiteral("二行目")};
        }
        // Block 4 gets no lines, leaving only its fill.
        recipe.text(4).LINES = {};
    }

    std::vector<Element> elements() const
    {
        std::vector<Element> out{{"title area", kTitle, kTitleFill}};
        const char *headings[4] = {"heading 1", "heading 2", "heading 3", "heading 4"};
        const char *blocks[4] = {"block 1", "block 2", "block 3", "block 4"};
        for (int n = 0; n < 4; ++n) {
            out.push_back({headings[n], kHeadings[n], kHeadingFills[n]});
            out.push_back({blocks[n], kBlocks[n], kBlockFills[n]});
        }
        return out;
    }

    // The recipe as the page would hand it over; no widget involved.
    HeldRecipe held;
    Recipe &recipe = held.shown;
    PageOutput output;
    TempFolder tmp;
};

inline bool isInk(const QColor &c)
{
    // Only pixels dark in all three channels count. Every fill here has a channel of 110 or more,
    // such as 150 in heading 4's grey or 160 in the photo's green, so fills never read as ink.
    return c.red() < 110 && c.green() < 110 && c.blue() < 110;
}

// The rows, from `top` down, where ink starts again after a row without any,
// looking across columns [left, right).
inline std::vector<int> inkBandStarts(const QImage &img, int left, int right, int top, int bottom)
{
    std::vector<int> starts;
    bool previous = false;
    for (int y = top; y < bottom; ++y) {
        bool ink = false;
        for (int x = left; x < right && !ink; ++x)
            ink = isInk(img.pixelColor(x, y));
        // A band start is a row with ink after one without: ink on rows 10 to 14 and on row 32
        // gives {10, 32}. An inked top row counts, since previous begins false.
        if (ink && !previous)
            starts.push_back(y);
        previous = ink;
    }
    return starts;
}

inline std::vector<int> gaps(const std::vector<int> &starts)
{
    std::vector<int> out;
    // Starts {10, 32, 54} give {22, 22}; fewer than two starts give none.
    for (size_t i = 1; i < starts.size(); ++i)
        out.push_back(starts[i] - starts[i - 1]);
    return out;
}

inline int inkHeight(const QImage &img, int left, int right, int top, int bottom)
{
    int first = -1, last = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (isInk(img.pixelColor(x, y))) {
                if (first < 0)
                    first = y;
                last = y;
                // One inked pixel marks the row, so the rest of it is skipped; a first row of 12
                // and a last of 25 give a height of 14, and no ink gives 0.
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

inline QColor colourOf(TColor c)
{
    return ResolveColour(c);
}

// Sum of the channel differences.
inline int distance(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
}
