#pragma once
// The names of the files a recipe folder holds, and the rule that keeps the
// photo's name inside its folder. Every reader and writer of a recipe folder
// takes them from here.
#include <QLatin1StringView>
#include <QString>

namespace RecipeFiles {

inline constexpr QLatin1StringView Settings{"VeDividi.ini"};
inline constexpr QLatin1StringView Thumbnail{"Thumbnail.bmp"};
inline constexpr QLatin1StringView DefaultPhoto{"image.jpg"};

// The memo file of text block n (1..4): "Memo1.txt" .. "Memo4.txt".
inline QString memo(int n)
{
    return QStringLiteral("Memo%1.txt").arg(n);
}

// The folder of the data folder that holds the meal plan, a week per file;
// it is no recipe.
inline constexpr QLatin1StringView PlanFolder{"Kondate"};

// True for a folder of the data folder that the notebook keeps beside its
// recipes: never listed, checked, backed up or restored as a recipe.
inline bool isNotebookFolder(const QString &name)
{
    return name == PlanFolder;
}

// True for a folder that a file-sync tool keeps in the folder it syncs:
// Syncthing's marker ".stfolder" and its old versions ".stversions",
// Resilio's ".sync", Dropbox's ".dropbox.cache". No recipe.
inline bool isSyncToolFolder(const QString &name)
{
    return name == QLatin1String(".stfolder") || name == QLatin1String(".stversions") ||
           name == QLatin1String(".sync") || name == QLatin1String(".dropbox.cache");
}

// True for a folder of the data folder that holds a recipe as far as its
// name tells: neither the notebook's own folder nor a sync tool's.
inline bool isRecipeFolderName(const QString &name)
{
    return !isNotebookFolder(name) && !isSyncToolFolder(name);
}

// True for a file a sync tool writes while a file arrives, before it takes
// its real name: Syncthing's ".syncthing.NAME.tmp" and "~syncthing~NAME.tmp",
// Nextcloud's ".NAME.~1a2b", an office lock ".~lock.NAME#". Never a recipe's
// file of that name.
bool isSyncTemporary(const QString &name);

// The name of the file a sync tool's conflict copy stands beside, or empty
// when `name` is no conflict copy:
//   Syncthing  "Memo2.sync-conflict-20261214-123456-ABCDEFG.txt"
//   Nextcloud  "Memo2 (conflicted copy 2026-12-14 123456).txt"
//   Dropbox    "Memo2 (Hanako's conflicted copy 2026-12-14).txt"
// all give "Memo2.txt".
QString conflictOriginal(const QString &name);

// True for a plain name of an entry inside a folder: not empty, no path
// separator, not "." or "..", no control character.
inline bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32)
            return false;
    return true;
}

// The photo's file name as a path may use it: `name` when it is a plain file
// name that is not one of the recipe's own files, else "image.jpg". The
// recipe's own files are never the photo: the thumbnail written after it
// would replace it, and a leftover photo of that name would be deleted.
inline QString photoFileName(const QString &name)
{
    if (!isPlainName(name))
        return DefaultPhoto;
    if (name.compare(Settings, Qt::CaseInsensitive) == 0 || name.compare(Thumbnail, Qt::CaseInsensitive) == 0)
        return DefaultPhoto;
    for (int n = 1; n <= 4; ++n)
        if (name.compare(memo(n), Qt::CaseInsensitive) == 0)
            return DefaultPhoto;
    return name;
}

} // namespace RecipeFiles
