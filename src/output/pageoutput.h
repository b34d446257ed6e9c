#pragma once
// The shown recipe as a picture file (BMP or JPEG, 768 x 1086) and as one
// printed sheet.
#include <QImage>
#include <QString>

class Dialogs;
class QPrinter;
class RecipeEditor;

class PageOutput {
public:
    PageOutput(RecipeEditor &editor, Dialogs &dialogs) : m_editor(editor), m_dialogs(dialogs) {}

    // Draw the page and write it to FILENAME as it stands (no extension is
    // added; an existing file is replaced in one step). An empty name does
    // nothing. Throw FileError or PictureError when the file cannot be written.
    void RECIPETOBITMAP(const QString &FILENAME);
    void RECIPETOJPG(const QString &FILENAME);

    // Shows the print dialog and prints the page on one sheet of the chosen
    // printer; nothing when the dialog is cancelled.
    void PRINTRECIPE();
    // The same onto a printer set up by the caller (the dialog still decides).
    void PRINTRECIPE(QPrinter &PRINTER);

    // The picture both files are written from: the page plus 5 pixels all round.
    QImage pagePicture() const;

private:
    RecipeEditor &m_editor;
    Dialogs &m_dialogs;
};
