#include "pageoutput.h"

#include "pagerender.h"

#include "common/atomicfile.h"
#include "common/canvas.h"
#include "common/errors.h"
#include "common/picture.h"
#include "recipe/recipeeditor.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

QImage PageOutput::pagePicture() const
{
    const PageMapping mapping = PageMapping::forPicture();
    const int width = Recipe::PAGEWIDTH + 2 * mapping.MARGINX;
    const int height = Recipe::PAGEHEIGHT + 2 * mapping.MARGINY;
    // Drawn in 32 bits, the raster engine's own format: text and fills on a
    // 24-bit picture go through a conversion of every span they touch. The
    // JPEG encoder takes this format as it is; the BMP writer makes 24 bits.
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white); // margins included
    Canvas canvas(&picture);
    DRAWRECIPEPAGE(canvas, m_editor.recipe(), mapping, PhotoOrder::AfterTitle);
    return picture;
}

void PageOutput::RECIPETOBITMAP(const QString &FILENAME)
{
    if (FILENAME.isEmpty())
        return;
    SaveBmp(pagePicture(), FILENAME);
}

void PageOutput::RECIPETOJPG(const QString &FILENAME)
{
    if (FILENAME.isEmpty())
        return;
    SaveJpeg(pagePicture(), FILENAME, 75);
}

void PageOutput::RECIPETOPDF(const QString &FILENAME)
{
    if (FILENAME.isEmpty())
        return;
    AtomicWriteWith(FILENAME, [this](QIODevice &device) {
        // A4 upright at 1200 dpi within 10-point margins, as a printer set
        // up for A4 draws it.
        QPdfWriter writer(&device);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Portrait);
        writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Point);
        const PageMapping mapping = PageMapping::forPrinter(writer.width(), writer.height());
        // The painter's end writes the document with the one page drawn.
        Canvas canvas(&writer);
        if (!canvas.painter().isActive())
            return false;
        DRAWRECIPEPAGE(canvas, m_editor.recipe(), mapping, PhotoOrder::First);
        return canvas.painter().end();
    });
}
