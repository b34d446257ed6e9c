#pragma once
// Recipes in MealMaster text, the plain-text format that recipe archives
// have been kept and exchanged in for decades. A file holds one recipe or
// many, each between a header line ("MMMMM----- ..." or "---------- ...")
// and an end line ("MMMMM" or "-----"). Everything here is pure: the file's
// bytes in, the recipes' texts out, in the web import's shape, so they land
// on the page as a web page's recipe does.
#include "webimport/webrecipe.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace MealMasterLimit {
constexpr qint64 File = qint64(64) << 20; // one file
constexpr int Recipes = 100000;           // recipes in one file
} // namespace MealMasterLimit

// What a file gave: its recipes in file order, and one line for each recipe
// that could not be read, naming it and saying why.
struct MealMasterRead {
    QList<WebRecipe> recipes;
    QStringList skipped;
};

// The recipes of a MealMaster file. Throws FileError when the file is too
// large or holds no recipe at all.
MealMasterRead ReadMealMaster(const QByteArray &bytes);

// Whether `bytes` (the start of a file is enough) hold a MealMaster recipe:
// how a ".txt" file is told from any other text.
bool LooksLikeMealMaster(const QByteArray &bytes);

// Whether UNIT is one of the format's units ("tb", "c", "lb", "g", ...), the
// two-letter column of an ingredient line.
bool IsMealMasterUnit(const QString &unit);

// A MealMaster file's text: UTF-8 when the bytes are valid UTF-8, else
// code page 437 (the DOS program's own) or Latin-1, whichever the accented
// letters of the file say.
QString MealMasterText(const QByteArray &bytes);
