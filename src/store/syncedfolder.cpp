/*
 * Judges a data folder and its recipe folders only by file names, folder times and a settings
 * file's presence: whether a sync tool manages the folder, whether a recipe folder is still being
 * written, and which of its files are conflict copies. tidyDerivedConflicts also deletes the
 * index's conflict copies. No state is kept between calls.
 */
#include "syncedfolder.h"

#include "common/recipefiles.h"

#include <QDir>
#include <QFileInfo>

namespace SyncedFolder {

bool isSynced(const QString &data)
{
    const QDir dir(data);
    if (QFileInfo(dir.filePath(QStringLiteral(".stfolder"))).isDir() ||
        QFileInfo::exists(dir.filePath(QStringLiteral(".dropbox"))))
        return true;
    // Hidden and System are included so that a marker database with a dot name is still listed; an
    // empty list means no marker.
    return !dir.entryList({QStringLiteral(".sync_*.db"), QStringLiteral("._sync_*.db")},
                          QDir::Files | QDir::Hidden | QDir::System)
                .isEmpty();
}

bool isArriving(const QString &recipeFolder, const QDateTime &now)
{
    const QDir dir(recipeFolder);
    // Once the settings file is there the folder counts as arrived, whatever its age or its other
    // files.
    if (QFileInfo::exists(dir.filePath(RecipeFiles::Settings)))
        return false;
    const QFileInfo folder(recipeFolder);
    // secsTo is negative when the folder's time lies after NOW, and that also counts as still
    // arriving.
    if (folder.lastModified().secsTo(now) < ArrivingSeconds)
        return true;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    return std::any_of(names.begin(), names.end(), RecipeFiles::isSyncTemporary);
}

QStringList conflictCopies(const QString &recipeFolder)
{
    QStringList copies = QDir(recipeFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // A name counts as a conflict copy only when conflictOriginal recovers an original name from
    // it.
    copies.removeIf([](const QString &name) { return RecipeFiles::conflictOriginal(name).isEmpty(); });
    return copies;
}

int tidyDerivedConflicts(const QString &indexFile)
{
    const QFileInfo index(indexFile);
    const QString indexName = index.fileName();
    QDir dir = index.absoluteDir();
    int removed = 0;
    const QStringList names = dir.entryList({QStringLiteral("*conflict*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString original = RecipeFiles::conflictOriginal(name);
        if (original.isEmpty())
            continue;
        // Matched as the file system may fold the case of the name.
        if (original.compare(indexName, Qt::CaseInsensitive) != 0 &&
            !original.startsWith(indexName + QLatin1Char('.'), Qt::CaseInsensitive))
            continue;
        // A copy that cannot be removed is left in place and not counted.
        if (dir.remove(name))
            ++removed;
    }
    return removed;
}

} // namespace SyncedFolder
