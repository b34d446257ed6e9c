/*
 * Writes and reads recipe ZIP archives on top of zlib and minizip. On the way out, collectFiles
 * gathers a folder's regular files in a stable order. packEntry then encodes each name and
 * deflates each file's bytes on its own, using per-thread converters and a per-thread deflate
 * stream. ZipWriter appends local headers and keeps the central records in memory until finish()
 * writes them and the end records. On the way in, UnzipHandle opens the archive through the
 * CachedFile callbacks, planEntry checks each table-of-contents entry, and extractEntry writes it
 * to disk, while listEntries and readEntry bring matching entries into memory instead. Every
 * refusal is thrown as ArchiveError or FileError, carrying a message built by exportError or
 * importError.
 */
#include "zipformat.h"

#include "common/errors.h"
#include "common/recipefiles.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <QStringEncoder>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RecipeZip {

namespace {

// Bit 11 of the general-purpose flags: when it is set the name bytes are UTF-8, and when it is
// clear they are read and written as CP932.
constexpr quint16 kUtf8NameFlag = 0x0800;
// Bit 0 of the same flags; an entry with it set is refused by both planEntry and readEntry.
constexpr quint16 kEncryptedFlag = 0x0001;

// Measured in encoded bytes, so a single part of 256 bytes is refused even if it has far fewer
// characters.
constexpr qsizetype kMaxNameBytes = 255;  // one part of a path
// Checked by planEntry on the target folder plus every part joined with '/'; a path of 4096
// encoded bytes is refused.
constexpr qsizetype kMaxPathBytes = 4095; // a whole path

// The bytes that go into both headers, and whether they are UTF-8, which tells ZipWriter::add to
// set kUtf8NameFlag.
struct EncodedName {
    QByteArray bytes;
    bool utf8 = false;
};

// CP932 when the name goes there and back unchanged (an unmapped character
// sets the error; a fallback mapping such as the yen sign onto 0x5C would
// come back as a different character), otherwise UTF-8.
EncodedName encodeEntryName(const QString &name)
{
    // Opening a converter costs more than converting a name: each thread
    // keeps its own pair, opened again after an error (resetState() does
    // not clear it).
    thread_local QStringEncoder encoder("CP932");
    thread_local QStringDecoder decoder("CP932");
    // Starts as UTF-8, so an invalid converter or any failure below leaves the UTF-8 form in
    // place.
    EncodedName out{name.toUtf8(), true};
    if (encoder.isValid() && decoder.isValid()) {
        const QByteArray bytes = encoder(name);
        if (!encoder.hasError()) {
            const QString back = decoder(bytes);
            // Only a round trip that gives back the exact string chooses CP932; comparing back
            // catches characters that encode without error but decode as something else.
            if (!decoder.hasError() && back == name)
                out = {bytes, false};
        }
    }
    // A converter keeps its error flag across calls, so without reopening, one failed name would
    // send every later name on this thread to UTF-8.
    if (encoder.hasError())
        encoder = QStringEncoder("CP932");
    if (decoder.hasError())
        decoder = QStringDecoder("CP932");
    return out;
}

// Decodes a stored name; false when the bytes are not valid in their encoding.
bool decodeEntryName(const QByteArray &bytes, bool utf8, QString &name)
{
    // As for encoding: each thread keeps its decoders (a backup has as many
    // names as files), opened again after an error. Stateless: each name
    // is whole, a sequence cut off at its end is an error.
    constexpr auto flags = QStringConverter::Flag::Stateless;
    thread_local QStringDecoder cp932("CP932", flags);
    thread_local QStringDecoder utf8Decoder("UTF-8", flags);
    // Only the UTF-8 flag is looked at; every name without it is read as CP932.
    QStringDecoder &decoder = utf8 ? utf8Decoder : cp932;
    if (!decoder.isValid())
        return false;
    name = decoder(bytes);
    if (!decoder.hasError())
        return true;
    // The decoder is reopened so its kept error flag does not fail the next name; name keeps
    // whatever was decoded, and callers treat false as unreadable.
    decoder = QStringDecoder(utf8 ? "UTF-8" : "CP932", flags);
    return false;
}

// Writes the low 16 bits in little-endian order, as ZIP stores integers; 0x12345 puts the bytes
// 0x45, 0x23 and drops the rest.
void put16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void put32(QByteArray &out, quint32 value)
{
    // Low half first, so 0x11223344 becomes the bytes 44 33 22 11.
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void put64(QByteArray &out, quint64 value)
{
    // Same little-endian order over 64 bits, used only for ZIP64 fields.
    put32(out, quint32(value & 0xFFFFFFFFu));
    put32(out, quint32(value >> 32));
}

// The MS-DOS date and time of a file, clamped to the range the format holds.
void dosDateTime(const QDateTime &when, quint16 &date, quint16 &time)
{
    // An invalid time stands for now; the DOS fields hold local time.
    QDateTime t = when.isValid() ? when.toLocalTime() : QDateTime::currentDateTime();
    // The year field is 7 bits counted from 1980, so only 1980 to 2107 fit; a time outside that
    // range takes the nearest end.
    if (t.date().year() < 1980)
        t = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    if (t.date().year() > 2107)
        t = QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58));
    // The year minus 1980 goes in bits 9 to 15, the month in bits 5 to 8 and the day in bits 0 to
    // 4.
    date = quint16(((t.date().year() - 1980) << 9) | (t.date().month() << 5) | t.date().day());
    // Seconds are stored halved, so an odd second rounds down: 59 is stored as 29 and read back as
    // 58.
    time = quint16((t.time().hour() << 11) | (t.time().minute() << 5) | (t.time().second() / 2));
}

