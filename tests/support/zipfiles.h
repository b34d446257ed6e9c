#pragma once
// Test archives written byte by byte, so that any name, flag or claimed size
// can go in.
#include <QByteArray>

#include <vector>

#include <zlib.h>

struct RawEntry {
    QByteArray name;
    QByteArray data;
    quint16 flags = 0;
    qint64 claimed = -1; // the size the headers give, when not the data's own
};

// A ZIP of stored entries, written byte by byte, so any name can go in.
inline QByteArray storedZip(const std::vector<RawEntry> &entries)
{
    auto p16 = [](QByteArray &b, quint32 v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto p32 = [&](QByteArray &b, quint32 v) { p16(b, v & 0xFFFF), p16(b, v >> 16); };
    QByteArray body, central;
    for (const RawEntry &e : entries) {
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size())));
        const quint32 offset = quint32(body.size());
        p32(body, 0x04034B50), p16(body, 10), p16(body, e.flags), p16(body, 0), p16(body, 0), p16(body, 0x21);
        const quint32 size = quint32(e.claimed >= 0 ? e.claimed : e.data.size());
        p32(body, crc), p32(body, size), p32(body, size);
        p16(body, quint32(e.name.size())), p16(body, 0);
        body.append(e.name).append(e.data);
        p32(central, 0x02014B50), p16(central, 10), p16(central, 10), p16(central, e.flags), p16(central, 0);
        p16(central, 0), p16(central, 0x21), p32(central, crc), p32(central, size);
        p32(central, size), p16(central, quint32(e.name.size()));
        p16(central, 0), p16(central, 0), p16(central, 0), p16(central, 0), p32(central, 0), p32(central, offset);
        central.append(e.name);
    }
    QByteArray zip = body + central;
    p32(zip, 0x06054B50), p16(zip, 0), p16(zip, 0), p16(zip, quint32(entries.size())),
        p16(zip, quint32(entries.size()));
    p32(zip, quint32(central.size())), p32(zip, quint32(body.size())), p16(zip, 0);
    return zip;
}

// `data` as a gzip stream (fast, not small: for tests).
inline QByteArray gzipped(const QByteArray &data)
{
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))) + 64, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    const int finished = deflate(&z, Z_FINISH);
    out.resize(finished == Z_STREAM_END ? qsizetype(z.total_out) : 0);
    deflateEnd(&z);
    return out;
}
