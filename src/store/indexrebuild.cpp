#include "indexrebuild.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>
#include <zlib.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// "KCHIDXC" and a byte for the version; a change of the layout below or of
// the index line's form takes a new version, which throws away older caches.
constexpr char kMagic[8] = {'K', 'C', 'H', 'I', 'D', 'X', 'C', 1};
constexpr qint64 kMaxCacheBytes = qint64(512) << 20;

struct Header {
    char magic[8];
    quint32 endian; // 0x01020304 as written: another machine's cache is not read
    quint32 count;
    quint64 bodySize;
    quint32 bodyCrc;
    quint32 reserved;
};

struct Record {
    IndexCache::Stamp stamp;
    quint32 folderSize;
    quint32 lineSize;
};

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
    return indexFile + QStringLiteral(".cache");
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

void IndexCache::load(const QString &file)
{
    bool ok = false;
    const Stamp now = StampOf(file, ok);
    if (ok && m_fileKnown && now == m_fileStamp)
        return; // what is in memory
    m_entries.clear();
    m_dirty = true;
    m_fileKnown = false;
    if (!ok || now.size < qint64(sizeof(Header)) || now.size > kMaxCacheBytes)
        return;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    if (bytes.size() < qsizetype(sizeof(Header)))
        return;
    Header header;
    std::memcpy(&header, bytes.constData(), sizeof header);
    const char *body = bytes.constData() + sizeof header;
    const qsizetype bodySize = bytes.size() - qsizetype(sizeof header);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.endian != 0x01020304 ||
        header.bodySize != quint64(bodySize) ||
        header.bodyCrc != quint32(crc32(0, reinterpret_cast<const Bytef *>(body), uInt(bodySize))))
        return;
    QHash<QByteArray, Entry> entries;
    entries.reserve(header.count);
    qsizetype at = 0;
    for (quint32 i = 0; i < header.count; ++i) {
        Record r;
        if (bodySize - at < qsizetype(sizeof r))
            return;
        std::memcpy(&r, body + at, sizeof r);
        at += qsizetype(sizeof r);
        if (quint64(bodySize - at) < quint64(r.folderSize) + r.lineSize)
            return;
        QByteArray folder(body + at, r.folderSize);
        at += r.folderSize;
        entries.insert(folder, Entry{r.stamp, QByteArray(body + at, r.lineSize), 0});
        at += r.lineSize;
    }
    if (at != bodySize)
        return;
    m_entries = std::move(entries);
    m_dirty = false;
    m_fileStamp = now;
    m_fileKnown = true;
}

void IndexCache::save(const QString &file)
{
    if (!m_dirty)
        return;
    QByteArray body;
    qsizetype size = 0;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        size += qsizetype(sizeof(Record)) + it.key().size() + it->line.size();
    body.reserve(size);
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        const Record r{it->stamp, quint32(it.key().size()), quint32(it->line.size())};
        body.append(reinterpret_cast<const char *>(&r), sizeof r);
        body.append(it.key());
        body.append(it->line);
    }
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.endian = 0x01020304;
    header.count = quint32(m_entries.size());
    header.bodySize = quint64(body.size());
    header.bodyCrc = quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));

    // A cache is not worth a flush to the disk: a file torn by a crash fails
    // its check and is rebuilt.
    QSaveFile out(file);
    out.setDirectWriteFallback(false);
    bool written = out.open(QIODevice::WriteOnly) &&
                   out.write(reinterpret_cast<const char *>(&header), sizeof header) == qint64(sizeof header) &&
                   out.write(body) == body.size() && out.commit();
    if (!written) {
        QFile::remove(file); // a stale cache must not outlive its index
        m_fileKnown = false;
        return;
    }
    bool ok = false;
    m_fileStamp = StampOf(file, ok);
    m_fileKnown = ok;
    m_dirty = false;
}

void IndexCache::clear(const QString &file)
{
    m_entries.clear();
    m_dirty = false;
    m_fileKnown = false;
    QFile::remove(file);
}

const IndexCache::Entry *IndexCache::find(const QByteArray &folder)
{
    const auto it = m_entries.find(folder);
    if (it == m_entries.end())
        return nullptr;
    it->met = m_round;
    return &*it;
}

void IndexCache::put(const QByteArray &folder, const Stamp &stamp, const QByteArray &line)
{
    auto it = m_entries.find(folder);
    if (it != m_entries.end() && it->stamp == stamp && it->line == line) {
        it->met = m_round;
        return;
    }
    m_entries.insert(folder, Entry{stamp, line, m_round});
    m_dirty = true;
}

void IndexCache::keepOnlyMet()
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->met == m_round) {
            ++it;
        } else {
            it = m_entries.erase(it);
            m_dirty = true;
        }
    }
    ++m_round;
}
