#include "recipebackup.h"

#include "mealplan.h"
#include "recipefolderlock.h"
#include "recipeindex.h"
#include "recipestore.h"
#include "zipformat.h"

#include "common/appfolder.h"
#include "common/atomicfile.h"
#include "common/desktop.h"
#include "common/errors.h"
#include "common/folderremoval.h"
#include "common/recipefiles.h"
#include "common/textfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QStringDecoder>
#include <QThread>

#include <array>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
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
    QStringList ids = QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    ids.removeIf([](const QString &id) { return !RecipeFiles::isRecipeFolderName(id); });
    return ids;
}

// The files that make the content of the recipe folder FOLDER, in the
// order collectFiles gives: all but the thumbnail at its top, which the
// store makes again from the photo at each save.
QStringList contentFiles(const QString &folder)
{
    QStringList files;
    collectFiles(folder, files);
    const QString thumbnail = folder + QLatin1Char('/') + RecipeFiles::Thumbnail;
    files.removeIf([&thumbnail](const QString &file) { return file == thumbnail; });
    return files;
}

// Whether the recipe folders A and B hold the same recipe: the same files
// by their paths inside the folder, of the same sizes and bytes. A file
// that cannot be read makes them differ.
bool sameContent(const QString &a, const QString &b)
{
    QStringList filesA, filesB;
    try {
        filesA = contentFiles(a);
        filesB = contentFiles(b);
    } catch (const KitchoraError &) {
        return false;
    }
    if (filesA.size() != filesB.size())
        return false;
    const QDir topA(a), topB(b);
    for (qsizetype i = 0; i < filesA.size(); ++i) {
        if (topA.relativeFilePath(filesA.at(i)) != topB.relativeFilePath(filesB.at(i)))
            return false;
        if (QFileInfo(filesA.at(i)).size() != QFileInfo(filesB.at(i)).size())
            return false;
    }
    for (qsizetype i = 0; i < filesA.size(); ++i) {
        try {
            if (ReadRegularFile(filesA.at(i), MaxEntryBytes) != ReadRegularFile(filesB.at(i), MaxEntryBytes))
                return false;
        } catch (const KitchoraError &) {
            return false;
        }
    }
    return true;
}

// Finds the recipe folder of the data folder that holds the same recipe as
// an unpacked one, without reading the whole data folder for each: the
// recipes are grouped by the size of their settings file (one stat each,
// once), a group's settings files are read and hashed the first time a
// recipe of that size comes in (each at most once), and only folders whose
// settings file is the same byte for byte are compared whole.
class RecipeMatcher {
public:
    RecipeMatcher(const QString &data, std::function<bool(const QString &)> isRecipeName)
        : m_data(data), m_isRecipeName(std::move(isRecipeName))
    {
    }

    // The ID of a recipe folder holding what FOLDER holds, OWNID's first;
    // empty when there is none.
    QString find(const QString &folder, const QString &ownId)
    {
        if (!m_listed)
            list();
        const qint64 size = settingsSize(folder);
        if (const auto unhashed = m_bySize.find(size); unhashed != m_bySize.end()) {
            for (const QString &id : std::as_const(*unhashed))
                m_byHash[settingsHash(m_data + id)] << id;
            m_bySize.erase(unhashed);
        }
        const auto found = m_byHash.constFind(settingsHash(folder));
        if (found == m_byHash.constEnd())
            return QString();
        QStringList candidates = *found;
        if (const qsizetype own = candidates.indexOf(ownId); own > 0)
            candidates.move(own, 0);
        for (const QString &id : std::as_const(candidates)) {
            if (sameContent(folder, m_data + id))
                return id;
        }
        return QString();
    }

