#include "recipebackup.h"

#include "recipefolderlock.h"
#include "recipeindex.h"
#include "recipestore.h"
#include "zipformat.h"

#include "common/appfolder.h"
#include "common/atomicfile.h"
#include "common/desktop.h"
#include "common/errors.h"
#include "common/folderremoval.h"
#include "common/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QThread>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace RecipeZip;

namespace {

// How often a recipe is read again while saves keep changing it, before the
// backup gives up rather than take a mix of two saves.
constexpr int kMaxReadAttempts = 200;
// Far more recipes than a notebook holds: a table of contents claiming more
// is damaged or hostile.
constexpr qsizetype kMaxRecipes = 1000000;

// What a file looks like from outside: a save that replaces it gives it a
// new inode and new times.
using FileStamp = std::array<qint64, 7>;

FileStamp stampOf(const struct stat &info)
{
    return {qint64(info.st_dev),         qint64(info.st_ino),          qint64(info.st_size),
            qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec), qint64(info.st_ctim.tv_sec),
            qint64(info.st_ctim.tv_nsec)};
}

// The files of a recipe folder and their stamps, the folder's own first.
struct FolderState {
    QStringList files;
    std::vector<FileStamp> stamps;
    bool operator==(const FolderState &) const = default;
};

// False when the folder is not there (any more).
bool stateOf(const QString &folder, FolderState &state)
{
    state = FolderState();
    struct stat info;
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    state.stamps.push_back(stampOf(info));
    try {
        collectFiles(folder, state.files);
    } catch (const ArchiveError &) {
        // A folder removed while it was listed is gone; anything else is
        // an error of its own.
        if (!QFileInfo(folder).isDir())
            return false;
        throw;
    }
    for (const QString &file : std::as_const(state.files)) {
        if (::lstat(QFile::encodeName(file).constData(), &info) == 0)
            state.stamps.push_back(stampOf(info));
        else
            state.stamps.push_back(FileStamp{-1, errno});
    }
    return true;
}

struct RecipeFile {
    QString entry;
    QByteArray data;
    QDateTime modified;
};

// Reads the recipe folder ID whole: every file from one save. False when
// the folder is gone.
bool readRecipe(const QString &data, const QString &id, std::vector<RecipeFile> &out)
{
    const QString folder = data + id;
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0)
            QThread::msleep(attempt < 10 ? 1 : 10);
        out.clear();
        const RecipeFolderLock lock(folder, RecipeFolderLock::Mode::Shared);
        FolderState before;
        if (!stateOf(folder, before))
            return false;
        if (before.files.size() > MaxEntries)
            throw ArchiveError(exportError(QStringLiteral("レシピのフォルダのファイルが %1 個を超えます: %2")
                                               .arg(MaxEntries)
                                               .arg(QDir::toNativeSeparators(folder))));
        bool vanished = false;
        qint64 total = 0;
        const QDir top(folder);
        for (qsizetype i = 0; i < before.files.size() && !vanished; ++i) {
            const QString &file = before.files.at(i);
            RecipeFile read;
            try {
                read.data = ReadRegularFile(file, MaxEntryBytes);
            } catch (const KitchoraError &e) {
                // Replaced or removed since the listing: read again.
                if (!QFileInfo::exists(file)) {
                    vanished = true;
                    break;
                }
                throw ArchiveError(exportError(e.message()));
            }
            total += read.data.size();
            if (total > MaxTotalBytes)
                throw ArchiveError(exportError(QStringLiteral("レシピのファイルが合わせて %1 MB を超えます: %2")
                                                   .arg(MaxTotalBytes >> 20)
                                                   .arg(QDir::toNativeSeparators(folder))));
            const FileStamp &stamp = before.stamps.at(i + 1);
            read.modified = QDateTime::fromSecsSinceEpoch(stamp[3]);
            read.entry =
                id + QLatin1Char('\\') + top.relativeFilePath(file).replace(QLatin1Char('/'), QLatin1Char('\\'));
            out.push_back(std::move(read));
        }
        FolderState after;
        if (!stateOf(folder, after))
            return false;
        if (!vanished && after == before)
            return true;
        if (attempt + 1 >= kMaxReadAttempts)
            throw ArchiveError(
                exportError(QStringLiteral("レシピが書き換えられ続けているため読み取れません: %1").arg(id)));
    }
}

