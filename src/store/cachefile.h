#pragma once
// The frame of a file one of the index's caches keeps (the settings files'
// cache, the text index): a header naming its kind and version, the byte
// order it was written in, the count of its records, and the size and
// checksum of its body. A file whose frame does not hold is made anew.
#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <cstring>
#include <zlib.h>

namespace CacheFile {

struct Header {
    char magic[8];  // the kind of file and its version
    quint32 endian; // 0x01020304 as written: another machine's file is not read
    quint32 count;  // records in the body
    quint64 bodySize;
    quint32 bodyCrc;
    quint32 reserved;
};

inline quint32 Crc(const char *data, qsizetype size)
{
    return quint32(crc32_z(0, reinterpret_cast<const Bytef *>(data), z_size_t(size)));
}

// Writes the header at the start of BYTES, where room for it was left, for
// the body after it.
inline void Seal(QByteArray &bytes, const char (&magic)[8], quint32 count)
{
    Header header{};
    std::memcpy(header.magic, magic, sizeof magic);
    header.endian = 0x01020304;
    header.count = count;
    const qsizetype bodySize = bytes.size() - qsizetype(sizeof header);
    header.bodySize = quint64(bodySize);
    header.bodyCrc = Crc(bytes.constData() + sizeof header, bodySize);
    std::memcpy(bytes.data(), &header, sizeof header);
}

// The body of BYTES and its record count when the header holds for MAGIC:
// this machine's byte order, the body's size and (unless CHECKED already)
// its checksum. False otherwise. The count is not covered by the checksum:
// each reader holds it to what its body can hold.
inline bool Open(const QByteArray &bytes, const char (&magic)[8], bool checked, const char **body, qsizetype *bodySize,
                 quint32 *count)
{
    if (bytes.size() < qsizetype(sizeof(Header)))
        return false;
    Header header;
    std::memcpy(&header, bytes.constData(), sizeof header);
    *body = bytes.constData() + sizeof header;
    *bodySize = bytes.size() - qsizetype(sizeof header);
    *count = header.count;
    return std::memcmp(header.magic, magic, sizeof magic) == 0 && header.endian == 0x01020304 &&
           header.bodySize == quint64(*bodySize) && (checked || header.bodyCrc == Crc(*body, *bodySize));
}

// Writes BYTES to PATH by a rename. A cache is not worth a flush to the
// disk: a file torn by a crash fails its check and is made anew.
inline bool Write(const QString &path, const QByteArray &bytes)
{
    QSaveFile out(path);
    out.setDirectWriteFallback(false);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

} // namespace CacheFile
