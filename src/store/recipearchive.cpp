/*
 * Writes a recipe folder as a ZIP archive, and unpacks one into a scratch folder so that it opens
 * as a new recipe. Export lists the folder's files and reads each one with a per-entry size limit.
 * It streams them through ZipWriter inside one atomic write, stopping at the entry count and total
 * size an import refuses. Import checks every entry's name and size in a first pass over the
 * archive and only then extracts. ImportRecipeArchive empties the scratch folder first, then opens
 * the result through RecipeStore and hands it to the editor as unsaved.
 */
#include "recipearchive.h"

#include "recipestore.h"
#include "zipformat.h"

#include "common/appfolder.h"
#include "common/atomicfile.h"
#include "common/desktop.h"
#include "common/errors.h"
#include "common/picture.h"
#include "common/textfile.h"
#include "recipe/recipeeditor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

using namespace RecipeZip;

namespace {
constexpr qsizetype kMaxEntries = RecipeZip::MaxEntries;
constexpr qint64 kMaxTotalBytes = RecipeZip::MaxTotalBytes;
} // namespace

void RecipeArchive::SAVERECIPEZIPFILE(const QString &RECIPEDIR, const QString &OUTFILENAME)
{
    // The path is DATA_FOLDER followed directly by RECIPEDIR, with nothing added between them.
    const QString source = m_folders.DATA_FOLDER + RECIPEDIR;
    if (!QFileInfo(source).isDir())
        return;

    QStringList files;
    collectFiles(source, files);
    if (files.isEmpty())
        return;
    if (files.size() > kMaxEntries)
        throw ArchiveError(exportError(QStringLiteral("レシピのフォルダのファイルが %1 個を超えます: %2")
                                           .arg(kMaxEntries)
                                           .arg(QDir::toNativeSeparators(source))));

    const QDir sourceDir(source);
    AtomicWriteWith(OUTFILENAME, [&](QIODevice &device) {
        ZipWriter zip(device);
        qint64 total = 0;
        for (const QString &file : files) {
            // Each name is the recipe ID followed by the file's path within the folder, with every
            // slash turned into a backslash: "ID/sub/a.jpg" becomes "ID\sub\a.jpg".
            QString entry = RECIPEDIR + QLatin1Char('/') + sourceDir.relativeFilePath(file);
            entry.replace(QLatin1Char('/'), QLatin1Char('\\'));

            QByteArray data;
            try {
                data = ReadRegularFile(file, MaxEntryBytes);
            } catch (const KitchoraError &e) {
                // A read failure is rethrown as ArchiveError with the export wording.
                throw ArchiveError(exportError(e.message()));
            }
            // Nothing is written that an import would refuse.
            total += data.size();
            // The running total stops the export at the first file that takes it past the limit,
            // before that file is added.
            if (total > kMaxTotalBytes)
                throw ArchiveError(exportError(QStringLiteral("レシピのファイルが合わせて %1 MB を超えます: %2")
                                                   .arg(kMaxTotalBytes >> 20)
                                                   .arg(QDir::toNativeSeparators(source))));
            // A failed add, like a failed finish, is handed to AtomicWriteWith as false.
            if (!zip.add(packEntry(entry, data, QFileInfo(file).lastModified())))
                return false;
        }
        return zip.finish();
    });
}

