// The order file kept with the index (derivedfiles.h): the sort order of its lines and the
// head of the whole list, and the start's first rows read from it.
#include "indexorder.h"

#include "common/errors.h"
#include "common/textfile.h"
#include "derivedfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <zlib.h>

namespace {

constexpr char kOrderMagic[8] = {'K', 'C', 'H', 'I', 'D', 'X', 'O', 2};

// The rows kept in the head of the order file: a screen of the tallest
// displays.
constexpr qsizetype kHeadRows = 128;

quint32 Crc(const char *data, size_t size, quint32 crc = 0)
{
    return quint32(crc32_z(crc, reinterpret_cast<const Bytef *>(data), z_size_t(size)));
}

// The head's checksum covers the list's count too.
quint32 HeadCrc(quint32 listCount, const char *head, size_t size)
{
    return Crc(head, size, Crc(reinterpret_cast<const char *>(&listCount), sizeof listCount));
}

} // namespace

QString OrderFileFor(const QString &indexFile)
{
    return DerivedFileFor(indexFile, QStringLiteral(".order"));
}

// The header for the index file's bytes and the collation, without the
// line count (set by the caller) and what follows from the order itself.
OrderHeader MakeOrderHeader(const QByteArray &indexBytes, const QLocale &locale)
{
    OrderHeader h{};
    std::memcpy(h.magic, kOrderMagic, sizeof kOrderMagic);
    h.endian = 0x01020304;
    h.textSize = quint64(indexBytes.size());
    // Two checksums that come out the same in every process (qHash does
    // not: its seed may be chosen per process).
    const auto *bytes = reinterpret_cast<const Bytef *>(indexBytes.constData());
    const z_size_t size = z_size_t(indexBytes.size());
    h.textHash = (quint64(crc32_z(0, bytes, size)) << 32) | quint64(adler32_z(1, bytes, size));
    const QByteArray name = locale.bcp47Name().toLatin1().left(sizeof h.locale - 1);
    std::memcpy(h.locale, name.constData(), size_t(name.size()));
    return h;
}

// Whether two headers are for the same index bytes and collation.
bool SameSource(const OrderHeader &a, const OrderHeader &b)
{
    return std::memcmp(a.magic, b.magic, sizeof a.magic) == 0 && a.endian == b.endian && a.textSize == b.textSize &&
           a.textHash == b.textHash && std::memcmp(a.locale, b.locale, sizeof a.locale) == 0;
}

// The order file's bytes when its header is for the same source as `want`
// and its size is what the header says; empty otherwise.
QByteArray ReadOrderFile(const QString &file, const OrderHeader &want, OrderHeader &h)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() < qint64(sizeof h) || f.size() > (qint64(64) << 20))
        return {};
    QByteArray bytes = f.readAll();
    if (bytes.size() < qsizetype(sizeof h))
        return {};
    std::memcpy(&h, bytes.constData(), sizeof h);
    if (!SameSource(h, want) || h.ranks > h.lines ||
        bytes.size() != qsizetype(sizeof h + sizeof(qint32) * size_t(h.lines) + h.headSize))
        return {};
    return bytes;
}

// The head in the order file's BYTES, after the ranks; whether it is whole.
bool HeadIntact(const QByteArray &bytes, const OrderHeader &h, const char *&head)
{
    head = bytes.constData() + sizeof h + sizeof(qint32) * size_t(h.lines);
    return h.listCount <= h.lines && h.headCrc == HeadCrc(h.listCount, head, h.headSize);
}

// The ranks of the order file; `headIntact` says whether the head after
// them can be used too (a file whose head is not is to be written again).
bool LoadOrder(const QString &file, const OrderHeader &want, std::vector<qint32> &rank, qint32 &ranks, bool &headIntact)
{
    OrderHeader h;
    const QByteArray bytes = ReadOrderFile(file, want, h);
    if (bytes.isEmpty() || h.lines != want.lines)
        return false;
    const char *head = nullptr;
    headIntact = HeadIntact(bytes, h, head);
    const char *body = bytes.constData() + sizeof h;
    const size_t bodySize = sizeof(qint32) * want.lines;
    if (h.bodyCrc != Crc(body, bodySize))
        return false;
    rank.resize(want.lines);
    if (bodySize > 0) // an empty index has no ranks, and an empty vector no data
        std::memcpy(rank.data(), body, bodySize);
    for (const qint32 r : rank)
        if (r < 0 || quint32(r) >= h.ranks)
            return false;
    ranks = qint32(h.ranks);
    return true;
}

// The head: the number of rows it holds, then each row's name, folder and
// keyword, each as its length in UTF-16 units and those units.
QByteArray HeadBytes(const QStringList &names, const QStringList &dirs, const QStringList &keywords)
{
    const qsizetype rows = std::min(names.size(), kHeadRows);
    QByteArray head;
    auto put32 = [&head](quint32 value) { head.append(reinterpret_cast<const char *>(&value), sizeof value); };
    put32(quint32(rows));
    for (qsizetype i = 0; i < rows; ++i) {
        for (const QString *field : {&names.at(i), &dirs.at(i), &keywords.at(i)}) {
            put32(quint32(field->size()));
            head.append(reinterpret_cast<const char *>(field->utf16()), field->size() * 2);
        }
    }
    return head;
}

