#include "indexrebuild.h"

#include "cachefile.h"
#include "derivedfiles.h"
#include "indexline.h"
#include "indexlock.h"
#include "indexorder.h"
#include "recipesettings.h"
#include "syncedfolder.h"
#include "textindex.h"

#include "common/atomicfile.h"
#include "common/errors.h"
#include "common/recipefiles.h"
#include "common/textfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <optional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// "KCHIDXC" and a byte for the version; a change of the layout below or of
// the index line's form takes a new version, which throws away older caches.
constexpr char kMagic[8] = {'K', 'C', 'H', 'I', 'D', 'X', 'C', 1};
constexpr qint64 kMaxCacheBytes = qint64(512) << 20;

struct Record {
    IndexCache::Stamp stamp;
    quint32 folderSize;
    quint32 lineSize;
};

// A table for COUNT records: a power of two, a quarter of it used at
// first, so that it grows again only after as many more.
size_t TableSizeFor(size_t count)
{
    size_t size = 64;
    while (size < count * 4)
        size *= 2;
    return size;
}

quint32 HashOf(QByteArrayView folder)
{
    return quint32(qHash(folder, 0));
}

IndexCache::Stamp StampOf(const QString &file, bool &ok)
{
    IndexCache::Stamp s;
    ok = false;
#ifdef Q_OS_UNIX
    struct stat info;
    if (::stat(QFile::encodeName(file).constData(), &info) != 0)
        return s;
    s = IndexCache::stampOf(info);
    ok = true;
#else
    Q_UNUSED(file);
#endif
    return s;
}

} // namespace

QString IndexCache::fileFor(const QString &indexFile)
{
    return DerivedFileFor(indexFile, QStringLiteral(".cache"));
}

#ifdef Q_OS_UNIX
IndexCache::Stamp IndexCache::stampOf(const struct stat &info)
{
    Stamp s;
    s.device = quint64(info.st_dev);
    s.inode = quint64(info.st_ino);
    s.size = qint64(info.st_size);
    s.modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    s.changed = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return s;
}
#endif

bool IndexCache::stampOf(const QString &file, Stamp &stamp)
{
    bool ok = false;
    stamp = StampOf(file, ok);
    return ok;
}

QByteArrayView IndexCache::folderAt(quint32 at) const
{
    Record r;
    std::memcpy(&r, m_records.constData() + at, sizeof r);
    return QByteArrayView(m_records.constData() + at + sizeof r, r.folderSize);
}

qint64 IndexCache::slotOf(QByteArrayView folder, quint32 hash) const
{
    const size_t mask = m_slots.size() - 1;
    qint64 gone = -1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = m_slots[i];
        if (slot.at == kEmpty)
            return -1 - (gone >= 0 ? gone : qint64(i));
        if (slot.at == kGone) {
            if (gone < 0)
                gone = qint64(i);
        } else if (slot.hash == hash && folderAt(slot.at) == folder) {
            return qint64(i);
        }
    }
}

