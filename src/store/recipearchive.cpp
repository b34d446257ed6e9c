#include "recipearchive.h"

#include "recipestore.h"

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

namespace {

// What a recipe archive may hold, on the way out and on the way in: a
// handful of files, the largest of them the photo.
constexpr qsizetype kMaxEntries = 1000;
constexpr qint64 kMaxEntryBytes = ReadLimit::Picture;
constexpr qint64 kMaxTotalBytes = ReadLimit::Picture + (qint64(64) << 20);

// ---------------------------------------------------------------- names

constexpr quint16 kUtf8NameFlag = 0x0800;
constexpr quint16 kEncryptedFlag = 0x0001;

struct EncodedName {
    QByteArray bytes;
    bool utf8 = false;
};

// CP932 when the name goes there and back unchanged (an unmapped character
// sets the error; a fallback mapping such as the yen sign onto 0x5C would
// come back as a different character), otherwise UTF-8.
EncodedName encodeEntryName(const QString &name)
{
    QStringEncoder encoder("CP932");
    if (encoder.isValid()) {
        const QByteArray bytes = encoder(name);
        if (!encoder.hasError()) {
            QStringDecoder decoder("CP932");
            const QString back = decoder(bytes);
            if (!decoder.hasError() && back == name)
                return {bytes, false};
        }
    }
    return {name.toUtf8(), true};
}

// Decodes a stored name; false when the bytes are not valid in their encoding.
bool decodeEntryName(const QByteArray &bytes, bool utf8, QString &name)
{
    QStringDecoder decoder(utf8 ? "UTF-8" : "CP932");
    if (!decoder.isValid())
        return false;
    name = decoder(bytes);
    return !decoder.hasError();
}

// ---------------------------------------------------------------- writing

void put16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

QString exportError(const QString &reason)
{
    return QString::asprintf("Zipfile could not be created%sReason: %s", "\n", reason.toUtf8().constData());
}

// The MS-DOS date and time of a file, clamped to the range the format holds.
void dosDateTime(const QDateTime &when, quint16 &date, quint16 &time)
{
    QDateTime t = when.isValid() ? when.toLocalTime() : QDateTime::currentDateTime();
    if (t.date().year() < 1980)
        t = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    if (t.date().year() > 2107)
        t = QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58));
    date = quint16(((t.date().year() - 1980) << 9) | (t.date().month() << 5) | t.date().day());
    time = quint16((t.time().hour() << 11) | (t.time().minute() << 5) | (t.time().second() / 2));
}

// Raw deflate (no zlib header) at zlib's default level.
QByteArray rawDeflate(const QByteArray &data, const QString &entry)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ArchiveError(exportError(QStringLiteral("%1: deflate could not start").arg(entry)));
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw ArchiveError(exportError(QStringLiteral("%1: deflate failed").arg(entry)));
    out.resize(qsizetype(produced));
    return out;
}

// The regular files below `folder`, sub-folders entered where the listing
// meets them, in name order. Only what is the recipe's own goes into the
// archive: a link (to a file or a folder, anywhere it may lead), a named
// pipe or a device is left out. A folder that cannot be listed, or an entry
// that cannot be looked at, stops the export: an archive without them would
// pass for the whole recipe.
void collectFiles(const QString &folder, QStringList &files)
{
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
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        struct stat info;
        if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            failure = QStringLiteral("ファイルを読めません: %1\n%2")
                          .arg(QDir::toNativeSeparators(folder + QLatin1Char('/') + QFile::decodeName(name)),
                               qt_error_string(errno));
            break;
        }
        if (S_ISDIR(info.st_mode) || S_ISREG(info.st_mode))
            entries.push_back({QFile::decodeName(name), S_ISDIR(info.st_mode)});
    }
    ::closedir(dir);
    if (!failure.isEmpty())
        throw ArchiveError(exportError(failure));
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    for (const Entry &entry : entries) {
        const QString entryPath = folder + QLatin1Char('/') + entry.name;
        if (entry.folder)
            collectFiles(entryPath, files);
        else
            files << entryPath;
    }
}

// ---------------------------------------------------------------- reading