// The recipe folders of DATA by name, hidden ones and links to folders too
// (as the index counts them).
QStringList recipeIds(const QString &data)
{
    return QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

bool sameFiles(const QString &a, const QString &b)
{
    QStringList filesA, filesB;
    collectFiles(a, filesA);
    collectFiles(b, filesB);
    if (filesA.size() != filesB.size())
        return false;
    const QDir topA(a), topB(b);
    for (qsizetype i = 0; i < filesA.size(); ++i) {
        if (topA.relativeFilePath(filesA.at(i)) != topB.relativeFilePath(filesB.at(i)))
            return false;
        if (QFileInfo(filesA.at(i)).size() != QFileInfo(filesB.at(i)).size())
            return false;
        try {
            if (ReadRegularFile(filesA.at(i), MaxEntryBytes) != ReadRegularFile(filesB.at(i), MaxEntryBytes))
                return false;
        } catch (const FileError &) {
            return false;
        }
    }
    return true;
}

void syncFolder(const QString &folder, bool wholeDisk)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (wholeDisk)
        ::syncfs(fd);
    else
        ::fsync(fd);
    ::close(fd);
}

dev_t deviceOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : dev_t(-1);
}

// Moves the folder FROM to TO in one step unless something is at TO.
// False with errno EEXIST when something is.
bool moveNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: the target is claimed as an empty
    // folder first, which a rename may replace.
    if (::mkdir(target.constData(), 0777) != 0)
        return false;
    if (::rename(source.constData(), target.constData()) == 0)
        return true;
    const int error = errno;
    ::rmdir(target.constData());
    errno = error;
    return false;
}

[[noreturn]] void cannotMove(const QString &from, const QString &to)
{
    throw FileError(QStringLiteral("レシピを追加できません: %1 → %2\n%3")
                        .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to), qt_error_string(errno)));
}

} // namespace

BackupSummary RecipeBackup::backup(const QString &FILENAME, const BackupProgress &progress)
{
    const QString data = QDir(m_folders.DATA_FOLDER).absolutePath() + QLatin1Char('/');
    if (!QFileInfo(data).isDir())
        throw FileError(QStringLiteral("レシピのフォルダがありません: %1").arg(QDir::toNativeSeparators(data)));
    const QStringList ids = recipeIds(data);
    BackupSummary summary;
    AtomicWriteWith(FILENAME, [&](QIODevice &device) {
        ZipWriter zip(device);
        std::vector<RecipeFile> files;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const auto told = qScopeGuard([&] {
                if (progress)
                    progress(i + 1, ids.size());
            });
            if (!readRecipe(data, ids.at(i), files) || files.empty())
                continue;
            for (const RecipeFile &file : files) {
                summary.bytes += file.data.size();
                if (!zip.add(packEntry(file.entry, file.data, file.modified)))
                    return false;
            }
            summary.files += qint64(files.size());
            ++summary.recipes;
        }
        return zip.finish();
    });
    summary.archiveBytes = QFileInfo(FILENAME).size();
    return summary;
}

QString RecipeBackup::claimNewId()
{
    // As a first save names a recipe: the digits of the date and time, the
    // next second when that one is taken.
    const QDateTime now = m_desktop.now();
    for (;; ++m_idClock) {
        QString id = RecipeStore::dateText(now.addSecs(m_idClock));
        id.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        const QString path = m_folders.DATA_FOLDER + id;
        if (QDir().mkdir(path)) {
            ++m_idClock;
            return id;
        }
        if (!QFileInfo::exists(path))
            throw FileError(QStringLiteral("フォルダを作れません: %1").arg(QDir::toNativeSeparators(path)));
    }
}