void IndexCache::makeRoom()
{
    // Kept at most half full, dropped records counted, so that a probe ends
    // soon; made anew without the dropped ones when it would be fuller.
    if ((m_filled + 1) * 2 <= m_slots.size())
        return;
    std::vector<Slot> old;
    old.swap(m_slots);
    const size_t size = TableSizeFor(m_live + 1);
    m_slots.assign(size, Slot{});
    m_filled = m_live;
    const size_t mask = size - 1;
    for (const Slot &slot : old) {
        if (slot.at == kEmpty || slot.at == kGone)
            continue;
        size_t i = slot.hash & mask;
        while (m_slots[i].at != kEmpty)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

void IndexCache::place(quint32 at, QByteArrayView folder, quint32 hash, quint32 met)
{
    makeRoom();
    placeAt(slotOf(folder, hash), Slot{at, hash, met});
}

void IndexCache::placeAt(qint64 found, const Slot &record)
{
    if (found >= 0) {
        m_slots[size_t(found)] = record; // a later record of the folder stands
        return;
    }
    Slot &slot = m_slots[size_t(-1 - found)];
    if (slot.at == kEmpty)
        ++m_filled;
    slot = record;
    ++m_live;
}

void IndexCache::forget()
{
    m_records.clear();
    m_held = 0;
    m_slots.clear();
    m_live = 0;
    m_filled = 0;
}

bool IndexCache::take(QByteArray bytes, bool checked)
{
    forget();
    if (bytes.size() < qsizetype(sizeof(CacheFile::Header)) || bytes.size() > kMaxCacheBytes)
        return false;
    const char *body = nullptr;
    qsizetype bodySize = 0;
    quint32 count = 0;
    if (!CacheFile::Open(bytes, kMagic, checked, &body, &bodySize, &count))
        return false;
    // Every record whole before any is used; the count is not covered by
    // the checksum, so it is held to what the body can hold.
    if (count > quint64(bodySize) / sizeof(Record))
        return false;
    std::vector<quint32> at;
    at.reserve(count);
    qsizetype next = 0;
    for (quint32 i = 0; i < count; ++i) {
        Record r;
        if (bodySize - next < qsizetype(sizeof r))
            return false;
        std::memcpy(&r, body + next, sizeof r);
        at.push_back(quint32(qsizetype(sizeof(CacheFile::Header)) + next));
        next += qsizetype(sizeof r);
        if (quint64(bodySize - next) < quint64(r.folderSize) + r.lineSize)
            return false;
        next += qsizetype(r.folderSize) + qsizetype(r.lineSize);
    }
    if (next != bodySize)
        return false;
    m_records = std::move(bytes);
    m_held = at.size();
    for (const quint32 a : at) {
        const QByteArrayView folder = folderAt(a);
        place(a, folder, HashOf(folder), 0);
    }
    return true;
}

void IndexCache::load(const QString &file)
{
    bool ok = false;
    const Stamp now = StampOf(file, ok);
    if (ok && m_fileKnown && now == m_fileStamp)
        return; // what is in memory
    forget();
    m_dirty = true;
    m_fileKnown = false;
    if (!ok || now.size < qint64(sizeof(CacheFile::Header)) || now.size > kMaxCacheBytes)
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !take(f.readAll()))
        return;
    m_dirty = false;
    m_fileStamp = now;
    m_fileKnown = true;
}

void IndexCache::save(const QString &file)
{
    if (!m_dirty)
        return;
    // When every record in the block is in use (as after a rebuild from
    // nothing) the block is the file's body as it stands; otherwise the
    // records in use are copied out in the order of the table, the block
    // being room enough.
    const bool whole = m_held == m_live && !m_records.isEmpty();
    QByteArray bytes;
    quint32 count = 0;
    if (whole) {
        bytes = std::move(m_records);
        count = quint32(m_live);
    } else {
        bytes.reserve(std::max(m_records.size(), qsizetype(sizeof(CacheFile::Header))));
        bytes.resize(qsizetype(sizeof(CacheFile::Header)));
        for (const Slot &slot : m_slots) {
            if (slot.at == kEmpty || slot.at == kGone)
                continue;
            Record r;
            std::memcpy(&r, m_records.constData() + slot.at, sizeof r);
            bytes.append(m_records.constData() + slot.at, qsizetype(sizeof r) + r.folderSize + r.lineSize);
            ++count;
        }
    }
    CacheFile::Seal(bytes, kMagic, count);
    const bool written = CacheFile::Write(file, bytes);
    // What was written is what is kept: the records replaced or dropped
    // are gone from memory too. None is marked met by a round to come (the
    // rounds marked so far are past).
    if (whole)
        m_records = std::move(bytes);
    else
        take(std::move(bytes), true);
    if (!written) {
        QFile::remove(file); // a stale cache must not outlive its index
        m_fileKnown = false;
        m_dirty = true;
        return;
    }
    bool ok = false;
    m_fileStamp = StampOf(file, ok);
    m_fileKnown = ok;
    m_dirty = false;
}

void IndexCache::clear(const QString &file)
{
    forget();
    m_dirty = false;
    m_fileKnown = false;
    QFile::remove(file);
}

std::optional<IndexCache::Entry> IndexCache::find(const QByteArray &folder)
{
    if (m_slots.empty())
        return std::nullopt;
    const qint64 found = slotOf(folder, HashOf(folder));
    if (found < 0)
        return std::nullopt;
    Slot &slot = m_slots[size_t(found)];
    slot.met = m_round;
    return entryAt(slot.at);
}

IndexCache::Entry IndexCache::entryAt(quint32 at) const
{
    Record r;
    std::memcpy(&r, m_records.constData() + at, sizeof r);
    return Entry{r.stamp, QByteArrayView(m_records.constData() + at + sizeof r + r.folderSize, r.lineSize)};
}

void IndexCache::put(QByteArrayView folder, const Stamp &stamp, QByteArrayView line)
{
    const quint32 hash = HashOf(folder);
    makeRoom();
    const qint64 found = slotOf(folder, hash);
    if (found >= 0) {
        Slot &slot = m_slots[size_t(found)];
        slot.met = m_round;
        const Entry entry = entryAt(slot.at);
        if (entry.stamp == stamp && entry.line == line)
            return;
    }
    if (m_records.size() + qsizetype(sizeof(Record)) + folder.size() + line.size() > kMaxCacheBytes)
        return; // left to be read each time
    if (m_records.isEmpty())
        m_records.resize(qsizetype(sizeof(CacheFile::Header))); // offsets as in the file
    const Record r{stamp, quint32(folder.size()), quint32(line.size())};
    const quint32 at = quint32(m_records.size());
    m_records.append(reinterpret_cast<const char *>(&r), sizeof r);
    m_records.append(folder.data(), folder.size());
    m_records.append(line.data(), line.size());
    ++m_held;
    m_dirty = true;
    placeAt(found, Slot{at, hash, m_round});
}

void IndexCache::reserve(size_t folders, qsizetype bytes)
{
    if (m_held != 0)
        return; // only an empty cache is made ready
    m_records.reserve(qsizetype(sizeof(CacheFile::Header)) + bytes);
    const size_t size = TableSizeFor(folders + 1);
    if (m_slots.size() < size) {
        m_slots.assign(size, Slot{});
        m_live = 0;
        m_filled = 0;
    }
}

void IndexCache::keepOnlyMet()
{
    for (Slot &slot : m_slots) {
        if (slot.at != kEmpty && slot.at != kGone && slot.met != m_round) {
            slot.at = kGone;
            --m_live;
            m_dirty = true;
        }
    }
    ++m_round;
}

namespace {

// The recipe folders in DATA in the order the file system lists them,
// hidden ones too, as their names' bytes; "." and ".." are not recipes, nor
// the folders the notebook keeps beside them.
#ifdef Q_OS_UNIX
QByteArrayList RecipeFolders(DIR *dir)
{
    QByteArrayList folders;
    const int handle = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        // A link to a folder counts as one; some file systems leave the
        // type to be asked for.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info;
            isFolder = ::fstatat(handle, name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        if (isFolder && RecipeFiles::isRecipeFolderName(QFile::decodeName(name)))
            folders << QByteArray(name);
    }
    return folders;
}
#else
QByteArrayList RecipeFolders(const QString &data)
{
    QByteArrayList folders;
    QDirIterator it(data, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        if (RecipeFiles::isRecipeFolderName(it.fileName()))
            folders << QFile::encodeName(it.fileName());
    }
    return folders;
}
#endif

bool SameLinesInAnyOrder(const QByteArray &a, const QByteArray &b)
{
    QByteArrayList left = a.split('\n');
    QByteArrayList right = b.split('\n');
    if (left.size() != right.size())
        return false;
    std::sort(left.begin(), left.end());
    std::sort(right.begin(), right.end());
    return left == right;
}

// No recipe left: the index goes, with its cache and any temporary file a
// write of it left behind ("VeDividi.idx.Ab12Cd"). Nothing else in the data
// folder is ours to delete: it may be shared with other files, or be a link
// to a folder that holds them.
void RemoveIndex(const QString &indexFile, IndexCache &cache)
{
    const QFileInfo index(indexFile);
    cache.clear(IndexCache::fileFor(indexFile));
    QFile::remove(OrderFileFor(indexFile));
    QFile::remove(TextIndexFileFor(indexFile));
    const QRegularExpression scrap(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(index.fileName())));
    QStringList doomed{index.absoluteFilePath()};
    QDirIterator it(index.absolutePath(), QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        const QString file = it.next();
        if (scrap.match(it.fileName()).hasMatch())
            doomed << file;
    }
    for (const QString &file : std::as_const(doomed)) {
        if (!QFile::remove(file) && QFileInfo::exists(file))
            throw FileError(QStringLiteral("ファイルを削除できません: %1").arg(file));
    }
}

} // namespace