// Raw deflate (no zlib header) at zlib's default level. Each thread keeps
// one stream and resets it: setting one up costs more than a small file.
QByteArray rawDeflate(const QByteArray &data, const QString &entry)
{
    // Ends the stream when the thread exits; ready records that deflateInit2 succeeded, so
    // deflateEnd runs only on a set-up stream.
    struct Stream {
        z_stream z{};
        bool ready = false;
        ~Stream()
        {
            if (ready)
                deflateEnd(&z);
        }
    };
    thread_local Stream stream;
    if (!stream.ready) {
        // Negative window bits select raw deflate, with no zlib header or Adler-32 trailer, which
        // is the form ZIP entries hold; 8 is zlib's default memory level.
        if (deflateInit2(&stream.z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw ArchiveError(exportError(QStringLiteral("%1: deflate could not start").arg(entry)));
        stream.ready = true;
    } else if (deflateReset(&stream.z) != Z_OK) {
        throw ArchiveError(exportError(QStringLiteral("%1: deflate could not start").arg(entry)));
    }
    z_stream &z = stream.z;
    // deflateBound gives room for all of the output, so one Z_FINISH call must reach Z_STREAM_END,
    // and any other result is treated as a failure.
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int result = deflate(&z, Z_FINISH);
    if (result != Z_STREAM_END)
        throw ArchiveError(exportError(QStringLiteral("%1: deflate failed").arg(entry)));
    // total_out counts only from the last reset, so it is this entry's compressed size.
    out.resize(qsizetype(z.total_out));
    return out;
}

// The entry's path below the target folder, or a reason it cannot have one.
QString entryParts(const QString &name, QStringList &parts, bool &folder)
{
    // Cleared first, so parts never carries a previous entry's components; the return is empty on
    // success and a message otherwise.
    parts.clear();
    // Both kinds of separator count, since these archives use backslashes and other tools use
    // slashes.
    folder = name.endsWith(QLatin1Char('\\')) || name.endsWith(QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/')))
        return QStringLiteral("絶対パスの項目が含まれています: %1").arg(name);
    // A name such as C:x is refused before splitting; otherwise "C:x" would pass as an ordinary
    // part.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return QStringLiteral("ドライブ名の付いた項目が含まれています: %1").arg(name);
    // Any control character, including NUL and tab, refuses the whole name.
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("名前に制御文字を含む項目があります: %1").arg(name);
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QStringList raw = name.split(separators);
    for (const QString &part : raw) {
        // Empty parts, from doubled or trailing separators, and "." are dropped, so a/./b//c gives
        // the parts a, b, c.
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        // ".." is refused wherever it appears rather than resolved, so even a/../b fails.
        if (part == QLatin1String(".."))
            return QStringLiteral("上位のフォルダを指す項目が含まれています: %1").arg(name);
        if (QFile::encodeName(part).size() > kMaxNameBytes)
            return QStringLiteral("名前が長すぎる項目が含まれています: %1").arg(name.left(80) + QStringLiteral("…"));
        parts << part;
    }
    // A folder name can end up with no parts, such as "./", which is accepted as the target
    // itself; a plain "." has no parts and no separator, so it is refused.
    if (parts.isEmpty() && !folder)
        return QStringLiteral("名前のない項目が含まれています");
    return QString();
}

// Closes the open entry on every path; close() reports the CRC check.
class OpenEntry {
public:
    explicit OpenEntry(unzFile file) : m_file(file) {}
    ~OpenEntry()
    {
        if (m_file)
            unzCloseCurrentFile(m_file);
    }
    OpenEntry(const OpenEntry &) = delete;
    OpenEntry &operator=(const OpenEntry &) = delete;
    // Hands the result to the caller and clears m_file, so the destructor does not close the entry
    // a second time.
    int close()
    {
        const int result = unzCloseCurrentFile(m_file);
        m_file = nullptr;
        return result;
    }

private:
    unzFile m_file;
};

// The archive file read through a cache of large blocks (see UnzipHandle).
struct CachedFile {
    // 256 KiB per block; a remaining request at least this large that no block covers skips the
    // cache.
    static constexpr qint64 kBlockBytes = 256 * 1024;
    // A cached window of the file from start to start+length; used holds the tick of its last use
    // and picks which block to replace.
    struct Block {
        quint64 start = 0;
        quint64 length = 0;
        quint64 used = 0;
        std::unique_ptr<char[]> bytes;
    };
    int fd = -1;
    // The size at open time, used for SEEK_END.
    quint64 size = 0;
    // The read position lives here rather than in the descriptor, since every read is a pread at
    // it.
    quint64 position = 0;
    quint64 tick = 0;
    // Set by any failed read and reported through cachedError.
    bool failed = false;
    // Two blocks, so one can stay on the table of contents while the other follows the entry as
    // minizip goes back and forth.
    std::array<Block, 2> blocks;

    // Fills OUT from the file at AT; the count read, -1 on an error.
    qint64 readAt(char *out, quint64 count, quint64 at)
    {
        for (;;) {
            // Retries only on EINTR; 0 means the end of the file.
            const ssize_t got = ::pread(fd, out, size_t(count), off_t(at));
            if (got >= 0)
                return qint64(got);
            if (errno != EINTR) {
                failed = true;
                return -1;
            }
        }
    }

    // Copies up to count bytes from position and advances position by what was copied; it returns
    // less only at the end of the file or on an error.
    quint64 read(char *out, quint64 count)
    {
        quint64 done = 0;
        while (done < count) {
            Block *block = nullptr;
            for (Block &b : blocks)
                if (b.length > 0 && position >= b.start && position < b.start + b.length)
                    block = &b;
            if (!block) {
                // A large piece goes straight to its reader.
                if (count - done >= quint64(kBlockBytes)) {
                    const qint64 got = readAt(out + done, count - done, position);
                    if (got <= 0)
                        break;
                    position += quint64(got);
                    done += quint64(got);
                    continue;
                }
                // Replaces the block with the smallest used stamp, the least recently used; a
                // block never used has stamp 0 and is taken first.
                block = &*std::min_element(blocks.begin(), blocks.end(),
                                           [](const Block &a, const Block &b) { return a.used < b.used; });
                if (!block->bytes)
                    block->bytes = std::make_unique<char[]>(size_t(kBlockBytes));
                // Length is cleared before the read, so a failed read leaves the block empty
                // rather than describing old bytes at a new start.
                block->length = 0;
                const qint64 got = readAt(block->bytes.get(), quint64(kBlockBytes), position);
                // At the end of the file this stops the loop, and the caller gets the bytes copied
                // so far.
                if (got <= 0)
                    break;
                block->start = position;
                block->length = quint64(got);
            }
            block->used = ++tick;
            // For example, with a block at 0 of length 262144 and position 262000, a request for
            // 500 bytes copies 144 now, and the next pass loads a block at 262144.
            const quint64 n = qMin(count - done, block->start + block->length - position);
            std::memcpy(out + done, block->bytes.get() + (position - block->start), size_t(n));
            position += n;
            done += n;
        }
        return done;
    }
};

voidpf ZCALLBACK cachedOpen(voidpf, const void *filename, int mode)
{
    // Only plain read mode is served; any write mode gets no handle.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    // Non-blocking, so that a named pipe put in the archive's place does not
    // hold the open; only a regular file is read.
    const int fd = ::open(static_cast<const char *>(filename), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat info;
    // fstat on the open descriptor checks the very file that will be read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // Freed by cachedClose.
    auto *file = new CachedFile;
    file->fd = fd;
    file->size = quint64(info.st_size);
    return file;
}

uLong ZCALLBACK cachedRead(voidpf, voidpf stream, void *buffer, uLong size)
{
    return uLong(static_cast<CachedFile *>(stream)->read(static_cast<char *>(buffer), size));
}

uLong ZCALLBACK cachedWrite(voidpf, voidpf, const void *, uLong)
{
    // Reports that no bytes were written; the handle is only ever opened for reading.
    return 0;
}

ZPOS64_T ZCALLBACK cachedTell(voidpf, voidpf stream)
{
    return static_cast<CachedFile *>(stream)->position;
}

long ZCALLBACK cachedSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *file = static_cast<CachedFile *>(stream);
    // Seeking only moves position, and nothing is read until the next read; a position past the
    // end then reads 0 bytes.
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        file->position = offset;
        return 0;
    case ZLIB_FILEFUNC_SEEK_CUR:
        file->position += offset;
        return 0;
    case ZLIB_FILEFUNC_SEEK_END:
        file->position = file->size + offset;
        return 0;
    default:
        return -1;
    }
}

int ZCALLBACK cachedClose(voidpf, voidpf stream)
{
    auto *file = static_cast<CachedFile *>(stream);
    const int result = ::close(file->fd);
    delete file;
    return result;
}

int ZCALLBACK cachedError(voidpf, voidpf stream)
{
    // Nonzero once any pread has failed on this handle.
    return static_cast<CachedFile *>(stream)->failed ? 1 : 0;
}

} // namespace

UnzipHandle::UnzipHandle(const QString &path)
{
    // Routes every minizip file call through CachedFile; the final null is the opaque pointer
    // handed back to each callback, which none of them uses.
    zlib_filefunc64_def functions{cachedOpen, cachedRead,  cachedWrite, cachedTell,
                                  cachedSeek, cachedClose, cachedError, nullptr};
    // On failure m_file stays null, which get() returns and the destructor skips.
    m_file = unzOpen2_64(QFile::encodeName(path).constData(), &functions);
}

QString exportError(const QString &reason)
{
    // The fixed text comes first and the reason follows on its own line.
    return QString::asprintf("Zipfile could not be created%sReason: %s", "\n", reason.toUtf8().constData());
}

QString importError(const QString &archive, const QString &why)
{
    // The archive path is shown with native separators, with the reason on the next line.
    return QStringLiteral("レシピファイルを読み込めません: %1\n%2").arg(QDir::toNativeSeparators(archive), why);
}

void collectFiles(const QString &folder, QStringList &files)
{
    // Uses POSIX directory calls on the encoded path so each entry can be examined without
    // following links.
    const QByteArray path = QFile::encodeName(folder);
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        throw ArchiveError(exportError(QStringLiteral("フォルダを読めません: %1\n%2")
                                           .arg(QDir::toNativeSeparators(folder), qt_error_string(errno))));
    struct Entry {
        QString name;
        bool folder;
    };
    std::vector<Entry> entries;
    QString failure;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        // Skips only "." and ".."; other names starting with a dot are kept.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        struct stat info;
        // AT_SYMLINK_NOFOLLOW makes a link report itself, so the regular-file and folder tests
        // below leave links out.
        if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            failure = QStringLiteral("ファイルを読めません: %1\n%2")
                          .arg(QDir::toNativeSeparators(folder + QLatin1Char('/') + QFile::decodeName(name)),
                               qt_error_string(errno));
            // Stops at the first entry that cannot be examined; the directory is closed before the
            // throw.
            break;
        }
        // A file a sync tool is still bringing is not the recipe's yet.
        if (S_ISREG(info.st_mode) && RecipeFiles::isSyncTemporary(QFile::decodeName(name)))
            continue;
        // Pipes, devices, sockets and links are skipped without a message.
        if (S_ISDIR(info.st_mode) || S_ISREG(info.st_mode))
            entries.push_back({QFile::decodeName(name), S_ISDIR(info.st_mode)});
    }
    ::closedir(dir);
    if (!failure.isEmpty())
        throw ArchiveError(exportError(failure));
    // A case-insensitive order with a case-sensitive tie-break is total, so "a.txt" comes before
    // "B.txt", which comes before "b.txt".
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    // Sub-folders are entered only after this folder's handle is closed, so a deep tree keeps one
    // directory open at a time.
    for (const Entry &entry : entries) {
        const QString entryPath = folder + QLatin1Char('/') + entry.name;
        if (entry.folder)
            collectFiles(entryPath, files);
        else
            files << entryPath;
    }
}