QString importError(const QString &archive, const QString &why)
{
    return QStringLiteral("レシピファイルを読み込めません: %1\n%2").arg(QDir::toNativeSeparators(archive), why);
}

constexpr qsizetype kMaxNameBytes = 255;  // one part of a path
constexpr qsizetype kMaxPathBytes = 4095; // a whole path

class UnzipHandle {
public:
    explicit UnzipHandle(const QString &path) : m_file(unzOpen64(QFile::encodeName(path).constData())) {}
    ~UnzipHandle()
    {
        if (m_file)
            unzClose(m_file);
    }
    UnzipHandle(const UnzipHandle &) = delete;
    UnzipHandle &operator=(const UnzipHandle &) = delete;
    unzFile get() const { return m_file; }

private:
    unzFile m_file;
};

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
    int close()
    {
        const int result = unzCloseCurrentFile(m_file);
        m_file = nullptr;
        return result;
    }

private:
    unzFile m_file;
};

struct PlannedEntry {
    QString name;      // as decoded, for messages
    QStringList parts; // path below TEMP
    bool folder = false;
    quint64 size = 0;
    unz64_file_pos position{};
};

// The entry's path below the scratch folder, or a reason it cannot have one.
QString entryParts(const QString &name, QStringList &parts, bool &folder)
{
    parts.clear();
    folder = name.endsWith(QLatin1Char('\\')) || name.endsWith(QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/')))
        return QStringLiteral("絶対パスの項目が含まれています: %1").arg(name);
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return QStringLiteral("ドライブ名の付いた項目が含まれています: %1").arg(name);
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("名前に制御文字を含む項目があります: %1").arg(name);
    const QStringList raw = name.split(QRegularExpression(QStringLiteral("[\\\\/]")));
    for (const QString &part : raw) {
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        if (part == QLatin1String(".."))
            return QStringLiteral("上位のフォルダを指す項目が含まれています: %1").arg(name);
        if (QFile::encodeName(part).size() > kMaxNameBytes)
            return QStringLiteral("名前が長すぎる項目が含まれています: %1").arg(name.left(80) + QStringLiteral("…"));
        parts << part;
    }
    if (parts.isEmpty() && !folder)
        return QStringLiteral("名前のない項目が含まれています");
    return QString();
}

} // namespace

