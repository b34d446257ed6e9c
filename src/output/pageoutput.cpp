#include "pageoutput.h"

#include "pagerender.h"

#include "common/canvas.h"
#include "common/dialogs.h"
#include "common/errors.h"
#include "common/picture.h"
#include "recipe/recipeeditor.h"

#include <QPrinter>

QImage PageOutput::pagePicture() const
{
    const PageMapping mapping = PageMapping::forPicture();
    const int width = Recipe::PAGEWIDTH + 2 * mapping.MARGINX;
    const int height = Recipe::PAGEHEIGHT + 2 * mapping.MARGINY;
    QImage picture = NewPicture(width, height); // white, margins included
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

void PageOutput::PRINTRECIPE()
{
    QPrinter printer(QPrinter::HighResolution);
    PRINTRECIPE(printer);
}

void PageOutput::PRINTRECIPE(QPrinter &PRINTER)
{
    if (!m_dialogs.print(PRINTER))
        return;
    // Painting on the printer begins the document; the painter's end closes
    // it with the one page drawn.
    Canvas canvas(&PRINTER);
    if (!canvas.painter().isActive())
        throw FileError(QStringLiteral("印刷を開始できません: %1").arg(PRINTER.printerName()));
    const PageMapping mapping = PageMapping::forPrinter(PRINTER.width(), PRINTER.height());
    DRAWRECIPEPAGE(canvas, m_editor.recipe(), mapping, PhotoOrder::First);
}