PackedEntry packEntry(const QString &entry, const QByteArray &data, const QDateTime &modified)
{
    PackedEntry out;
    const EncodedName name = encodeEntryName(entry);
    // The name length field is 16 bits, so 65,535 bytes is the most a name can have.
    if (name.bytes.size() > 0xFFFF)
        throw ArchiveError(exportError(QStringLiteral("%1: name too long").arg(entry)));
    out.name = name.bytes;
    out.utf8 = name.utf8;
    out.crc =
        quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
    out.size = quint64(data.size());
    out.packed = rawDeflate(data, entry);
    out.method = Z_DEFLATED;
    // Stored when deflate does not shrink the data: 100 bytes that deflate to 105 are kept as the
    // 100 raw bytes with method 0.
    if (out.packed.size() >= data.size()) {
        out.packed = data;
        out.method = 0;
    }
    dosDateTime(modified, out.date, out.time);
    return out;
}

bool ZipWriter::add(const PackedEntry &entry)
{
    // Entries beyond 4 GB into the archive give their offset in a ZIP64
    // extra field; the sizes of one entry always fit 32 bits.
    const bool zip64 = m_offset >= 0xFFFFFFFFull;
    // Version needed to extract: 4.5 with ZIP64, 1.0 for a stored entry and 2.0 for a deflated
    // one.
    const quint16 version = zip64 ? 45 : entry.method == 0 ? 10 : 20;
    const quint16 flags = entry.utf8 ? kUtf8NameFlag : 0;

    QByteArray local;
    put32(local, 0x04034B50);
    put16(local, version);
    put16(local, flags);
    put16(local, entry.method);
    put16(local, entry.time);
    put16(local, entry.date);
    put32(local, entry.crc);
    put32(local, quint32(entry.packed.size()));
    put32(local, quint32(entry.size));
    put16(local, quint32(entry.name.size()));
    put16(local, 0); // no extra field
    local.append(entry.name);

    QByteArray record;
    put32(record, 0x02014B50);
    put16(record, version); // made by: MS-DOS host, same version
    put16(record, version);
    put16(record, flags);
    put16(record, entry.method);
    put16(record, entry.time);
    put16(record, entry.date);
    put32(record, entry.crc);
    put32(record, quint32(entry.packed.size()));
    put32(record, quint32(entry.size));
    put16(record, quint32(entry.name.size()));
    // 12 bytes: a 4-byte extra-field header followed by the 8-byte offset appended below.
    put16(record, zip64 ? 12 : 0); // extra field
    put16(record, 0);              // comment
    put16(record, 0);              // disk number
    put16(record, 0);              // internal attributes
    put32(record, 0);              // external attributes
    // All ones tells a reader to take the offset from the ZIP64 extra field.
    put32(record, zip64 ? 0xFFFFFFFFu : quint32(m_offset));
    record.append(entry.name);
    if (zip64) {
        // Tag 0x0001 marks the ZIP64 extra field; its data length of 8 covers the offset alone.
        put16(record, 0x0001);
        put16(record, 8);
        put64(record, m_offset);
    }
    // Central records are kept in the order of the add() calls, and finish() writes them in that
    // order.
    m_central.push_back(record);

    if (m_device.write(local) != local.size() || m_device.write(entry.packed) != entry.packed.size())
        return false;
    // Advances only after both writes succeeded, so m_offset is always where the next local header
    // starts.
    m_offset += quint64(local.size()) + quint64(entry.packed.size());
    return true;
}