bool ReadHead(const char *data, size_t size, quint32 listCount, QStringList (&fields)[3])
{
    size_t at = 0;
    auto get32 = [&](quint32 &value) {
        if (size - at < sizeof value)
            return false;
        std::memcpy(&value, data + at, sizeof value);
        at += sizeof value;
        return true;
    };
    quint32 rows = 0;
    if (!get32(rows) || rows > listCount || rows > quint32(kHeadRows))
        return false;
    for (QStringList &list : fields)
        list.reserve(rows);
    for (quint32 i = 0; i < rows; ++i) {
        for (QStringList &list : fields) {
            quint32 length = 0;
            if (!get32(length) || (size - at) / 2 < length)
                return false;
            QString value(qsizetype(length), Qt::Uninitialized);
            std::memcpy(value.data(), data + at, size_t(length) * 2);
            at += size_t(length) * 2;
            list.append(value);
        }
    }
    return at == size;
}

bool SaveOrder(const QString &file, OrderHeader header, const std::vector<qint32> &rank, qint32 ranks,
               const QByteArray &head, quint32 listCount)
{
    header.lines = quint32(rank.size());
    header.ranks = quint32(ranks);
    const size_t bodySize = sizeof(qint32) * rank.size();
    header.bodyCrc = Crc(reinterpret_cast<const char *>(rank.data()), bodySize);
    header.listCount = listCount;
    header.headSize = quint32(head.size());
    header.headCrc = HeadCrc(listCount, head.constData(), size_t(head.size()));
    QSaveFile out(file);
    out.setDirectWriteFallback(false);
    const bool written = out.open(QIODevice::WriteOnly) &&
                         out.write(reinterpret_cast<const char *>(&header), sizeof header) == qint64(sizeof header) &&
                         out.write(reinterpret_cast<const char *>(rank.data()), qint64(bodySize)) == qint64(bodySize) &&
                         out.write(head) == head.size() && out.commit();
    if (!written)
        QFile::remove(file); // a stale order is checked, but needs no keeping
    return written;
}

// The collation of the list: the user's locale; under the bare C locale,
// whose sort keys know no letter case, the Japanese one the program speaks.
QLocale ListLocale()
{
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::Japanese, QLocale::Japan);
    return locale;
}

bool RecipeIndex::openFirstRows()
{
    if (!m_waiting.isEmpty())
        return false;
    const QString &path = m_folders.INDEXFILENAME;
    // Without an order file the index is not worth reading here.
    if (QFileInfo(OrderFileFor(path)).size() < qint64(sizeof(OrderHeader)))
        return false;
    QByteArray bytes;
    try {
        bytes = ReadRegularFile(path, ReadLimit::Index);
    } catch (const KitchoraError &) {
        return false;
    }
    const OrderHeader source = MakeOrderHeader(bytes, ListLocale());
    bytes.clear();
    OrderHeader h;
    const QByteArray order = ReadOrderFile(OrderFileFor(path), source, h);
    if (order.isEmpty())
        return false;
    const char *head = nullptr;
    QStringList fields[3];
    if (!HeadIntact(order, h, head) || !ReadHead(head, h.headSize, h.listCount, fields))
        return false;

    VeDividiMenu &menu = RECIPEMENU;
    const qsizetype rows = fields[0].size();
    menu.COUNT = 0;
    if (h.listCount > 0) {
        menu.NAME = std::move(fields[0]);
        menu.RECIPEDIR = std::move(fields[1]);
        menu.KEYWORD = std::move(fields[2]);
        menu.COMMENT.fill(QString(), rows);
        menu.ROWDATA.fill(0, rows);
        menu.COUNT = qint32(h.listCount);
    }
    m_sortOrder->listed = false; // the next search reads the whole index
    m_firstRowsOnly = true;
    m_wholeListTaken = false;
    return true;
}

struct RecipeIndex::WholeList {
    std::unique_ptr<SortOrder> order;
};

std::function<std::shared_ptr<RecipeIndex::WholeList>()> RecipeIndex::wholeListJob() const
{
    if (!m_firstRowsOnly || m_wholeListTaken || inMemory())
        return {};
    return [path = m_folders.INDEXFILENAME, locale = ListLocale(), settle = m_settleNs] {
        auto list = std::make_shared<WholeList>();
        list->order = std::make_unique<SortOrder>();
        // The stamp before the read, as OPENINDEX takes it.
        IndexCache::Stamp stamp;
        const bool stamped = IndexCache::stampOf(path, stamp);
        listAll(*list->order, path, locale, stamped ? &stamp : nullptr, settle);
        return list;
    };
}

void RecipeIndex::takeWholeList(const std::shared_ptr<WholeList> &list)
{
    // Read here meanwhile (a search, a scroll past the first rows): that
    // read stands.
    if (m_firstRowsOnly && !m_wholeListTaken && !inMemory() && list && list->order) {
        m_sortOrder = std::move(list->order);
        m_wholeListTaken = true;
    }
}
