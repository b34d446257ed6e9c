/*
 * Draws a recipe's page onto a Canvas for export or printing. forPicture and forPrinter build a
 * PageMapping. mapX, mapY and mapRect add the margins to each page coordinate and then scale it.
 * DRAWRECIPEPAGE draws every part of the page through that one mapping. The PhotoOrder only
 * decides whether the photo comes before the title area or right after the dish name, so where
 * they overlap, whichever is drawn later covers the other.
 */
#include "pagerender.h"

#include "common/canvas.h"
#include "recipe/recipe.h"

#include <cstdlib>

PageMapping PageMapping::forPicture()
{
    return PageMapping{5, 5, 1.0, 1.0};
}

PageMapping PageMapping::forPrinter(int printableWidth, int printableHeight)
{
    PageMapping m{10, 10, 1.0, 1.0};
    // Each direction is scaled on its own. A printable width twice the page width plus its margins
    // gives MULTX 2.0, so page x 0 lands at (0 + 10) * 2.0 = 20.
    m.MULTX = double(printableWidth) / double(Recipe::PAGEWIDTH + 2 * m.MARGINX);
    m.MULTY = double(printableHeight) / double(Recipe::PAGEHEIGHT + 2 * m.MARGINY);
    return m;
}

TRect PageMapping::mapRect(TRect r) const
{
    STRETCHRECT(r, MARGINX, MARGINY, MULTX, MULTY);
    return r;
}

qint32 PageMapping::mapX(qint32 x) const
{
    // The cast cuts toward zero: with MULTX 1.5, x 1 gives (1 + 5) * 1.5 = 9, and x 2 gives 10.5,
    // which becomes 10.
    return static_cast<qint32>(static_cast<double>(x + MARGINX) * MULTX);
}

qint32 PageMapping::mapY(qint32 y) const
{
    return static_cast<qint32>(static_cast<double>(y + MARGINY) * MULTY);
}

qint32 PageMapping::fontHeight(qint32 height) const
{
    return ScaledFontHeight(height, MULTY);
}

qint32 PageMapping::linePitch(qint32 scaledHeight)
{
    // The pitch is taken as a positive distance even for a negative height, and the half is cut
    // off: a height of 13 or -13 gives 19.
    return std::abs(static_cast<qint32>(static_cast<double>(scaledHeight) * 1.5));
}

namespace {

// The font at the output's scale: its height as fontHeight() gives it.
void setScaledFont(Canvas &canvas, const FontSpec &font, const PageMapping &m)
{
    // The font is scaled by MULTY alone, the same factor fontHeight() uses, so the line pitch
    // matches the drawn text.
    canvas.setFont(ToQFont(font, m.MULTY), font.COLOR);
}

void drawPhoto(Canvas &canvas, const Recipe &recipe, const PageMapping &m)
{
    canvas.stretchDraw(m.mapRect(recipe.photoBox), recipe.photo());
}

} // namespace

void DRAWRECIPEPAGE(Canvas &canvas, const Recipe &recipe, const PageMapping &m, PhotoOrder order)
{
    if (order == PhotoOrder::First)
        drawPhoto(canvas, recipe, m);

    // Title area and dish name. The name stands 2 pixels in from the strip.
    const TRect title = recipe.SECTIONSET[0].BOX;
    // Section 0 is the title strip. The dish name is placed relative to its box, not to the page.
    canvas.fillRect(m.mapRect(title), recipe.SECTIONSET[0].COLOR);
    const TRect name = recipe.dishNameBox;
    setScaledFont(canvas, recipe.dishNameFont, m);
    // The name box's offsets are added to the strip's corner in page units before mapping, so
    // margins and scale are applied once.
    canvas.textOut(m.mapX(title.LEFT + 2 + name.LEFT), m.mapY(title.TOP + name.TOP), recipe.DISHNAME);

    if (order == PhotoOrder::AfterTitle)
        drawPhoto(canvas, recipe, m);

    // Headings come from SECTIONSET[1..4], but their text boxes come from textBoxes[0..3], which
    // is why the index is n - 1.
    for (int n = 1; n <= 4; ++n) {
        const MySectionBox &heading = recipe.SECTIONSET[static_cast<size_t>(n)];
        const TRect box = m.mapRect(heading.BOX);
        canvas.fillRect(box, heading.COLOR);
        setScaledFont(canvas, heading.FONT, m);
        canvas.textOut(box.LEFT, box.TOP, heading.CAP);

        const RecipeText &block = recipe.text(n);
        const TRect bounds = recipe.textBoxes[static_cast<size_t>(n - 1)];
        canvas.fillRect(m.mapRect(bounds), block.COLOR);
        setScaledFont(canvas, block.FONT, m);
        // The pitch is based on the scaled height, so lines keep their spacing at any printer
        // scale.
        const qint32 pitch = PageMapping::linePitch(m.fontHeight(block.FONT.HEIGHT));
        const qint32 x = m.mapX(bounds.LEFT);
        qint32 y = m.mapY(bounds.TOP);
        // A line separator (U+2028) breaks the line on the page as well.
        for (const QString &line : block.LINES) {
            // A line with no separator yields one part. An empty stored line still moves y down
            // one pitch, so blank lines keep their space.
            for (const QString &part : line.split(QChar::LineSeparator)) {
                canvas.textOut(x, y, part);
                y += pitch;
            }
        }
    }
}