    // The recipe folder ID was added since the data folder was listed.
    void add(const QString &id)
    {
        if (m_listed)
            m_bySize[settingsSize(m_data + id)] << id;
    }

private:
    // The size of FOLDER's settings file; -1 when it has none.
    static qint64 settingsSize(const QString &folder)
    {
        struct stat info;
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + RecipeFiles::Settings);
        return ::stat(path.constData(), &info) == 0 ? qint64(info.st_size) : -1;
    }
    static QByteArray settingsHash(const QString &folder)
    {
        const QString path = folder + QLatin1Char('/') + RecipeFiles::Settings;
        if (!QFileInfo::exists(path))
            return QByteArrayLiteral("none");
        try {
            return QCryptographicHash::hash(ReadRegularFile(path, ReadLimit::Settings), QCryptographicHash::Sha256);
        } catch (const KitchoraError &) {
            // Compared whole, a file that cannot be read makes two differ.
            return QByteArrayLiteral("unreadable");
        }
    }
    // The recipe folders (and links to folders) of the data folder by the
    // size of their settings file.
    void list()
    {
        m_listed = true;
        DIR *dir = ::opendir(QFile::encodeName(m_data).constData());
        if (!dir)
            return;
        const int handle = ::dirfd(dir);
        const QByteArray settings = '/' + QFile::encodeName(RecipeFiles::Settings);
        while (const dirent *entry = ::readdir(dir)) {
            const char *name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            struct stat info;
            if (entry->d_type != DT_DIR && (::fstatat(handle, name, &info, 0) != 0 || !S_ISDIR(info.st_mode)))
                continue;
            const QString id = QFile::decodeName(name);
            if (!m_isRecipeName(id) || !RecipeFiles::isRecipeFolderName(id))
                continue;
            const QByteArray path = QByteArray(name) + settings;
            const qint64 size = ::fstatat(handle, path.constData(), &info, 0) == 0 ? qint64(info.st_size) : -1;
            m_bySize[size] << id;
        }
        ::closedir(dir);
    }

    const QString m_data; // ends with a separator
    const std::function<bool(const QString &)> m_isRecipeName;
    bool m_listed = false;
    QHash<qint64, QStringList> m_bySize;     // recipes whose settings file is not hashed yet
    QHash<QByteArray, QStringList> m_byHash; // recipes by their settings file's hash
};

// Held by one restore at a time on a data folder (a lock on the folder
// itself, between processes and threads), from choosing where each recipe
// goes until the last one is in: two restores at once never both find a
// recipe missing and add it twice. While another restore holds it, WAITING
// is asked every few moments and may give up the wait.
class RestoreLock {
public:
    RestoreLock(const QString &data, const std::function<bool()> &waiting)
    {
        m_fd = ::open(QFile::encodeName(data).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            return; // whoever writes there meets the failure themselves
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK || !waiting()) {
                m_given = errno == EWOULDBLOCK;
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            QThread::msleep(30);
        }
    }
    ~RestoreLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // lets the lock go
    }
    RestoreLock(const RestoreLock &) = delete;
    RestoreLock &operator=(const RestoreLock &) = delete;

    // The wait was given up.
    bool givenUp() const { return m_given; }

private:
    int m_fd = -1;
    bool m_given = false;
};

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

// Brings the meal plan unpacked below ROOT into the data folder DATA: each
// week merged into the week there, so nothing there is replaced, its dishes
// following the recipes the restore keeps under another ID (MOVED). A file
// that is no week of the plan comes along when nothing of its name is
// there. Returns how many weeks were added to.
qint64 restorePlan(const QString &root, const QString &data, const QHash<QString, QString> &moved)
{
    const QString planFolder = RecipeFiles::PlanFolder;
    const QString from = root + QLatin1Char('/') + planFolder;
    const QString to = data + QLatin1Char('/') + planFolder;
    const MealPlanStore unpacked(root);
    const MealPlanStore plans(data);
    qint64 weeks = 0;
    for (const QString &file : QDir(from).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const std::optional<QDate> monday = MealPlanStore::weekOfFileName(file);
        if (!monday) {
            if (!QFileInfo::exists(to + QLatin1Char('/') + file) && QDir().mkpath(to))
                QFile::rename(from + QLatin1Char('/') + file, to + QLatin1Char('/') + file);
            continue;
        }
        WeekPlan week = unpacked.week(*monday);
        for (PlannedRecipe &r : week.dishes) {
            if (const auto now = moved.constFind(r.id); now != moved.constEnd())
                r.id = *now;
        }
        WeekPlan here = plans.week(*monday);
        if (MealPlanStore::merge(here, week)) {
            plans.save(here);
            ++weeks;
        }
    }
    return weeks;
}

} // namespace