bool ZipWriter::finish()
{
    // The central directory begins right where the last entry ended.
    const quint64 centralOffset = m_offset;
    quint64 centralSize = 0;
    for (const QByteArray &record : m_central) {
        if (m_device.write(record) != record.size())
            return false;
        centralSize += quint64(record.size());
    }
    const quint64 count = m_central.size();
    // Any value that does not fit its field in the classic end record turns on ZIP64; 0xFFFF and
    // 0xFFFFFFFF count too, since they are the markers.
    const bool zip64 = count >= 0xFFFF || centralOffset >= 0xFFFFFFFFull || centralSize >= 0xFFFFFFFFull;
    QByteArray end;
    if (zip64) {
        // The ZIP64 end record sits right after the central directory, and the locator that
        // follows points back to it.
        const quint64 recordOffset = centralOffset + centralSize;
        put32(end, 0x06064B50);
        put64(end, 44); // the size of the rest of this record
        put16(end, 45);
        put16(end, 45);
        put32(end, 0); // this disk
        put32(end, 0); // disk with the central directory
        put64(end, count);
        put64(end, count);
        put64(end, centralSize);
        put64(end, centralOffset);
        put32(end, 0x07064B50);
        put32(end, 0); // disk with the ZIP64 end record
        put64(end, recordOffset);
        put32(end, 1); // disks
    }
    put32(end, 0x06054B50);
    put16(end, 0); // this disk
    put16(end, 0); // disk with the central directory
    // With ZIP64 these classic fields hold the all-ones markers, and readers take the real values
    // from the ZIP64 record.
    put16(end, zip64 ? 0xFFFF : quint32(count));
    put16(end, zip64 ? 0xFFFF : quint32(count));
    put32(end, zip64 ? 0xFFFFFFFFu : quint32(centralSize));
    put32(end, zip64 ? 0xFFFFFFFFu : quint32(centralOffset));
    put16(end, 0); // no comment
    return m_device.write(end) == end.size();
}

