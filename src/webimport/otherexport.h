#pragma once
// Stored recipes written for other recipe programs: a folder per recipe
// with a schema.org recipe.json and its photo full.jpg (the layout
// Nextcloud Cookbook keeps, and Mealie and Tandoor import), or one
// MealMaster text file. The recipes are read from their folders as the
// list reads them (the settings file and the four text files), one at a
// time, so a notebook of any size is written in bounded memory.
#include "common/appstate.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

// What a stored recipe gives another program.
struct StoredForExport {
    QString id;
    QString name, keyword;
    std::array<QStringList, 4> texts; // 特徴, 作り方, 材料, 備考
    QString created, modified;        // as the recipe stores them ("2026/12/13 13:30:45")
    QString photoFile;                // the photo's path, empty for none
};

// Reads the recipe in FOLDER (the ID is its name). Throws FileError or
// ConversionError when its settings file cannot be read.
StoredForExport ReadForExport(const QString &folder);

// The schema.org Recipe of a recipe: name, keywords and category, the
// description, the ingredient lines, the steps as HowToStep items without
// their numbers, recipeYield when 備考 has a "分量: " line, the dates, and
// image "full.jpg" when there is a photo. The four texts also go in
// unchanged under "kitchoraTexts", so that they come back as they were.
QJsonObject SchemaRecipeOf(const StoredForExport &recipe);

// One recipe in MealMaster text, header to end line: the dish name as its
// title, the keyword as its category, the yield, the ingredient lines and
// the steps as the directions, with 特徴 and 備考 after them.
QString MealMasterRecipeOf(const StoredForExport &recipe);

struct ExportDone {
    int written = 0;
    QStringList skipped; // the recipes left out, each with why
    bool cancelled = false;
};

// Told before each recipe with how many were written of how many; false
// stops the export there.
using ExportProgress = std::function<bool(qsizetype done, qsizetype total)>;

// The recipes IDS of the data folder of FOLDERS as a folder each inside
// DEST (made when missing), named for the dish name; a name already taken
// gets " (2)", " (3)" and so on. A recipe that cannot be read is skipped and
// named. Throws FileError when DEST or a file in it cannot be written.
ExportDone ExportSchemaFolders(const AppFolders &folders, const QStringList &ids, const QString &dest,
                               const ExportProgress &progress = {});

// The recipes IDS in one MealMaster file FILE (UTF-8), replacing it in one
// step; a cancelled export writes nothing. Throws FileError when it cannot
// be written.
ExportDone ExportMealMasterFile(const AppFolders &folders, const QStringList &ids, const QString &file,
                                const ExportProgress &progress = {});

// The recipe folders of the data folder, in name order.
QStringList StoredRecipeIds(const AppFolders &folders);