BackupSummary RecipeBackup::backup(const QString &FILENAME, const BackupProgress &progress)
{
    const QString data = QDir(m_folders.DATA_FOLDER).absolutePath() + QLatin1Char('/');
    if (!QFileInfo(data).isDir())
        throw FileError(QStringLiteral("レシピのフォルダがありません: %1").arg(QDir::toNativeSeparators(data)));
    QStringList ids = recipeIds(data);
    ids.removeIf([this](const QString &id) { return !isRecipeFolderName(id); });
    BackupSummary summary;
    AtomicWriteWith(FILENAME, [&](QIODevice &device) {
        ZipWriter zip(device);
        std::vector<RecipeFile> files;
        for (qsizetype i = 0; i < ids.size(); ++i) {
            bool read = false;
            try {
                read = readRecipe(data, ids.at(i), files);
            } catch (const KitchoraError &e) {
                // One recipe that cannot be read keeps no other out.
                summary.leftOut << ids.at(i) + QStringLiteral(": ") + e.message().simplified();
            }
            if (read && !files.empty()) {
                for (const RecipeFile &file : files) {
                    summary.bytes += file.data.size();
                    if (!zip.add(packEntry(file.entry, file.data, file.modified)))
                        return false;
                }
                summary.files += qint64(files.size());
                ++summary.recipes;
            }
            if (progress)
                progress(i + 1, ids.size());
        }
        // The meal plan goes in beside the recipes, in a folder of its own,
        // read as whole as a recipe is.
        const QString planFolder = RecipeFiles::PlanFolder;
        if (QFileInfo(data + planFolder).isDir()) {
            bool read = false;
            try {
                read = readRecipe(data, planFolder, files);
            } catch (const KitchoraError &e) {
                summary.leftOut << planFolder + QStringLiteral(": ") + e.message().simplified();
            }
            if (read) {
                for (const RecipeFile &file : files) {
                    summary.bytes += file.data.size();
                    if (!zip.add(packEntry(file.entry, file.data, file.modified)))
                        return false;
                }
                summary.files += qint64(files.size());
            }
        }
        return zip.finish();
    });
    summary.archiveBytes = QFileInfo(FILENAME).size();
    return summary;
}

bool RecipeBackup::isRecipeFolderName(const QString &NAME) const
{
    if (!RecipeFiles::isPlainName(NAME))
        return false;
    // The index and the files kept beside it (its lock, cache and sort
    // order, a write's temporary) are named after it, also where the file
    // system ignores case.
    const QString index = QFileInfo(m_folders.INDEXFILENAME).fileName();
    return NAME.compare(index, Qt::CaseInsensitive) != 0 &&
           !NAME.startsWith(index + QLatin1Char('.'), Qt::CaseInsensitive);
}

