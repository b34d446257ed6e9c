/*
 * Prints the recipe page or the shopping list on one sheet each. Every path asks the print dialog
 * first and does nothing on cancel. It then paints on the printer and throws FileError when
 * painting cannot begin. The recipe goes through Canvas and DRAWRECIPEPAGE with a mapping from the
 * printer's page size; the shopping list fills the printer's whole rectangle, both when printed
 * and in the preview.
 */
#include "pageprinter.h"

#include "common/canvas.h"
#include "common/dialogs.h"
#include "common/errors.h"
#include "output/pagerender.h"
#include "output/shoppingsheet.h"
#include "recipe/recipeeditor.h"

#include <QPainter>
#include <QPrinter>

void PagePrinter::PRINTRECIPE()
{
    QPrinter printer(QPrinter::HighResolution);
    PRINTRECIPE(printer);
}

void PagePrinter::PRINTRECIPE(QPrinter &PRINTER)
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

namespace {

void PaintShoppingSheet(QPrinter &printer, const ShoppingSheet &sheet)
{
    // The painter ends the document when it goes out of scope at the end of this function.
    QPainter painter(&printer);
    if (!painter.isActive())
        throw FileError(QStringLiteral("印刷を開始できません: %1").arg(printer.printerName()));
    DrawShoppingSheet(painter, QRect(0, 0, printer.width(), printer.height()), sheet);
}

} // namespace

void PrintShoppingSheet(QPrinter &printer, const ShoppingSheet &sheet, Dialogs &dialogs)
{
    if (dialogs.print(printer))
        PaintShoppingSheet(printer, sheet);
}

void PreviewShoppingSheet(const ShoppingSheet &sheet, Dialogs &dialogs)
{
    QPrinter printer(QPrinter::HighResolution);
    // The preview calls the lambda each time it needs the pages, with the sheet taken by
    // reference.
    dialogs.printPreview(printer, [&sheet](QPrinter &target) { PaintShoppingSheet(target, sheet); });
}