void RecipeArchive::SAVERECIPEZIPFILE(const QString &RECIPEDIR, const QString &OUTFILENAME)
{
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
        std::vector<QByteArray> central; // the central directory records
        quint64 offset = 0;
        qint64 total = 0;
        for (const QString &file : files) {
            QString entry = RECIPEDIR + QLatin1Char('/') + sourceDir.relativeFilePath(file);
            entry.replace(QLatin1Char('/'), QLatin1Char('\\'));

            QByteArray data;
            try {
                data = ReadRegularFile(file, kMaxEntryBytes);
            } catch (const KitchoraError &e) {
                throw ArchiveError(exportError(e.message()));
            }
            // Nothing is written that an import would refuse.
            total += data.size();
            if (total > kMaxTotalBytes)
                throw ArchiveError(exportError(QStringLiteral("レシピのファイルが合わせて %1 MB を超えます: %2")
                                                   .arg(kMaxTotalBytes >> 20)
                                                   .arg(QDir::toNativeSeparators(source))));

            const EncodedName name = encodeEntryName(entry);
            if (name.bytes.size() > 0xFFFF)
                throw ArchiveError(exportError(QStringLiteral("%1: name too long").arg(entry)));

            const quint32 crc = quint32(
                crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
            QByteArray packed = rawDeflate(data, entry);
            quint16 method = Z_DEFLATED;
            quint16 version = 20;
            if (packed.size() >= data.size()) {
                packed = data;
                method = 0;
                version = 10;
            }
            const quint16 flags = name.utf8 ? kUtf8NameFlag : 0;
            quint16 date = 0, time = 0;
            dosDateTime(QFileInfo(file).lastModified(), date, time);

            if (offset >= 0xFFFFFFFFull)
                throw ArchiveError(exportError(QStringLiteral("%1: archive too large").arg(entry)));

            QByteArray local;
            put32(local, 0x04034B50);
            put16(local, version);
            put16(local, flags);
            put16(local, method);
            put16(local, time);
            put16(local, date);
            put32(local, crc);
            put32(local, quint32(packed.size()));
            put32(local, quint32(data.size()));
            put16(local, quint32(name.bytes.size()));
            put16(local, 0); // no extra field
            local.append(name.bytes);

            QByteArray record;
            put32(record, 0x02014B50);
            put16(record, version); // made by: MS-DOS host, same version
            put16(record, version);
            put16(record, flags);
            put16(record, method);
            put16(record, time);
            put16(record, date);
            put32(record, crc);
            put32(record, quint32(packed.size()));
            put32(record, quint32(data.size()));
            put16(record, quint32(name.bytes.size()));
            put16(record, 0); // extra field
            put16(record, 0); // comment
            put16(record, 0); // disk number
            put16(record, 0); // internal attributes
            put32(record, 0); // external attributes
            put32(record, quint32(offset));
            record.append(name.bytes);
            central.push_back(record);

            if (device.write(local) != local.size() || device.write(packed) != packed.size())
                return false;
            offset += quint64(local.size()) + quint64(packed.size());
        }

        if (central.size() > 0xFFFF || offset >= 0xFFFFFFFFull)
            throw ArchiveError(exportError(QStringLiteral("too many or too large entries")));
        quint64 centralSize = 0;
        for (const QByteArray &record : central) {
            if (device.write(record) != record.size())
                return false;
            centralSize += quint64(record.size());
        }
        QByteArray end;
        put32(end, 0x06054B50);
        put16(end, 0); // this disk
        put16(end, 0); // disk with the central directory
        put16(end, quint32(central.size()));
        put16(end, quint32(central.size()));
        put32(end, quint32(centralSize));
        put32(end, quint32(offset));
        put16(end, 0); // no comment
        return device.write(end) == end.size();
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
        if (qsizetype(plan.size()) >= kMaxEntries)
            throw ArchiveError(
                importError(FILENAME, QStringLiteral("項目が多すぎます (レシピは %1 個までです)。").arg(kMaxEntries)));
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        QByteArray rawName(qsizetype(info.size_filename), '\0');
        if (unzGetCurrentFileInfo64(zip.get(), &info, rawName.data(), uLong(rawName.size()), nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            break;

        PlannedEntry entry;
        if (!decodeEntryName(rawName, (info.flag & kUtf8NameFlag) != 0, entry.name))
            throw ArchiveError(importError(FILENAME, QStringLiteral("項目の名前を読み取れません。")));
        const QString why = entryParts(entry.name, entry.parts, entry.folder);
        if (!why.isEmpty())
            throw ArchiveError(importError(FILENAME, why));
        if (QFile::encodeName(temp + QLatin1Char('/') + entry.parts.join(QLatin1Char('/'))).size() > kMaxPathBytes)
            throw ArchiveError(importError(FILENAME, QStringLiteral("名前が長すぎる項目が含まれています: %1")
                                                         .arg(entry.name.left(80) + QStringLiteral("…"))));
        if (info.flag & kEncryptedFlag)
            throw ArchiveError(
                importError(FILENAME, QStringLiteral("暗号化された項目は読み込めません: %1").arg(entry.name)));
        if (!entry.folder && info.compression_method != 0 && info.compression_method != Z_DEFLATED)
            throw ArchiveError(
                importError(FILENAME, QStringLiteral("対応していない圧縮方式の項目です: %1").arg(entry.name)));

        // A link already lying in the scratch folder could lead a path out
        // of it; nothing on the way may be one.
        QString walk = temp;
        for (const QString &part : std::as_const(entry.parts)) {
            walk += QLatin1Char('/') + part;
            if (QFileInfo(walk).isSymLink())
                throw ArchiveError(importError(
                    FILENAME, QStringLiteral("作業フォルダの外を指す項目が含まれています: %1").arg(entry.name)));
        }
        const QString target = QDir::cleanPath(walk);
        if (target != temp && !target.startsWith(temp + QLatin1Char('/')))
            throw ArchiveError(importError(
                FILENAME, QStringLiteral("作業フォルダの外を指す項目が含まれています: %1").arg(entry.name)));

        // What the entries unpack to, as the table of contents gives it; an
        // entry that inflates to more than it said fails as corrupt below.
        entry.size = info.uncompressed_size;
        if (!entry.folder) {
            if (entry.size > quint64(kMaxEntryBytes))
                throw ArchiveError(
                    importError(FILENAME, QStringLiteral("大きすぎる項目が含まれています: %1 (%2 MB、%3 MB までです)")
                                              .arg(entry.name)
                                              .arg(entry.size >> 20)
                                              .arg(kMaxEntryBytes >> 20)));
            total += entry.size;
            if (total > quint64(kMaxTotalBytes))
                throw ArchiveError(importError(
                    FILENAME, QStringLiteral("項目を合わせると %1 MB を超えます。").arg(kMaxTotalBytes >> 20)));
        }
        unzGetFilePos64(zip.get(), &entry.position);
        plan.push_back(entry);
        step = unzGoToNextFile(zip.get());
    }
    if (step != UNZ_END_OF_LIST_OF_FILE)
        throw ArchiveError(importError(FILENAME, QStringLiteral("目次が壊れています。")));

    // Second pass: extract.
    for (PlannedEntry &entry : plan) {
        const QString target = temp + QLatin1Char('/') + entry.parts.join(QLatin1Char('/'));
        if (entry.folder) {
            if (!QDir().mkpath(target))
                throw FileError(QStringLiteral("フォルダを作成できません: %1").arg(QDir::toNativeSeparators(target)));
            continue;
        }
        const QString parent = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(parent))
            throw FileError(QStringLiteral("フォルダを作成できません: %1").arg(QDir::toNativeSeparators(parent)));

        const QString corrupt = importError(FILENAME, QStringLiteral("項目が壊れています: %1").arg(entry.name));
        if (unzGoToFilePos64(zip.get(), &entry.position) != UNZ_OK || unzOpenCurrentFile(zip.get()) != UNZ_OK)
            throw ArchiveError(corrupt);
        OpenEntry open(zip.get());
        // A scratch file: written straight, not synced to the disk (the save
        // into DATA is what has to last); a part left by a failure goes.
        QFile file(target);
        const auto cannotWrite = [&] {
            return FileError(QStringLiteral("ファイルを書き込めません: %1\n%2")
                                 .arg(QDir::toNativeSeparators(target), file.errorString()));
        };
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            throw cannotWrite();
        bool written = false;
        const auto removePart = qScopeGuard([&] {
            if (!written)
                file.remove();
        });
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        quint64 unpacked = 0;
        for (;;) {
            const int n = unzReadCurrentFile(zip.get(), buffer.data(), unsigned(buffer.size()));
            if (n < 0)
                throw ArchiveError(corrupt);
            if (n == 0)
                break;
            unpacked += quint64(n);
            if (unpacked > entry.size)
                throw ArchiveError(corrupt);
            if (file.write(buffer.constData(), n) != n)
                throw cannotWrite();
        }
        // The CRC is only checked once the whole entry was read.
        if (unpacked != entry.size || open.close() != UNZ_OK)
            throw ArchiveError(corrupt);
        file.close();
        if (file.error() != QFileDevice::NoError)
            throw cannotWrite();
        written = true;
    }

    m_desktop.processEvents();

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
    if (!QFileInfo::exists(FILENAME))
        throw ArchiveError(QStringLiteral("レシピファイル「%1」が見つかりません。").arg(FILENAME));
    AppFolders scratch;
    scratch.TEMP_FOLDER = SCRATCHFOLDER;
    const QString name = RecipeArchive(scratch, desktop).OPENRECIPEZIPFILE(FILENAME);
    // No folder: the recipe's files lie at the top level, and the scratch
    // folder itself is the recipe.
    const QString folder = name.isEmpty() ? SCRATCHFOLDER : SCRATCHFOLDER + QLatin1Char('/') + name;
    if (!store.OPENRECIPE(folder))
        return QString();
    Recipe shown = editor.recipe();
    shown.CURRECIPEDIR.clear();
    editor.takeStored(shown);
    if (beforeDraw)
        beforeDraw();
    editor.DRAWRECIPE();
    editor.setChanged(true);
    return folder;
}