bool planEntry(unzFile zip, const QString &archive, const QString &target, PlannedEntry &entry)
{
    unz_file_info64 info{};
    // The first call only learns the name length; the second fills a buffer of exactly that size.
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    QByteArray rawName(qsizetype(info.size_filename), '\0');
    if (unzGetCurrentFileInfo64(zip, &info, rawName.data(), uLong(rawName.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;

    // Reset so that no field of a previously planned entry survives.
    entry = PlannedEntry();
    if (!decodeEntryName(rawName, (info.flag & kUtf8NameFlag) != 0, entry.name))
        throw ArchiveError(importError(archive, QStringLiteral("項目の名前を読み取れません。")));
    const QString why = entryParts(entry.name, entry.parts, entry.folder);
    if (!why.isEmpty())
        throw ArchiveError(importError(archive, why));
    // Checked on the whole path the entry would get, which entryParts cannot see.
    if (QFile::encodeName(target + QLatin1Char('/') + entry.parts.join(QLatin1Char('/'))).size() > kMaxPathBytes)
        throw ArchiveError(importError(
            archive,
            QStringLiteral("名前が長すぎる項目が含まれています: %1").arg(entry.name.left(80) + QStringLiteral("…"))));
    if (info.flag & kEncryptedFlag)
        throw ArchiveError(
            importError(archive, QStringLiteral("暗号化された項目は読み込めません: %1").arg(entry.name)));
    // Folder entries skip the method check because they have no data to unpack.
    if (!entry.folder && info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        throw ArchiveError(
            importError(archive, QStringLiteral("対応していない圧縮方式の項目です: %1").arg(entry.name)));

    // A link already lying in the target folder could lead a path out of
    // it; nothing on the way may be one.
    // Below a part that is not there, nothing is.
    QString walk = target;
    // Each prefix is examined with lstat, so a link is seen as a link rather than as what it
    // points to.
    for (const QString &part : std::as_const(entry.parts)) {
        walk += QLatin1Char('/') + part;
        struct stat onWay;
        if (::lstat(QFile::encodeName(walk).constData(), &onWay) != 0)
            break;
        if (S_ISLNK(onWay.st_mode))
            throw ArchiveError(
                importError(archive, QStringLiteral("作業フォルダの外を指す項目が含まれています: %1").arg(entry.name)));
    }
    // The prefix walked so far, once cleaned, must be the target itself or lie below it.
    const QString cleaned = QDir::cleanPath(walk);
    if (cleaned != target && !cleaned.startsWith(target + QLatin1Char('/')))
        throw ArchiveError(
            importError(archive, QStringLiteral("作業フォルダの外を指す項目が含まれています: %1").arg(entry.name)));

    // What the entry unpacks to, as the table of contents gives it; an entry
    // that inflates to more than it said fails as corrupt when unpacked.
    entry.size = info.uncompressed_size;
    // The size limit applies only to files.
    if (!entry.folder && entry.size > quint64(MaxEntryBytes))
        throw ArchiveError(
            importError(archive, QStringLiteral("大きすぎる項目が含まれています: %1 (%2 MB、%3 MB までです)")
                                     .arg(entry.name)
                                     .arg(entry.size >> 20)
                                     .arg(MaxEntryBytes >> 20)));
    // Keeps the entry's place so extractEntry can return to it after the whole archive was
    // planned.
    unzGetFilePos64(zip, &entry.position);
    return true;
}

void extractEntry(unzFile zip, const QString &archive, const PlannedEntry &entry, const QString &path)
{
    // Built once for every corrupt-entry path below.
    const QString corrupt = importError(archive, QStringLiteral("項目が壊れています: %1").arg(entry.name));
    unz64_file_pos position = entry.position;
    if (unzGoToFilePos64(zip, &position) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        throw ArchiveError(corrupt);
    // From here on the entry is closed on every exit, including a throw.
    OpenEntry open(zip);
    const QByteArray name = QFile::encodeName(path);
    const auto cannotWrite = [&](int error) {
        return FileError(QStringLiteral("ファイルを書き込めません: %1\n%2")
                             .arg(QDir::toNativeSeparators(path), qt_error_string(error)));
    };
    // O_TRUNC replaces any existing file; the mode is narrowed by the process umask.
    int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw cannotWrite(errno);
    bool written = false;
    // On any throw the descriptor is closed and the partial file unlinked; written is set only
    // after the final close succeeds.
    const auto removePart = qScopeGuard([&] {
        if (fd >= 0)
            ::close(fd);
        if (!written)
            ::unlink(name.constData());
    });
    // One buffer for a whole entry up to its size, so that a recipe's file
    // goes out in one write.
    thread_local QByteArray buffer(256 * 1024, Qt::Uninitialized);
    quint64 unpacked = 0;
    for (;;) {
        // 0 ends the data; a negative value is a minizip error, including damaged compressed data.
        const int n = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()));
        if (n < 0)
            throw ArchiveError(corrupt);
        if (n == 0)
            break;
        unpacked += quint64(n);
        // Stops as soon as more than the listed size arrives, before those bytes are written.
        if (unpacked > entry.size)
            throw ArchiveError(corrupt);
        for (qsizetype at = 0; at < n;) {
            const ssize_t put = ::write(fd, buffer.constData() + at, size_t(n - at));
            if (put < 0 && errno == EINTR)
                continue;
            // A partial write continues from at; a write that returns 0 is reported as ENOSPC.
            if (put <= 0)
                throw cannotWrite(put < 0 ? errno : ENOSPC);
            at += put;
        }
    }
    // The CRC is only checked once the whole entry was read.
    if (unpacked != entry.size || open.close() != UNZ_OK)
        throw ArchiveError(corrupt);
    // close's own result is checked, since a deferred write error can show up only there.
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        throw cannotWrite(errno);
    written = true;
}

std::vector<MemoryEntry> listEntries(unzFile zip, const QString &archive, const QString &suffix, qsizetype maxEntries)
{
    std::vector<MemoryEntry> entries;
    const QString unreadable = importError(archive, QStringLiteral("目次を読み取れません。"));
    int step = unzGoToFirstFile(zip);
    if (step != UNZ_OK)
        throw ArchiveError(unreadable);
    for (; step == UNZ_OK; step = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw ArchiveError(unreadable);
        QByteArray rawName(qsizetype(info.size_filename), '\0');
        if (unzGetCurrentFileInfo64(zip, &info, rawName.data(), uLong(rawName.size()), nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            throw ArchiveError(unreadable);
        MemoryEntry entry;
        if (!decodeEntryName(rawName, (info.flag & kUtf8NameFlag) != 0, entry.name))
            entry.name = QString::fromLatin1(rawName);
        // Folder entries and names without the suffix are skipped and do not count toward
        // maxEntries.
        if (entry.name.endsWith(QLatin1Char('/')) || !entry.name.endsWith(suffix, Qt::CaseInsensitive))
            continue;
        // Checked before adding, so exactly maxEntries matches are accepted and one more throws.
        if (qsizetype(entries.size()) >= maxEntries)
            throw ArchiveError(
                importError(archive, QStringLiteral("項目が多すぎます (%1 個までです)").arg(maxEntries)));
        entry.size = info.uncompressed_size;
        unzGetFilePos64(zip, &entry.position);
        entries.push_back(entry);
    }
    // The loop ends on any step that is not OK; only reaching the end of the list counts as
    // success.
    if (step != UNZ_END_OF_LIST_OF_FILE)
        throw ArchiveError(unreadable);
    return entries;
}

QByteArray readEntry(unzFile zip, const QString &archive, const MemoryEntry &entry, qint64 limit)
{
    const QString corrupt = importError(archive, QStringLiteral("項目が壊れています: %1").arg(entry.name));
    // Checked against the listed size before any memory is allocated.
    if (entry.size > quint64(limit))
        throw ArchiveError(importError(
            archive,
            QStringLiteral("大きすぎる項目が含まれています: %1 (%2 MB までです)").arg(entry.name).arg(limit >> 20)));
    unz64_file_pos position = entry.position;
    unz_file_info64 info{};
    // The flags and method are read again at the entry's place, since MemoryEntry keeps neither.
    if (unzGoToFilePos64(zip, &position) != UNZ_OK ||
        unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        throw ArchiveError(corrupt);
    if (info.flag & kEncryptedFlag)
        throw ArchiveError(
            importError(archive, QStringLiteral("暗号化された項目は読み込めません: %1").arg(entry.name)));
    if (info.compression_method != 0 && info.compression_method != Z_DEFLATED)
        throw ArchiveError(
            importError(archive, QStringLiteral("対応していない圧縮方式の項目です: %1").arg(entry.name)));
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        throw ArchiveError(corrupt);
    OpenEntry open(zip);
    // Sized to the listed size; a listed 0-byte entry skips the loop and goes straight to the
    // extra-byte check.
    QByteArray bytes(qsizetype(entry.size), Qt::Uninitialized);
    // One byte more than the table of contents says, to see an entry that
    // inflates to more.
    QByteArray more(1, '\0');
    qsizetype got = 0;
    while (got < bytes.size()) {
        // Asks for at most 1 MiB per call.
        const int n =
            unzReadCurrentFile(zip, bytes.data() + got, unsigned(std::min<qsizetype>(bytes.size() - got, 1 << 20)));
        // A 0 before the listed size is reached means the entry inflates to less than it said.
        if (n <= 0)
            throw ArchiveError(corrupt);
        got += n;
    }
    // After the listed size, one more read must return 0; the close then reports the CRC check.
    if (unzReadCurrentFile(zip, more.data(), 1) != 0 || open.close() != UNZ_OK)
        throw ArchiveError(corrupt);
    return bytes;
}

} // namespace RecipeZip