QString RecipeBackup::moveToNewId(const QString &FROM)
{
    // As an import names a recipe: the digits of the date and time and the
    // installation's tag, the next second when that one is taken. The folder is taken by moving the
    // recipe there, so no ID is ever held by an empty folder.
    const QString data = QDir(m_folders.DATA_FOLDER).absolutePath() + QLatin1Char('/');
    const QDateTime now = m_desktop.now();
    // Restored many at once: the installation's own IDs, as an import's.
    const QString tag = RecipeStore::installationTag(m_folders.DATA_FOLDER);
    for (;; ++m_idClock) {
        QString id = RecipeStore::dateText(now.addSecs(m_idClock));
        id.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        id += tag;
        if (moveNoReplace(FROM, data + id)) {
            ++m_idClock;
            return id;
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            cannotMove(FROM, data + id);
    }
}

void RecipeBackup::restoreFolders(const QString &FILENAME, const QString &SCRATCHPARENT, RestoreSummary &summary,
                                  const RestoreProgress &progress)
{
    summary = RestoreSummary();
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
        return;
    }
    struct ArchivedRecipe {
        QString id;
        std::vector<PlannedEntry> entries;
        qsizetype files = 0;
        qint64 bytes = 0;
    };
    std::vector<ArchivedRecipe> recipes;
    ArchivedRecipe plan{RecipeFiles::PlanFolder, {}, 0, 0};
    QHash<QString, qsizetype> byId;
    QSet<QString> refused;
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
            return;
        }
        // A file beside the recipe folders is no recipe of its own.
        if (entry.parts.isEmpty() || (entry.parts.size() == 1 && !entry.folder))
            continue;
        const QString id = entry.parts.first();
        if (RecipeFiles::isNotebookFolder(id)) {
            // The meal plan: the week files at the top of its folder.
            if (entry.parts.size() != 2 || entry.folder)
                continue;
            if (++plan.files > MaxEntries)
                throw ArchiveError(importError(FILENAME, QStringLiteral("献立のファイルが多すぎます。")));
            plan.bytes += qint64(entry.size);
            if (plan.bytes > MaxTotalBytes)
                throw ArchiveError(importError(FILENAME, QStringLiteral("献立のファイルが大きすぎます。")));
            total += entry.size;
            ++fileEntries;
            plan.entries.push_back(std::move(entry));
            continue;
        }
        if (!isRecipeFolderName(id)) {
            if (!refused.contains(id)) {
                refused.insert(id);
                summary.refused << id;
            }
            continue;
        }
        auto found = byId.constFind(id);
        if (found == byId.constEnd()) {
            if (qsizetype(recipes.size()) >= kMaxRecipes)
                throw ArchiveError(importError(FILENAME, QStringLiteral("レシピが多すぎます。")));
            found = byId.insert(id, qsizetype(recipes.size()));
            recipes.push_back({id, {}, 0, 0});
        }
        ArchivedRecipe &recipe = recipes[size_t(*found)];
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
    std::erase_if(recipes, [](const ArchivedRecipe &r) { return r.files == 0; });
    if (recipes.empty() && plan.files == 0)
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
        return;
    }
    QString made; // the folder the last file went into
    for (qsizetype r = 0; r <= qsizetype(count); ++r) {
        // The recipes, then the plan.
        for (const PlannedEntry &entry : r < qsizetype(count) ? recipes[size_t(r)].entries : plan.entries) {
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
                return;
            }
        }
    }
    if (!told(RestoreStage::Adding, 0, count)) {
        removeFrom(0);
        return;
    }
    // On the disk before any of it shows in DATA.
    syncFolder(root, true);

    // Each recipe goes in whole, or not at all. An error stops the adding;
    // what came in before it stays, and SUMMARY says what that was.
    const RestoreLock lock(data, [&] { return told(RestoreStage::Adding, 0, count); });
    if (lock.givenUp()) {
        removeFrom(0);
        return;
    }
    QHash<QString, QString> moved; // recipes of the archive kept under another ID here
    RecipeMatcher matcher(data + QLatin1Char('/'), [this](const QString &name) { return isRecipeFolderName(name); });
    for (qsizetype r = 0; r < qsizetype(count); ++r) {
        if (r > 0 && !told(RestoreStage::Adding, r, count)) {
            removeFrom(r);
            break;
        }
        const ArchivedRecipe &recipe = recipes[size_t(r)];
        const QString from = root + QLatin1Char('/') + recipe.id;
        const QString to = data + QLatin1Char('/') + recipe.id;
        if (const QString same = matcher.find(from, recipe.id); !same.isEmpty()) {
            // Removed now rather than all at once at the end.
            RemoveTree(from);
            ++summary.skipped;
            if (same != recipe.id)
                moved.insert(recipe.id, same);
            continue;
        }
        if (moveNoReplace(from, to)) {
            ++summary.added;
            matcher.add(recipe.id);
            continue;
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            cannotMove(from, to);
        const QString id = moveToNewId(from);
        ++summary.renamed;
        summary.newIds << id;
        matcher.add(id);
        moved.insert(recipe.id, id);
    }
    if (!summary.cancelled && plan.files > 0)
        summary.planWeeks = restorePlan(root, data, moved);
    if (!summary.cancelled)
        told(RestoreStage::Adding, count, count);
}

void RecipeBackup::rebuildIndexAfter(RestoreSummary &summary, RecipeIndex &index)
{
    if (summary.added + summary.renamed == 0)
        return;
    syncFolder(QDir(m_folders.DATA_FOLDER).absolutePath(), false);
    try {
        index.RESETINDEXFILE(m_folders.INDEXFILENAME);
        // A rebuild that lists the recipes without writing the index
        // (read-only folder, full disk) says so without throwing.
        summary.indexError = index.indexWriteError();
    } catch (const KitchoraError &e) {
        // The recipes are in; the next rebuild lists them.
        summary.indexError = e.message();
    }
}

RestoreSummary RecipeBackup::restore(const QString &FILENAME, const QString &SCRATCHPARENT, RecipeIndex &index,
                                     const RestoreProgress &progress)
{
    RestoreSummary summary;
    std::exception_ptr failed;
    try {
        restoreFolders(FILENAME, SCRATCHPARENT, summary, progress);
    } catch (...) {
        failed = std::current_exception();
    }
    // The index is rebuilt for the recipes added before an error, too.
    rebuildIndexAfter(summary, index);
    if (failed)
        std::rethrow_exception(failed);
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
