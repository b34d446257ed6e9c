#pragma once
// The rebuild of the recipe index from the recipe folders, reading again
// only the settings files that changed since the last rebuild.
//
// What each settings file said is kept in a cache of the index (derivedfiles.h)
// ("VeDividi.idx.cache"): per recipe folder the settings file's device,
// inode, size, modification and change times to the nanosecond, and the
// index line made from it. A file whose stamp is unchanged is not read; any
// change (a save, which replaces the file; an edit in place, even one that
// keeps the size and puts the modification time back; another program's
// copy) changes at least its inode or its change time, which no program can
// set. A file changed too recently to trust its stamp (a second change in
// the same clock tick would leave it as it was) is read again next time.
// A cache that is missing, damaged or of another version is rebuilt from
// scratch. The index written is byte for byte what reading every settings
// file gives.
#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>
#include <QVector>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

class IndexCache {
public:
    struct Stamp {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        qint64 modified = 0; // nanoseconds since the epoch
        qint64 changed = 0;
        bool operator==(const Stamp &) const = default;
    };
    struct Entry {
        Stamp stamp;
        QByteArrayView line; // the index line with its CR LF; valid until the cache changes
    };

    // The cache file for the index at INDEXFILE.
    static QString fileFor(const QString &indexFile);
    // The stamp of FILE as it is now (following links); false when it
    // cannot be had.
    static bool stampOf(const QString &file, Stamp &stamp);
#ifdef Q_OS_UNIX
    // The stamp of what INFO describes.
    static Stamp stampOf(const struct stat &info);
#endif

    // Loads the cache file unless what is in memory is what it holds; a
    // file that is missing, damaged or of another version leaves the cache
    // empty.
    void load(const QString &file);
    // Writes the cache file when the entries changed since they were
    // loaded or written. A failed write leaves the cache to be rebuilt.
    void save(const QString &file);
    // Forgets everything, in memory and in FILE.
    void clear(const QString &file);

    // The entry of FOLDER, or none; marks it met.
    std::optional<Entry> find(const QByteArray &folder);
    void put(QByteArrayView folder, const Stamp &stamp, QByteArrayView line);
    // Holds no entry (none loaded, or none put since it was cleared).
    bool isEmpty() const
    {
        return m_live == 0;
    }
    // Makes an empty cache ready for FOLDERS entries of BYTES in all.
    void reserve(size_t folders, qsizetype bytes);
    // Keeps only the folders marked by find() or put() since the last call.
    void keepOnlyMet();

    // Serialises rebuilds that share this cache (the window's thread and a
    // worker).
    std::mutex mutex;
    // Above zero while the window's thread waits to change the index: a
    // rebuild that yields (the worker's) gives up at its next folder and
    // lets go of the cache and the index, to be run again.
    std::atomic<int> wanted{0};
    // Forgets which folders a rebuild given up half way has met.
    void abandonRound()
    {
        ++m_round;
    }

private:
    // The records as the cache file holds them (a header's room, then per
    // folder its stamp, the sizes, the folder's name and the line), one
    // after another in one block; a table of their offsets finds them by
    // the folder's name. A record replaced or dropped stays in the block
    // until the cache is written or loaded again.
    static constexpr quint32 kEmpty = 0xFFFFFFFF; // a slot never used
    static constexpr quint32 kGone = 0xFFFFFFFE;  // a slot whose record was dropped
    struct Slot {
        quint32 at = kEmpty; // the record's offset in m_records
        quint32 hash = 0;    // of the folder's name
        quint32 met = 0;     // the round of keepOnlyMet() that last met it
    };
    QByteArray m_records;
    size_t m_held = 0;         // records in m_records, in use or not
    std::vector<Slot> m_slots; // a power of two long, at most half of it used
    size_t m_live = 0;         // slots holding a record
    size_t m_filled = 0;       // slots not empty: those and the dropped ones
    QByteArrayView folderAt(quint32 at) const;
    // The slot holding FOLDER, or where it would go as -1 - slot.
    qint64 slotOf(QByteArrayView folder, quint32 hash) const;
    Entry entryAt(quint32 at) const;
    // Grows the table (and drops the dropped slots) before it is half full.
    void makeRoom();
    // Enters the record at AT for FOLDER in the table, in place of one for
    // the same folder.
    void place(quint32 at, QByteArrayView folder, quint32 hash, quint32 met);
    // Puts RECORD in the slot FOUND by slotOf().
    void placeAt(qint64 found, const Slot &record);
    // Holds no record.
    void forget();
    // Holds the records of a cache file's BYTES; false (and empty) when
    // they are damaged or of another version. CHECKED: the bytes were just
    // made here, so their checksum need not be worked out again.
    bool take(QByteArray bytes, bool checked = false);
    quint32 m_round = 1;
    bool m_dirty = false;
    Stamp m_fileStamp; // of the cache file as last loaded or written
    bool m_fileKnown = false;
};

struct IndexRebuild {
    struct Unreadable {
        QString folder;
        QString why;
    };
    bool noFolders = false;         // the index and its cache were removed
    QVector<Unreadable> unreadable; // settings files that could not be read
    qsizetype folders = 0;          // recipe folders listed
    qsizetype read = 0;             // settings files read (not taken from the cache)
    qsizetype arriving = 0;         // folders of a synced data folder still without their settings file
    bool written = false;           // the index file changed
    bool abandoned = false;         // given up for the window's thread: nothing written
    // The index (or, with no folder left, its removal) could not be written:
    // why. The recipes are read all the same; `lines` holds the index as the
    // folders give it, which the list is then made from.
    QString writeError;
    QByteArray lines;
};

// Held by the window's thread around a change of the index: a rebuild on a
// worker that shares CACHE gives way to it instead of making it wait for
// the whole rebuild.
class IndexClaim {
public:
    explicit IndexClaim(IndexCache &cache) : m_cache(cache) { ++m_cache.wanted; }
    ~IndexClaim() { --m_cache.wanted; }
    IndexClaim(const IndexClaim &) = delete;
    IndexClaim &operator=(const IndexClaim &) = delete;

private:
    IndexCache &m_cache;
};

struct RebuildOptions {
    // False: every settings file is read and the cache starts anew.
    bool useCache = true;
    // A settings file whose stamp is younger than this at the start is read
    // again at the next rebuild.
    qint64 settleNs = qint64(2000) * 1000 * 1000;
    // The rebuild gives up (abandoned, nothing written) as soon as an
    // IndexClaim on the cache is held.
    bool yields = false;
};

// Rebuilds the index INDEXFILE from the folders in DATAFOLDER, under the
// lock between processes. Takes unchanged settings files from CACHE (which
// it locks), as OPTIONS say. The index file is only written when its bytes
// change. Safe on any thread. An index that cannot be written or removed (a
// read-only data folder, a full disk) does not stop it: see
// IndexRebuild::writeError.
// The recipe folders of DATAFOLDER as the rebuild lists them (hidden ones
// too, the notebook's own folders left out), as their names' bytes; none
// when the folder cannot be listed.
QByteArrayList ListRecipeFolders(const QString &dataFolder);

IndexRebuild RebuildIndexFile(const QString &dataFolder, const QString &indexFile, IndexCache &cache,
                              const RebuildOptions &options = {});
