#pragma once
// Other recipe programs' files opened for an import, by the window and by
// kitchora-tool alike: a MealMaster file, a Paprika export or recipe, a
// schema.org recipe.json (its photo full.jpg beside it), a folder of such
// recipe folders as Nextcloud Cookbook keeps them, and a ZIP of recipes
// (such folders, Mealie's export of a folder per recipe, Tandoor's export of
// a ZIP per recipe). Opening reads only what says which recipes there are;
// each recipe is read when it is saved, so a file of thousands is never
// held in memory whole, and one that cannot be read is named and skipped.
#include "webimport/paprika.h"
#include "webimport/webrecipe.h"

#include "common/appstate.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Desktop;

namespace OtherProgramLimit {
constexpr qsizetype Recipes = 100000;         // recipes in one import
constexpr qint64 Json = qint64(16) << 20;     // one recipe's JSON
constexpr qint64 InnerZip = qint64(64) << 20; // one recipe's ZIP inside an export
constexpr qint64 Photo = qint64(40) << 20;    // one photo file
constexpr qsizetype ZipEntries = 200000;      // entries of an export
} // namespace OtherProgramLimit

// The recipe of a recipe program's JSON: a schema.org Recipe (Nextcloud
// Cookbook's recipe.json, a page's JSON-LD), Mealie's recipe or Tandoor's.
// This program's own export gives its four texts back as they were. Throws
// FileError for JSON that holds no recipe or is larger than
// OtherProgramLimit::Json.
WebRecipe ReadRecipeJson(const QByteArray &json);

// One recipe of another program's file, read when it is saved.
struct OtherRecipe {
    QString source; // the file, and the entry or folder inside it, for messages
    // Throws FileError or ArchiveError when the recipe cannot be read.
    std::function<PaprikaRecipe()> read;
};

struct OtherRecipes {
    std::vector<OtherRecipe> recipes;
    QStringList skipped; // the recipes found unreadable while opening, each named with why
};

// Whether PATH is another program's file (or a folder of recipe folders)
// that OpenOtherProgramFile takes. A ".txt" file is one when its text holds
// MealMaster recipes; a ".zip" file when it holds recipes of another program
// and is no backup of this one.
bool IsOtherProgramFile(const QString &path);

// Appends the recipes of PATH to INTO. Throws FileError or ArchiveError when
// the file is missing, cannot be read as what its name says, or holds no
// recipe, and when the import would pass OtherProgramLimit::Recipes.
void OpenOtherProgramFile(const QString &path, OtherRecipes &into);

// A recipe read as a new recipe of the chosen theme (BASE): the dish name,
// keyword, four texts and photo. Throws FileError or ArchiveError when it
// has no dish name or would not read back once stored. A photo that cannot
// be decoded leaves it without one, said in WARNINGS.
Recipe OtherRecipeAsNew(const PaprikaRecipe &read, const QString &source, const Recipe &base, QStringList &warnings);

// What an import of other programs' recipes did.
struct OtherImportDone {
    QStringList imported; // the new recipes' IDs, in order
    QStringList warnings; // the recipes skipped and why, photos left out
    bool cancelled = false;
};

// Called before each recipe is saved with how many were saved of how many;
// false stops the import there.
using OtherImportProgress = std::function<bool(qsizetype done, qsizetype total)>;

// Saves every recipe of RECIPES as a new recipe in the data folder of
// FOLDERS, in the theme THEME, the new lines going into the index in one
// write at the end. Safe on a worker thread: it uses no widget and asks
// nobody. A recipe that cannot be read is skipped and named. Stopped by
// PROGRESS, the recipes saved so far stay. A save that fails part-way
// removes what it left of its recipe and throws, the recipes saved before
// it staying; an index that cannot take the new lines throws with none of
// them kept.
OtherImportDone ImportOtherRecipes(const OtherRecipes &recipes, const AppFolders &folders, qint32 theme,
                                   Desktop &desktop, const OtherImportProgress &progress = {});