QString RecipeArchive::OPENRECIPEZIPFILE(const QString &FILENAME)
{
    QString result;
    if (!QFileInfo::exists(FILENAME))
        return result;
    // Only a regular file is read as an archive: a named pipe would hold the
    // open, a device would never end.
    if (!QFileInfo(FILENAME).isFile())
        throw ArchiveError(importError(FILENAME, QStringLiteral("通常のファイルではありません。")));

    UnzipHandle zip(FILENAME);
    if (!zip.get())
        throw ArchiveError(importError(FILENAME, QStringLiteral("ZIP形式のファイルではないか、壊れています。")));
    const QString temp = QDir(m_folders.TEMP_FOLDER).absolutePath();

    // First pass: read and check every name. Nothing is written until the
    // whole archive has passed.
    std::vector<PlannedEntry> plan;
    quint64 total = 0;
    int step = unzGoToFirstFile(zip.get());
    while (step == UNZ_OK) {
        // Checked before each entry is planned, so an archive is refused at entry kMaxEntries+1
        // without that entry being read.
        if (qsizetype(plan.size()) >= kMaxEntries)
            throw ArchiveError(
                importError(FILENAME, QStringLiteral("項目が多すぎます (レシピは %1 個までです)。").arg(kMaxEntries)));
        PlannedEntry entry;
        // When planEntry returns false, the loop ends with step still UNZ_OK, so the check after
        // the loop refuses the archive as having a corrupt directory.
        if (!planEntry(zip.get(), FILENAME, temp, entry))
            break;
        // Folder entries hold no data and do not count toward the total.
        if (!entry.folder) {
            total += entry.size;
            if (total > quint64(kMaxTotalBytes))
                throw ArchiveError(importError(
                    FILENAME, QStringLiteral("項目を合わせると %1 MB を超えます。").arg(kMaxTotalBytes >> 20)));
        }
        plan.push_back(entry);
        step = unzGoToNextFile(zip.get());
    }
    if (step != UNZ_END_OF_LIST_OF_FILE)
        throw ArchiveError(importError(FILENAME, QStringLiteral("目次が壊れています。")));

    // Second pass: extract.
    for (PlannedEntry &entry : plan) {
        // The pieces of the entry's name are joined with '/' under temp, whichever separator the
        // archive used.
        const QString target = temp + QLatin1Char('/') + entry.parts.join(QLatin1Char('/'));
        if (entry.folder) {
            if (!QDir().mkpath(target))
                throw FileError(QStringLiteral("フォルダを作成できません: %1").arg(QDir::toNativeSeparators(target)));
            continue;
        }
        const QString parent = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(parent))
            throw FileError(QStringLiteral("フォルダを作成できません: %1").arg(QDir::toNativeSeparators(parent)));

        // A scratch file: written straight, not synced to the disk (the save
        // into DATA is what has to last).
        extractEntry(zip.get(), FILENAME, entry, target);
    }

    // The result is the first sub-folder in name order, hidden ones included. Files at the top
    // level do not count, so an archive of loose files returns empty.
    const QStringList folders = QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    if (!folders.isEmpty())
        result = folders.first();
    return result;
}

QString ImportRecipeArchive(const QString &FILENAME, const QString &SCRATCHFOLDER, RecipeStore &store,
                            RecipeEditor &editor, Desktop &desktop, const std::function<void()> &beforeDraw)
{
    // What is left in the scratch folder would be taken for the recipe.
    if (!EmptyFolder(SCRATCHFOLDER))
        throw FileError(QStringLiteral("作業用のフォルダ「%1」を空にできないため、レシピファイルを開けません。")
                            .arg(QDir::toNativeSeparators(SCRATCHFOLDER)));
    // OPENRECIPEZIPFILE returns empty for a missing file; the import reports the same case as
    // ArchiveError.
    if (!QFileInfo::exists(FILENAME))
        throw ArchiveError(QStringLiteral("レシピファイル「%1」が見つかりません。").arg(FILENAME));
    // Only TEMP_FOLDER is set: it is the folder OPENRECIPEZIPFILE unpacks into.
    AppFolders scratch;
    scratch.TEMP_FOLDER = SCRATCHFOLDER;
    const QString name = RecipeArchive(scratch, desktop).OPENRECIPEZIPFILE(FILENAME);
    // No folder: the recipe's files lie at the top level, and the scratch
    // folder itself is the recipe.
    const QString folder = name.isEmpty() ? SCRATCHFOLDER : SCRATCHFOLDER + QLatin1Char('/') + name;
    if (!store.OPENRECIPE(folder))
        return QString();
    Recipe shown = editor.recipe();
    // Clearing CURRECIPEDIR separates the shown recipe from the scratch folder it was read from,
    // so it shows as a new recipe; the changed mark is set after drawing.
    shown.CURRECIPEDIR.clear();
    editor.takeStored(shown);
    if (beforeDraw)
        beforeDraw();
    editor.DRAWRECIPE();
    editor.setChanged(true);
    return folder;
}
