#pragma once
// The recipe settings file "VeDividi.ini": read into the page, written from it.
#include "common/appstate.h"

#include <QString>

class RecipePage;

class RecipeSettings {
public:
    RecipeSettings(RecipePage &page, AppColours &colours) : m_page(page), m_colours(colours) {}

    // Reads the file at FILENAME into the page and the recipe values.
    // False when the file does not exist. Throws ConversionError naming the
    // file and the text for a value that cannot be read.
    bool OPENINIFILE(const QString &FILENAME);
    // Writes the 90 lines through the atomic replace.
    void SAVEINIFILE(const QString &FILENAME);
    // The lines SAVEINIFILE writes.
    QStringList iniLines() const;

    // The title, and the keyword into KEYWORD, of the file at FILENAME;
    // stops reading once both were seen. Touches nothing else.
    static QString GETTITLEONINIFILE(const QString &FILENAME, QString &KEYWORD);

private:
    RecipePage &m_page;
    AppColours &m_colours;
};
