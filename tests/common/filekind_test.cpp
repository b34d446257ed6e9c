/*
 * Tests FileKindOf across every kind it knows. .kch is a recipe file, .html and .htm are web
 * pages, and .jpg is a photo. .mmf, .mm and .txt count as MealMaster, and there are two Paprika
 * kinds and a .json schema kind. A .zip file and any other extension fall to Other.
 */
#include "common/filekind.h"

#include <gtest/gtest.h>

// One rule for the window and kitchora-tool: the extension of the file's own
// name, whatever its case.
TEST(FileKind, ByTheExtensionWhateverItsCase)
{
    struct Row {
        const char *why;
        QString path;
        FileKind kind;
    };
    // The edge rows pin the rule: "kch" with no dot is Other, a dot in a folder's name alone is
    // ignored, ".kch" by itself still counts as a recipe file, and only the last of two extensions
    // decides.
    const Row rows[] = {
        {"a recipe file", QStringLiteral("/home/u/カレー.kch"), FileKind::RecipeFile},
        {"a recipe file named in capitals", QStringLiteral("/home/u/CURRY.KCH"), FileKind::RecipeFile},
        {"mixed case", QStringLiteral("curry.Kch"), FileKind::RecipeFile},
        {"a saved web page", QStringLiteral("/home/u/page.html"), FileKind::WebPage},
        {"a saved web page in capitals, short form", QStringLiteral("/home/u/PAGE.HTM"), FileKind::WebPage},
        {"a photo in capitals", QStringLiteral("/home/u/IMG_0001.JPG"), FileKind::Photo},
        {"a backup is told by its content, not its name", QStringLiteral("/home/u/notebook.zip"), FileKind::Other},
        {"another kind", QStringLiteral("/home/u/notes.doc"), FileKind::Other},
        {"only the last extension counts", QStringLiteral("/home/u/curry.kch.doc"), FileKind::Other},
        {"a MealMaster file", QStringLiteral("/home/u/box.MMF"), FileKind::MealMaster},
        {"a MealMaster file, short form", QStringLiteral("box.mm"), FileKind::MealMaster},
        {"a text file may hold MealMaster recipes", QStringLiteral("box.txt"), FileKind::MealMaster},
        {"a Paprika export", QStringLiteral("my.PaprikaRecipes"), FileKind::PaprikaExport},
        {"one Paprika recipe", QStringLiteral("curry.paprikarecipe"), FileKind::PaprikaRecipe},
        {"a schema.org recipe", QStringLiteral("/cook/curry/recipe.JSON"), FileKind::SchemaJson},
        {"no extension, named like one", QStringLiteral("/home/u/kch"), FileKind::Other},
        {"a dot in a folder's name only", QStringLiteral("/home/u/recipes.kch/curry"), FileKind::Other},
        {"the extension alone", QStringLiteral(".kch"), FileKind::RecipeFile},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(FileKindOf(row.path), row.kind);
    }
}
