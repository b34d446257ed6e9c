#pragma once
// The shown recipe printed on one sheet. Printing goes through the print
// dialog and Qt's printer, which belong to the widget side; the page itself
// is drawn by the same routine as the picture and PDF files.
class Dialogs;
class QPrinter;
class RecipeEditor;
struct ShoppingSheet;

class PagePrinter {
public:
    PagePrinter(const RecipeEditor &editor, Dialogs &dialogs) : m_editor(editor), m_dialogs(dialogs) {}

    // Shows the print dialog and prints the page on one sheet of the chosen
    // printer; nothing when the dialog is cancelled.
    void PRINTRECIPE();
    // The same onto a printer set up by the caller (the dialog still decides).
    void PRINTRECIPE(QPrinter &PRINTER);

private:
    const RecipeEditor &m_editor;
    Dialogs &m_dialogs;
};

// The shopping list on one sheet: through the print dialog onto PRINTER,
// nothing when the dialog is cancelled; or in the print preview, whose own
// print button prints the same sheet. Throws FileError when printing
// cannot begin.
void PrintShoppingSheet(QPrinter &printer, const ShoppingSheet &sheet, Dialogs &dialogs);
void PreviewShoppingSheet(const ShoppingSheet &sheet, Dialogs &dialogs);
