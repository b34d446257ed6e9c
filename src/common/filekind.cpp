/*
 * Classifies a path by its lower-cased extension alone, without opening the file.
 */
#include "filekind.h"

FileKind FileKindOf(const QString &path)
{
    // The text after the last "." of the file's own name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Only '/' counts as a separator. With no dot, or a dot only in a folder name, the kind is
    // Other: "a.b/readme" is Other. A bare ".kch" name still counts as a recipe file.
    if (dot < 0 || dot < slash)
        return FileKind::Other;
    const QString ext = path.mid(dot + 1).toLower();
    if (ext == QLatin1String("kch"))
        return FileKind::RecipeFile;
    if (ext == QLatin1String("html") || ext == QLatin1String("htm"))
        return FileKind::WebPage;
    if (ext == QLatin1String("jpg"))
        return FileKind::Photo;
    if (ext == QLatin1String("mmf") || ext == QLatin1String("mm") || ext == QLatin1String("txt"))
        return FileKind::MealMaster;
    if (ext == QLatin1String("paprikarecipes"))
        return FileKind::PaprikaExport;
    if (ext == QLatin1String("paprikarecipe"))
        return FileKind::PaprikaRecipe;
    if (ext == QLatin1String("json"))
        return FileKind::SchemaJson;
    return FileKind::Other;
}

bool IsOtherProgramKind(FileKind kind)
{
    // The four kinds that are imported as new recipes from other recipe programs.
    return kind == FileKind::MealMaster || kind == FileKind::PaprikaExport || kind == FileKind::PaprikaRecipe ||
           kind == FileKind::SchemaJson;
}