QByteArrayList ListRecipeFolders(const QString &dataFolder)
{
#ifdef Q_OS_UNIX
    DIR *dir = ::opendir(QFile::encodeName(dataFolder).constData());
    if (!dir)
        return {};
    const QByteArrayList folders = RecipeFolders(dir);
    ::closedir(dir);
    return folders;
#else
    return RecipeFolders(dataFolder);
#endif
}

IndexRebuild RebuildIndexFile(const QString &dataFolder, const QString &indexFile, IndexCache &cache,
                              const RebuildOptions &options)
{
    const bool useCache = options.useCache;
    const qint64 settleNs = options.settleNs;
    const bool yields = options.yields;
    IndexRebuild result;
    // The window's thread waiting to change the index goes first.
    auto giveWay = [&] {
        if (!yields || cache.wanted.load(std::memory_order_relaxed) == 0)
            return false;
        result.abandoned = true;
        return true;
    };
    if (giveWay())
        return result;
    const std::lock_guard<std::mutex> cacheLock(cache.mutex);
    if (giveWay())
        return result;
    // From the listing of the folders to the write: a save that adds its
    // line meanwhile either comes before (its folder is listed) or after.
    const IndexLock lock(indexFile);
    const QString cacheFile = IndexCache::fileFor(indexFile);
    // In a folder a sync tool keeps, a recipe folder without its settings
    // file may be on its way, file by file: it waits for its settings file.
    // What another computer derived for itself and the tool kept beside
    // ours as a conflict goes: it is made again here.
    const bool synced = SyncedFolder::isSynced(dataFolder);
    if (synced)
        SyncedFolder::tidyDerivedConflicts(indexFile);

#ifdef Q_OS_UNIX
    // Stamps younger than this may yet change without changing.
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 settled = qint64(now.tv_sec) * 1000000000 + now.tv_nsec - settleNs;

    DIR *dir = ::opendir(QFile::encodeName(dataFolder).constData());
    const auto closeDir = qScopeGuard([dir] {
        if (dir)
            ::closedir(dir);
    });
    const QByteArrayList folders = dir ? RecipeFolders(dir) : QByteArrayList();
    const int handle = dir ? ::dirfd(dir) : -1;
#else
    Q_UNUSED(settleNs);
    const QByteArrayList folders = RecipeFolders(dataFolder);
#endif
    result.folders = folders.size();
    if (folders.isEmpty()) {
        try {
            RemoveIndex(indexFile, cache);
        } catch (const FileError &e) {
            result.writeError = e.message(); // no recipe: the list is empty all the same
        }
        result.noFolders = true;
        return result;
    }

    if (useCache)
        cache.load(cacheFile);
    else
        cache.clear(cacheFile);

    // A cache that starts empty cannot know a folder; it is made ready for
    // all of them (a record is the stamp, the sizes, the name and the line).
    [[maybe_unused]] const bool cacheHeld = !cache.isEmpty();
    if (!cacheHeld)
        cache.reserve(size_t(folders.size()), folders.size() * 160);
    QByteArray bytes;
    bytes.reserve(folders.size() * 64);
    QByteArray keyword;
    IniTitleReader reader(dataFolder);
    [[maybe_unused]] const QDateTime startedAt = QDateTime::currentDateTime();
    const QByteArray settingsName = '/' + QFile::encodeName(RecipeFiles::Settings);
    QByteArray path;
    for (const QByteArray &folder : folders) {
        if (giveWay()) {
            cache.abandonRound();
            return result;
        }
        // What the settings file is now; only a regular file of a size the
        // reader takes is remembered, anything else is read every time. A
        // folder the cache knows is looked at first, so that an unchanged
        // settings file is not opened; any other is opened at once and its
        // stamp taken from the open file, before it is read.
        IndexCache::Stamp stamp;
        bool cacheable = false;
        path.resize(0); // keeps its room for the next folder
        path.append(folder).append(settingsName);
#ifdef Q_OS_UNIX
        auto stampOf = [&stamp, &cacheable](const struct stat &info) {
            if (!S_ISREG(info.st_mode) || info.st_size > ReadLimit::Settings)
                return;
            stamp = IndexCache::stampOf(info);
            cacheable = true;
        };
        if (const std::optional<IndexCache::Entry> entry =
                handle >= 0 && cacheHeld ? cache.find(folder) : std::optional<IndexCache::Entry>()) {
            struct stat info;
            if (::fstatat(handle, path.constData(), &info, 0) == 0)
                stampOf(info);
            else if (errno == ENOENT)
                cacheable = true; // no settings file: the stamp of nothing
            if (cacheable && entry->stamp == stamp) {
                bytes.append(entry->line);
                continue;
            }
        }
#endif
        QByteArray title;
        ++result.read;
        try {
#ifdef Q_OS_UNIX
            IniTitleReader::Opened opened;
            title = reader.titleUtf8At(path, keyword, &opened);
            stamp = IndexCache::Stamp();
            cacheable = opened.nothing;
            if (opened.file)
                stampOf(opened.info);
            if (opened.nothing && synced &&
                SyncedFolder::isArriving(QDir(dataFolder).filePath(QFile::decodeName(folder)), startedAt)) {
                ++result.arriving;
                continue;
            }
#else
            QString text;
            title = reader.title(QFile::decodeName(path), text).toUtf8();
            keyword = text.toUtf8();
#endif
        } catch (const FileError &e) {
            // One recipe that cannot be read must not hide the others.
            result.unreadable.push_back({QFile::decodeName(folder), e.message()});
            continue;
        }
        const qsizetype lineStart = bytes.size();
        AppendIndexLine(bytes, title, folder, keyword);
#ifdef Q_OS_UNIX
        if (cacheable && stamp.modified < settled && stamp.changed < settled)
            cache.put(folder, stamp, QByteArrayView(bytes).sliced(lineStart));
#endif
    }

    if (giveWay()) {
        cache.abandonRound();
        return result;
    }
    // An index that already says this is left as it is: nothing to sync.
    // Its lines may stand in another order (another computer of a synced
    // notebook lists the folders in its own order): the order means nothing,
    // and writing it again would only send it back and forth.
    bool same = false;
    if (QFileInfo(indexFile).isFile()) {
        QFile old(indexFile);
        if (old.size() == bytes.size() && old.open(QIODevice::ReadOnly)) {
            const QByteArray before = old.readAll();
            same = before == bytes || SameLinesInAnyOrder(before, bytes);
        }
    }
    if (!same) {
        // Reading needs no writing: an index that cannot be written (a
        // read-only data folder, a full disk) leaves the list to be made
        // from these lines.
        try {
            AtomicWrite(indexFile, bytes);
            result.written = true;
        } catch (const FileError &e) {
            result.writeError = e.message();
            result.lines = bytes;
        }
    }
    cache.keepOnlyMet();
    cache.save(cacheFile);
    return result;
}
