#pragma once
// What a file handed to the program is taken for, by the extension of its
// name, whatever its case: the window's start argument, drop and open
// command, and kitchora-tool, all by this one rule.
#include <QString>

enum class FileKind {
    RecipeFile, // ".kch", one recipe
    WebPage,    // ".html", ".htm", a saved web page
    Photo,      // ".jpg"
    // Other recipe programs' files, imported as new recipes:
    MealMaster,    // ".mmf", ".mm", ".txt": MealMaster text (a ".txt" file is one when its text says so)
    PaprikaExport, // ".paprikarecipes", a Paprika export of many recipes
    PaprikaRecipe, // ".paprikarecipe", one Paprika recipe
    SchemaJson,    // ".json", a schema.org recipe as recipe programs store it
    Other,         // anything else; a backup, and a ZIP of other programs' recipes, are told by their content
};

FileKind FileKindOf(const QString &path);

// Whether the kind is one of the other recipe programs' files.
bool IsOtherProgramKind(FileKind kind);