RestoreSummary RecipeBackup::restore(const QString &FILENAME, const QString &SCRATCHPARENT, RecipeIndex &index,
                                     const RestoreProgress &progress)
{
    if (!QFileInfo::exists(FILENAME))
        throw ArchiveError(importError(FILENAME, QStringLiteral("ファイルがありません。")));
    if (!QFileInfo(FILENAME).isFile())
        throw ArchiveError(importError(FILENAME, QStringLiteral("通常のファイルではありません。")));
    const QString data = QDir(m_folders.DATA_FOLDER).absolutePath();
    if (!QFileInfo(data).isDir())
        throw FileError(QStringLiteral("レシピのフォルダがありません: %1").arg(QDir::toNativeSeparators(data)));
    const auto told = [&progress](RestoreStage stage, qint64 done, qint64 total) {
        return !progress || progress(stage, done, total);
    };

    // The recipes are unpacked where a rename moves them into DATA in one
    // step: beside DATA when the scratch parent lies on another disk.
    QString parent = SCRATCHPARENT;
    if (parent.isEmpty() || deviceOf(parent) != deviceOf(data))
        parent = QFileInfo(data).absolutePath();
    ScratchFolder scratch(parent);
    const QString root = QDir(scratch.path()).absolutePath();

    RestoreSummary summary;
    UnzipHandle zip(FILENAME);
    unz_global_info64 global{};
    if (!zip.get() || unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK)
        throw ArchiveError(importError(FILENAME, QStringLiteral("ZIP形式のファイルではないか、壊れています。")));

    // First pass: every entry checked, every recipe within what a recipe
    // holds, before anything is written. The table of contents of a large
    // backup takes a while: it is a stage of its own.
    const qint64 listed = qint64(global.number_entry);
    if (!told(RestoreStage::Reading, 0, listed)) {
        summary.cancelled = true;
        return summary;
    }
    struct PlannedRecipe {
        QString id;
        std::vector<PlannedEntry> entries;
        qsizetype files = 0;
        qint64 bytes = 0;
    };
    std::vector<PlannedRecipe> recipes;
    QHash<QString, qsizetype> byId;
    quint64 total = 0;
    qint64 fileEntries = 0;
    qint64 read = 0;
    int step = unzGoToFirstFile(zip.get());
    while (step == UNZ_OK) {
        PlannedEntry entry;
        if (!planEntry(zip.get(), FILENAME, root, entry))
            break;
        step = unzGoToNextFile(zip.get());
        if (!told(RestoreStage::Reading, ++read, listed)) {
            summary.cancelled = true;
            return summary;
        }
        // A file beside the recipe folders is no recipe of its own.
        if (entry.parts.isEmpty() || (entry.parts.size() == 1 && !entry.folder))
            continue;
        const QString id = entry.parts.first();
        auto found = byId.constFind(id);
        if (found == byId.constEnd()) {
            if (qsizetype(recipes.size()) >= kMaxRecipes)
                throw ArchiveError(importError(FILENAME, QStringLiteral("レシピが多すぎます。")));
            found = byId.insert(id, qsizetype(recipes.size()));
            recipes.push_back({id, {}, 0, 0});
        }
        PlannedRecipe &recipe = recipes[size_t(*found)];
        if (!entry.folder) {
            if (++recipe.files > MaxEntries)
                throw ArchiveError(importError(
                    FILENAME, QStringLiteral("項目が多すぎます (レシピは %1 個までです): %2").arg(MaxEntries).arg(id)));
            recipe.bytes += qint64(entry.size);
            if (recipe.bytes > MaxTotalBytes)
                throw ArchiveError(importError(
                    FILENAME,
                    QStringLiteral("項目を合わせると %1 MB を超えます: %2").arg(MaxTotalBytes >> 20).arg(id)));
            total += entry.size;
            ++fileEntries;
        }
        recipe.entries.push_back(std::move(entry));
    }
    if (step != UNZ_END_OF_LIST_OF_FILE)
        throw ArchiveError(importError(FILENAME, QStringLiteral("目次が壊れています。")));
    // A folder without files is no recipe.
    std::erase_if(recipes, [](const PlannedRecipe &r) { return r.files == 0; });
    if (recipes.empty())
        throw ArchiveError(importError(FILENAME, QStringLiteral("レシピのフォルダが含まれていません。")));
    const QStorageInfo disk(root);
    if (disk.isValid() && disk.bytesAvailable() >= 0 && quint64(disk.bytesAvailable()) < total)
        throw FileError(QStringLiteral("ディスクの空きが足りません (%1 MB 必要です): %2")
                            .arg((total >> 20) + 1)
                            .arg(QDir::toNativeSeparators(root)));
    summary.recipes = qint64(recipes.size());
    const qint64 count = summary.recipes;

    // After a stop: the unpacked recipes from FIRST on go again, a recipe a
    // step, so that the window stays with the user meanwhile.
    const auto removeFrom = [&](qsizetype first) {
        summary.cancelled = true;
        const qint64 left = count - first;
        told(RestoreStage::Removing, 0, left);
        for (qsizetype i = first; i < qsizetype(count); ++i) {
            RemoveTree(root + QLatin1Char('/') + recipes[size_t(i)].id);
            told(RestoreStage::Removing, i + 1 - first, left);
        }
    };

    // Second pass: everything unpacked and its CRC checked.
    qint64 unpacked = 0;
    if (!told(RestoreStage::Unpacking, 0, fileEntries)) {
        summary.cancelled = true;
        return summary;
    }
    QString made; // the folder the last file went into
    for (qsizetype r = 0; r < qsizetype(count); ++r) {
        for (const PlannedEntry &entry : recipes[size_t(r)].entries) {
            const QString target = root + QLatin1Char('/') + entry.parts.join(QLatin1Char('/'));
            const QString folder = entry.folder ? target : QFileInfo(target).absolutePath();
            if (folder != made && !QDir().mkpath(folder))
                throw FileError(QStringLiteral("フォルダを作成できません: %1").arg(QDir::toNativeSeparators(folder)));
            made = folder;
            if (entry.folder)
                continue;
            extractEntry(zip.get(), FILENAME, entry, target);
            if (!told(RestoreStage::Unpacking, ++unpacked, fileEntries)) {
                removeFrom(0);
                return summary;
            }
        }
    }
    if (!told(RestoreStage::Adding, 0, count)) {
        removeFrom(0);
        return summary;
    }
    // On the disk before any of it shows in DATA. The sync can take seconds
    // on a busy disk: it runs beside, and the window handles its events
    // (draws, takes a stop for the next step) meanwhile.
    {
        std::future<void> synced = std::async(std::launch::async, [&root] { syncFolder(root, true); });
        do
            m_desktop.processEvents();
        while (synced.wait_for(std::chrono::milliseconds(30)) != std::future_status::ready);
        synced.get();
    }

    const auto rebuild = qScopeGuard([&] {
        if (summary.added + summary.renamed > 0) {
            syncFolder(data, false);
            index.RESETINDEXFILE(m_folders.INDEXFILENAME);
        }
    });
    for (qsizetype r = 0; r < qsizetype(count); ++r) {
        if (r > 0 && !told(RestoreStage::Adding, r, count)) {
            removeFrom(r);
            break;
        }
        const PlannedRecipe &recipe = recipes[size_t(r)];
        const QString from = root + QLatin1Char('/') + recipe.id;
        const QString to = data + QLatin1Char('/') + recipe.id;
        if (moveNoReplace(from, to)) {
            ++summary.added;
            continue;
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            cannotMove(from, to);
        if (QFileInfo(to).isDir() && sameFiles(from, to)) {
            // Removed now rather than all at once at the end.
            RemoveTree(from);
            ++summary.skipped;
            continue;
        }
        const QString id = claimNewId();
        const QString renamed = data + QLatin1Char('/') + id;
        if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(renamed).constData()) != 0) {
            const int error = errno;
            QDir().rmdir(renamed);
            errno = error;
            cannotMove(from, renamed);
        }
        ++summary.renamed;
        summary.newIds << id;
    }
    if (!summary.cancelled)
        told(RestoreStage::Adding, count, count);
    return summary;
}

bool RecipeBackup::isBackup(const QString &FILENAME)
{
    if (!QFileInfo(FILENAME).isFile())
        return false;
    UnzipHandle zip(FILENAME);
    if (!zip.get())
        return false;
    static const QRegularExpression separator(QStringLiteral("[\\\\/]"));
    QString first;
    for (int step = unzGoToFirstFile(zip.get()); step == UNZ_OK; step = unzGoToNextFile(zip.get())) {
        unz_file_info64 info{};
        char name[1024];
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        const QByteArray raw(name, qsizetype(qMin<quint64>(info.size_filename, sizeof name)));
        QStringDecoder decoder((info.flag & 0x0800) ? "UTF-8" : "CP932");
        const QStringList parts = QString(decoder(raw)).split(separator, Qt::SkipEmptyParts);
        if (parts.size() < 2)
            continue;
        if (first.isEmpty())
            first = parts.first();
        else if (parts.first() != first)
            return true;
    }
    return false;
}
