#pragma once
// The ZIP rules every recipe archive follows, shared by the ".kch" archive of
// one recipe and the backup of the whole data folder.
//
// Writing: entries are named with backslashes between folders; each entry is
// deflated at zlib's default level, or stored when deflate would not make it
// smaller; names are in the Japanese legacy code page (CP932) when every
// character goes there and back unchanged, otherwise in UTF-8 with the UTF-8
// name flag. An archive past 65,535 entries or 4 GB gets the ZIP64 records
// it then needs; a smaller one has none.
//
// Reading: every entry is checked from the table of contents before anything
// is written: its name must decode and land inside the target folder, no link
// may lie on its way, it must not be encrypted or packed by another method,
// and no entry may unpack to more than a recipe's file can hold.
#include "common/textfile.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <minizip/unzip.h>

#include <vector>

class QIODevice;

namespace RecipeZip {

// What one recipe may hold, on the way out and on the way in: a handful of
// files, the largest of them the photo.
constexpr qsizetype MaxEntries = 1000;
constexpr qint64 MaxEntryBytes = ReadLimit::Picture;
constexpr qint64 MaxTotalBytes = ReadLimit::Picture + (qint64(64) << 20);

// "Zipfile could not be created" with the reason: the message of every
// failed write of an archive.
QString exportError(const QString &reason);
// "レシピファイルを読み込めません" naming the archive, and why.
QString importError(const QString &archive, const QString &why);

// Appends the regular files below `folder` to `files`, sub-folders entered
// where the listing meets them, in name order. A link (to a file or a
// folder), a named pipe or a device is left out. Throws ArchiveError when a
// folder cannot be listed or an entry cannot be looked at: an archive without
// them would pass for the whole recipe.
void collectFiles(const QString &folder, QStringList &files);

// One entry, compressed and ready to be written. Making it is the slow part
// and touches nothing shared, so entries may be packed on several threads.
struct PackedEntry {
    QByteArray name; // encoded
    bool utf8 = false;
    QByteArray packed;
    quint32 crc = 0;
    quint64 size = 0;
    quint16 method = 0;
    quint16 date = 0, time = 0;
};
// `entry` uses backslashes between folders. Throws ArchiveError when the
// data cannot be deflated or the name is too long for the format.
PackedEntry packEntry(const QString &entry, const QByteArray &data, const QDateTime &modified);

// Writes entries one after another into a device, then the central
// directory. A false return means the device refused bytes.
class ZipWriter {
public:
    explicit ZipWriter(QIODevice &device) : m_device(device) {}
    bool add(const PackedEntry &entry);
    bool finish();
    qsizetype count() const { return qsizetype(m_central.size()); }

private:
    QIODevice &m_device;
    std::vector<QByteArray> m_central;
    quint64 m_offset = 0;
};

// An open archive, closed on every path. It is read through a cache of a
// few large blocks: for every entry minizip goes back and forth between the
// table of contents at the end of the file and the entry, and reads its
// headers in small pieces, each of which would be a system call.
class UnzipHandle {
public:
    explicit UnzipHandle(const QString &path);
    ~UnzipHandle()
    {
        if (m_file)
            unzClose(m_file);
    }
    UnzipHandle(const UnzipHandle &) = delete;
    UnzipHandle &operator=(const UnzipHandle &) = delete;
    unzFile get() const { return m_file; }

private:
    unzFile m_file = nullptr;
};

struct PlannedEntry {
    QString name;      // as decoded, for messages
    QStringList parts; // path below the target folder
    bool folder = false;
    quint64 size = 0;
    unz64_file_pos position{};
};

// Reads the archive's current entry from the table of contents and checks
// it against every rule above, for unpacking below `target` (an absolute
// path). Throws ArchiveError naming `archive` when the entry breaks one;
// returns false when the table of contents itself cannot be read.
bool planEntry(unzFile zip, const QString &archive, const QString &target, PlannedEntry &entry);

// Unpacks a planned file entry to `path`, whose folder exists. The CRC and
// the size are checked; a part left by a failure is removed. Throws
// ArchiveError for a corrupt entry and FileError when `path` cannot be
// written. `path` is written straight, not synced to the disk.
void extractEntry(unzFile zip, const QString &archive, const PlannedEntry &entry, const QString &path);

// An archive's file entries read into memory, for archives whose entries
// are read rather than unpacked (another program's export).
struct MemoryEntry {
    QString name; // as decoded, for messages
    quint64 size = 0;
    unz64_file_pos position{};
};
// The file entries of `zip` whose names end in `suffix` (any case), in the
// archive's order. Throws ArchiveError naming `archive` when the table of
// contents cannot be read or lists more than `maxEntries` of them.
std::vector<MemoryEntry> listEntries(unzFile zip, const QString &archive, const QString &suffix, qsizetype maxEntries);
// One listed entry's bytes. Throws ArchiveError for an encrypted entry, one
// packed by another method, a damaged one and one larger than `limit`.
QByteArray readEntry(unzFile zip, const QString &archive, const MemoryEntry &entry, qint64 limit);

} // namespace RecipeZip
