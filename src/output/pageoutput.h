#pragma once
// The shown recipe as a picture file (BMP or JPEG, 768 x 1086) and as a
// one-page PDF file (A4), drawn as the printed sheet is.
#include <QImage>
#include <QString>

class RecipeEditor;

class PageOutput {
public:
    explicit PageOutput(const RecipeEditor &editor) : m_editor(editor) {}

    // Draw the page and write it to FILENAME as it stands (no extension is
    // added; an existing file is replaced in one step). An empty name does
    // nothing. Throw FileError or PictureError when the file cannot be written.
    void RECIPETOBITMAP(const QString &FILENAME);
    void RECIPETOJPG(const QString &FILENAME);

    // The page as the printer draws it, on one A4 sheet of a PDF file at
    // FILENAME (replaced in one step). Throws FileError when it cannot be
    // written.
    void RECIPETOPDF(const QString &FILENAME);

    // The picture both files are written from: the page plus 5 pixels all
    // round, in QImage::Format_RGB32.
    QImage pagePicture() const;

private:
    const RecipeEditor &m_editor;
};
