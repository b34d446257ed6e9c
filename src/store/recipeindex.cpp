#include "recipeindex.h"

#include "indexrebuild.h"
#include "recipesettings.h"

#include "common/atomicfile.h"
#include "common/desktop.h"
#include "common/errors.h"
#include "common/picture.h"
#include "common/recipefiles.h"
#include "common/textfile.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <vector>
#include <zlib.h>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

qint32 SPLITCSV(const QString &LINE, MyTextArray &TEXTS)
{
    TEXTS.clear();
    qsizetype from = 0;
    for (;;) {
        const qsizetype comma = LINE.indexOf(QLatin1Char(','), from);
        if (comma < 0) {
            TEXTS.append(LINE.mid(from));
            break;
        }
        TEXTS.append(LINE.mid(from, comma - from));
        from = comma + 1;
    }
    return static_cast<qint32>(TEXTS.size());
}

namespace {

const QChar kQuote = QLatin1Char('"');
const QChar kComma = QLatin1Char(',');

QString quoted(const QString &field)
{
    if (!field.contains(kComma) && !field.startsWith(kQuote))
        return field;
    QString out = field;
    out.replace(kQuote, QStringLiteral("\"\""));
    return kQuote + out + kQuote;
}

// The quoted form; false when the quotes do not make sense.
bool splitQuoted(const QString &line, MyTextArray &fields)
{
    fields.clear();
    const qsizetype n = line.size();
    qsizetype i = 0;
    for (;;) {
        QString field;
        if (i < n && line.at(i) == kQuote) {
            ++i;
            for (;;) {
                if (i >= n)
                    return false; // never closed
                if (line.at(i) == kQuote) {
                    if (i + 1 < n && line.at(i + 1) == kQuote) {
                        field += kQuote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line.at(i++);
            }
            if (i < n && line.at(i) != kComma)
                return false; // text after the closing quote
        } else {
            const qsizetype comma = line.indexOf(kComma, i);
            const qsizetype end = comma < 0 ? n : comma;
            field = line.mid(i, end - i);
            i = end;
        }
        fields.append(field);
        if (i >= n)
            return true;
        ++i; // the comma
    }
}

} // namespace

QString INDEXLINE(const QString &ONTITLE, const QString &FOLDERNAME, const QString &KEYWORD)
{
    return quoted(ONTITLE) + kComma + quoted(FOLDERNAME) + kComma + quoted(KEYWORD);
}

namespace {

// quoted() over a field's UTF-8: the comma and the quote are ASCII, so the
// bytes say what the text would.
void AppendQuoted(QByteArray &out, QByteArrayView field)
{
    if (!field.contains(',') && !field.startsWith('"')) {
        out.append(field);
        return;
    }
    out.append('"');
    for (const char c : field) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

} // namespace

void AppendIndexLine(QByteArray &out, QByteArrayView title, const QByteArray &folder, QByteArrayView keyword)
{
    // A folder's name in ASCII is its own UTF-8; any other is taken as the
    // file system's text, as every reader of the folder takes it.
    const bool ascii = std::all_of(folder.cbegin(), folder.cend(), [](char c) { return uchar(c) < 0x80; });
    AppendQuoted(out, title);
    out.append(',');
    AppendQuoted(out, ascii ? folder : QFile::decodeName(folder).toUtf8());
    out.append(',');
    AppendQuoted(out, keyword);
    out.append("\r\n");
}

qint32 SPLITINDEXLINE(const QString &LINE, MyTextArray &TEXTS)
{
    if (LINE.contains(kQuote) && splitQuoted(LINE, TEXTS))
        return static_cast<qint32>(TEXTS.size());
    return SPLITCSV(LINE, TEXTS);
}

namespace {

// The index is read, changed and written back by the window and by
// kitchora-tool, which may run at the same time: each change holds an
// exclusive lock on "VeDividi.idx.lock" beside the index from before it
// reads until it has written, so no change is lost to another. The lock file
// stays (removing it while another process waits on it would let a third
// take a lock of its own). Where it cannot be made, as in a read-only data
// folder, the change goes on unlocked and its write reports the folder.
class IndexLock {
public:
    explicit IndexLock(const QString &index)
    {
#ifdef Q_OS_UNIX
        const QByteArray path = QFile::encodeName(index + QStringLiteral(".lock"));
        do {
            m_fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
        } while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0)
            return;
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
#else
        Q_UNUSED(index);
#endif
    }
    ~IndexLock()
    {
#ifdef Q_OS_UNIX
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
#endif
    }
    IndexLock(const IndexLock &) = delete;
    IndexLock &operator=(const IndexLock &) = delete;

private:
    int m_fd = -1;
};

} // namespace

void RecipeIndex::SAVEINDEX(const QString &FOLDERNAME, const QString &ONTITLE, const QString &KEYWORD)
{
    ++m_changes;
    m_waiting << INDEXLINE(ONTITLE, FOLDERNAME, KEYWORD);
    if (m_batchDepth == 0)
        writeWaiting();
}

void RecipeIndex::writeWaiting()
{
    if (m_waiting.isEmpty())
        return;
    const QString &path = m_folders.INDEXFILENAME;
    const IndexClaim claim(*m_cache);
    const IndexLock lock(path);
    // The whole file is written anew through the atomic replace: a failed
    // append must not leave a torn last line.
    QByteArray bytes;
    if (QFileInfo::exists(path))
        bytes = ReadRegularFile(path, ReadLimit::Index);
    if (!bytes.isEmpty() && !bytes.endsWith('\n') && !bytes.endsWith('\r'))
        bytes += "\r\n";
    bytes += EncodeTextLines(m_waiting);
    AtomicWrite(path, bytes);
    if (inMemory()) {
        m_unwritten += EncodeTextLines(m_waiting);
        ++m_unwrittenVersion;
    }
    m_waiting.clear();
}

RecipeIndex::Batch::Batch(RecipeIndex &index) : m_index(index)
{
    ++m_index.m_batchDepth;
}

RecipeIndex::Batch::~Batch()
{
    --m_index.m_batchDepth;
    if (m_index.m_batchDepth > 0)
        return;
    try {
        m_index.writeWaiting();
    } catch (const KitchoraError &) {
        // The folders are saved: the next rebuild lists them.
        m_index.m_waiting.clear();
    }
}

void RecipeIndex::Batch::commit()
{
    try {
        m_index.writeWaiting();
    } catch (...) {
        m_index.m_waiting.clear(); // the caller decides what becomes of them
        throw;
    }
}

namespace {

// Where the first line of `bytes` whose ID is `id` starts and ends (its line
// end not included), as SPLITINDEXLINE reads the fields; false when no line
// has it. The bytes are an index as EncodeTextLines writes it: UTF-8, each
// line ended by CR LF. False with `canonical` cleared when they are not.
bool FindIdLine(const QByteArray &bytes, const QString &id, qsizetype &start, qsizetype &end, bool &canonical)
{
    canonical = !bytes.startsWith("\xEF\xBB\xBF") && (bytes.isEmpty() || bytes.endsWith("\r\n")) &&
                QByteArrayView(bytes).isValidUtf8();
    if (!canonical)
        return false;
    const QByteArray idBytes = id.toUtf8();
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    MyTextArray fields;
    for (qsizetype from = 0; from < size;) {
        const char *lf = static_cast<const char *>(std::memchr(data + from, '\n', static_cast<size_t>(size - from)));
        const qsizetype to = (lf ? lf - data : size) - 1; // where its CR is
        if (to < from || data[to] != '\r' || std::memchr(data + from, '\r', static_cast<size_t>(to - from))) {
            canonical = false; // a line end other than CR LF
            return false;
        }
        const QByteArrayView line(data + from, to - from);
        bool found = false;
        if (line.contains('"')) {
            found = SPLITINDEXLINE(QString::fromUtf8(line), fields) >= 2 && fields.at(1) == id;
        } else if (const qsizetype comma = line.indexOf(','); comma >= 0) {
            qsizetype next = line.indexOf(',', comma + 1);
            if (next < 0)
                next = line.size();
            found = line.sliced(comma + 1, next - comma - 1) == QByteArrayView(idBytes);
        }
        if (found) {
            start = from;
            end = to;
            return true;
        }
        from = to + 2;
    }
    return false;
}

} // namespace

void RecipeIndex::RENEWINDEX(const QString &FOLDERNAME, const QString &ONTITLE, const QString &KEYWORD)
{
    ++m_changes;
    writeWaiting();
    const QString &path = m_folders.INDEXFILENAME;
    const IndexClaim claim(*m_cache);
    const IndexLock lock(path);
    // The list made from the folders while the file cannot be written
    // takes the new line too, once the file has taken it (or there is none).
    const auto renewListed = [&] {
        qsizetype at = 0, to = 0;
        bool canonical = false;
        if (inMemory() && FindIdLine(m_unwritten, FOLDERNAME, at, to, canonical)) {
            m_unwritten.replace(at, to - at, INDEXLINE(ONTITLE, FOLDERNAME, KEYWORD).toUtf8());
            ++m_unwrittenVersion;
        }
    };
    if (!QFileInfo::exists(path)) {
        renewListed();
        return;
    }
    const QByteArray bytes = ReadRegularFile(path, ReadLimit::Index);
    // An index as the program writes it takes the new line in place of the
    // old one and keeps every other byte; any other file is written in that
    // form, line by line.
    qsizetype start = 0;
    qsizetype end = 0;
    bool canonical = false;
    if (FindIdLine(bytes, FOLDERNAME, start, end, canonical)) {
        QByteArray out;
        const QByteArray line = INDEXLINE(ONTITLE, FOLDERNAME, KEYWORD).toUtf8();
        out.reserve(bytes.size() - (end - start) + line.size());
        out.append(QByteArrayView(bytes).first(start)).append(line).append(QByteArrayView(bytes).sliced(end));
        AtomicWrite(path, out);
        renewListed();
        return;
    }
    if (canonical) {
        AtomicWrite(path, bytes); // no line of that ID: as it was
        renewListed();
        return;
    }
    // Decoded as every reader of the index decodes it (a Shift_JIS file
    // from another editor included), so that the other lines keep their text.
    QStringList lines = SplitLines(DecodeText(bytes).text);
    MyTextArray fields;
    for (QString &line : lines) {
        if (SPLITINDEXLINE(line, fields) >= 2 && fields.at(1) == FOLDERNAME) {
            line = INDEXLINE(ONTITLE, FOLDERNAME, KEYWORD);
            break;
        }
    }
    WriteTextLines(path, lines);
    renewListed();
}

namespace {

// The sort order of the index file's lines kept beside it
// ("VeDividi.idx.order"), so that the first search of a run, in the window
// or in kitchora-tool, needs no sort keys while the index is as the last
// run sorted it. It names the collation and the index file it was made for
// (its size and a checksum of its bytes) and is checked whole; any mismatch
// means a sort. After the ranks it keeps the head of the whole list: its
// count and its first rows, enough for a screen, which the window's start
// shows before it has read the whole index. Like the rebuild's cache it is
// not worth a flush to the disk.
struct OrderHeader {
    char magic[8];
    quint32 endian; // 0x01020304 as written
    quint32 lines;
    quint64 textSize; // of the index file, in bytes
    quint64 textHash; // of its bytes
    quint32 ranks;
    quint32 bodyCrc; // of the ranks
    char locale[32];
    quint32 listCount; // rows of the whole list
    quint32 headSize;  // bytes of the head after the ranks
    quint32 headCrc;   // of the list count and the head
    quint32 reserved;
};
constexpr char kOrderMagic[8] = {'K', 'C', 'H', 'I', 'D', 'X', 'O', 2};

} // namespace

// Where the index lines met so far sort: the rank of each distinct line's
// sort key among them, equal keys taking equal ranks. It follows from the
// lines' texts and the collation alone, so keeping it from one search to
// the next cannot change a result; only lines never seen need sort keys,
// and a few new lines are put in their places among the ranks kept.
//
// It also keeps the whole list (every recipe in list order) made from the
// index file as it was when last read, with that file's stamp: while the
// file keeps its stamp a search only filters that list.
struct RecipeIndex::SortOrder {
    struct Entry {
        qsizetype from; // the line's text in `text`
        qsizetype size;
        size_t hash;
        qint32 rank;
    };

    QLocale locale;
    QString text;
    std::vector<Entry> entries;
    std::vector<qint32> buckets;   // into entries, -1 when free; a power of two long
    std::vector<qint32> rankEntry; // an entry of each rank, by rank
    qint32 ranks = 0;              // every rank is below this

    // What the order file beside the index holds an order for; zeroed when
    // that is not known to be this order.
    OrderHeader onDisk{};

    // The whole list, and the stamp of the index file it was made from;
    // or the version of the unwritten index it was made from (0: none).
    bool listed = false;
    quint64 memoryListed = 0;
    IndexCache::Stamp listStamp;
    QStringList NAME, RECIPEDIR, KEYWORD;

    // The entry holding `line`, or where it would go (a free bucket) as the
    // negative -1 - bucket.
    qint64 find(QStringView line, size_t hash) const
    {
        const size_t mask = buckets.size() - 1;
        for (size_t b = hash & mask;; b = (b + 1) & mask) {
            const qint32 e = buckets[b];
            if (e < 0)
                return -1 - static_cast<qint64>(b);
            const Entry &entry = entries[static_cast<size_t>(e)];
            if (entry.hash == hash && QStringView(text).mid(entry.from, entry.size) == line)
                return e;
        }
    }

    QStringView entryText(qint32 e) const
    {
        const Entry &entry = entries[static_cast<size_t>(e)];
        return QStringView(text).mid(entry.from, entry.size);
    }

    // Numbers the ranks (each below rankCount) again from 0 without gaps,
    // in the same order; returns how many there are.
    static qint32 closeGaps(std::vector<qint32> &rank, qint32 rankCount)
    {
        std::vector<qint32> dense(static_cast<size_t>(rankCount), -1);
        for (const qint32 r : rank)
            dense[static_cast<size_t>(r)] = 0;
        qint32 next = 0;
        for (qint32 &d : dense)
            if (d == 0)
                d = next++;
        for (qint32 &r : rank)
            r = dense[static_cast<size_t>(r)];
        return next;
    }

    // Holds exactly the lines of `lineText`, each with its rank; the ranks
    // are numbered again from 0 without gaps, in the same order.
    void rebuild(const QString &lineText, const std::vector<QStringView> &lines, const std::vector<size_t> &hashes,
                 std::vector<qint32> &rank, qint32 rankCount)
    {
        const qint32 next = closeGaps(rank, rankCount);
        text = lineText;
        entries.clear();
        entries.reserve(lines.size());
        size_t size = 64;
        while (size < lines.size() * 2)
            size *= 2;
        buckets.assign(size, -1);
        rankEntry.assign(static_cast<size_t>(next), -1);
        for (size_t i = 0; i < lines.size(); ++i) {
            const qint64 at = find(lines[i], hashes[i]);
            if (at >= 0)
                continue; // the same text again
            const qint32 e = static_cast<qint32>(entries.size());
            buckets[static_cast<size_t>(-1 - at)] = e;
            entries.push_back({lines[i].data() - text.constData(), lines[i].size(), hashes[i], rank[i]});
            if (rankEntry[static_cast<size_t>(rank[i])] < 0)
                rankEntry[static_cast<size_t>(rank[i])] = e;
        }
        ranks = next;
    }
};

namespace {

// What a line sorts by: what it says, so a quoted title sorts by its text.
QString SortText(QStringView line)
{
    const QString lineText = QString::fromRawData(line.data(), line.size());
    if (!line.contains(kQuote))
        return lineText;
    MyTextArray fields;
    SPLITINDEXLINE(lineText, fields);
    return fields.join(kComma);
}

// The rows kept in the head of the order file: a screen of the tallest
// displays.
constexpr qsizetype kHeadRows = 128;

QString OrderFileFor(const QString &indexFile)
{
    return indexFile + QStringLiteral(".order");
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

quint32 Crc(const char *data, size_t size, quint32 crc = 0)
{
    return quint32(crc32_z(crc, reinterpret_cast<const Bytef *>(data), z_size_t(size)));
}

// The head's checksum covers the list's count too.
quint32 HeadCrc(quint32 listCount, const char *head, size_t size)
{
    return Crc(head, size, Crc(reinterpret_cast<const char *>(&listCount), sizeof listCount));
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

} // namespace

RecipeIndex::RecipeIndex(const AppFolders &folders, Desktop &desktop)
    : m_folders(folders), m_desktop(desktop), m_sortOrder(std::make_unique<SortOrder>()),
      m_cache(std::make_shared<IndexCache>())
{
}

RecipeIndex::~RecipeIndex() = default;

bool RecipeIndex::listingCurrent() const
{
    if (inMemory())
        return !m_firstRowsOnly && m_sortOrder->memoryListed == m_unwrittenVersion;
    IndexCache::Stamp stamp;
    return !m_firstRowsOnly && m_sortOrder->listed && IndexCache::stampOf(m_folders.INDEXFILENAME, stamp) &&
           stamp == m_sortOrder->listStamp;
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
        menu.BOX.fill(TRect(), rows);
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

void RecipeIndex::listAll(SortOrder &order, const QString &path, const QLocale &locale, const IndexCache::Stamp *stamp,
                          qint64 settleNs, const QByteArray *memory)
{
    order.listed = false;
    order.memoryListed = 0;
    // Read after the stamp was taken: a change meanwhile gives the next
    // search another stamp, so it reads again.
    DecodedText read = memory ? DecodeText(*memory) : ReadDecodedTextFile(path, ReadLimit::Index);
    const QString text = std::move(read.text);
    OrderHeader source = MakeOrderHeader(read.bytes, locale);
    read.bytes.clear();
    // The lines as ReadTextLines splits them.
    std::vector<QStringView> lines;
    {
        const QChar *data = text.constData();
        ForEachLine(text.utf16(), text.size(),
                    [&](qsizetype from, qsizetype length) { lines.emplace_back(data + from, length); });
    }
    const size_t n = lines.size();
    source.lines = quint32(n);

    // Each line's rank, from the lines met before; -1 for a line never met.
    std::vector<size_t> hashes(n);
    std::vector<qint32> rank(n, -1);
    const bool kept = order.locale == locale && !order.buckets.empty();
    std::vector<bool> used(kept ? order.entries.size() : 0);
    size_t usedCount = 0;
    std::vector<qint32> fresh; // lines never met
    for (size_t i = 0; i < n; ++i) {
        hashes[i] = qHash(lines[i]);
        const qint64 e = kept ? order.find(lines[i], hashes[i]) : -1;
        if (e < 0) {
            fresh.push_back(static_cast<qint32>(i));
            continue;
        }
        rank[i] = order.entries[static_cast<size_t>(e)].rank;
        if (!used[static_cast<size_t>(e)]) {
            used[static_cast<size_t>(e)] = true;
            ++usedCount;
        }
    }

    // The first read of a run: the order the last run kept, when it was
    // made for this very text.
    const QString orderFile = OrderFileFor(path);
    bool loaded = false;
    if (!kept && !memory) {
        qint32 ranks = 0;
        bool headIntact = false;
        loaded = LoadOrder(orderFile, source, rank, ranks, headIntact);
        if (loaded) {
            fresh.clear();
            order.locale = locale;
            order.rebuild(text, lines, hashes, rank, ranks);
            if (headIntact)
                order.onDisk = source; // else written again below, head and all
        }
    }

    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    if (loaded) {
        // Taken from the order file.
    } else if (fresh.empty()) {
        if (usedCount + usedCount / 4 + 64 < order.entries.size())
            order.rebuild(text, lines, hashes, rank, order.ranks); // many of the lines met before are gone
    } else if (kept && fresh.size() * 32 <= n) {
        // A few new lines (a save, an import, another program's change):
        // each is placed among the kept ranks by a binary search, so only
        // they and the ranks they meet need sort keys.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(fresh.size());
        for (const qint32 i : fresh)
            keys.push_back(collator.sortKey(SortText(lines[static_cast<size_t>(i)])));
        std::vector<size_t> byKey(fresh.size());
        std::iota(byKey.begin(), byKey.end(), size_t(0));
        std::stable_sort(byKey.begin(), byKey.end(),
                         [&keys](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
        QHash<qint32, QCollatorSortKey> rankKeys;
        auto rankKey = [&](qint32 r) -> const QCollatorSortKey & {
            auto it = rankKeys.find(r);
            if (it == rankKeys.end())
                it = rankKeys.insert(
                    r, collator.sortKey(SortText(order.entryText(order.rankEntry[static_cast<size_t>(r)]))));
            return *it;
        };
        const qint32 oldRanks = order.ranks;
        std::vector<qint32> place(fresh.size()); // the first kept rank not before it
        std::vector<bool> equal(fresh.size());
        for (size_t k = 0; k < fresh.size(); ++k) {
            const QCollatorSortKey &key = keys[byKey[k]];
            qint32 lo = k > 0 ? place[k - 1] : 0; // in key order: never before the one before
            qint32 hi = oldRanks;
            while (lo < hi) {
                const qint32 mid = lo + (hi - lo) / 2;
                if (rankKey(mid).compare(key) < 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            place[k] = lo;
            equal[k] = lo < oldRanks && rankKey(lo).compare(key) == 0;
        }
        // The kept ranks and the new ones merged, in order.
        std::vector<qint32> renumbered(static_cast<size_t>(oldRanks));
        qint32 next = 0;
        size_t k = 0;
        auto newBefore = [&](qint32 r) {
            for (; k < fresh.size() && place[k] == r && !equal[k]; ++k) {
                const bool same =
                    k > 0 && place[k - 1] == r && !equal[k - 1] && keys[byKey[k - 1]].compare(keys[byKey[k]]) == 0;
                rank[static_cast<size_t>(fresh[byKey[k]])] = same ? next - 1 : next++;
            }
        };
        for (qint32 r = 0; r < oldRanks; ++r) {
            newBefore(r);
            renumbered[static_cast<size_t>(r)] = next++;
            for (; k < fresh.size() && place[k] == r && equal[k]; ++k)
                rank[static_cast<size_t>(fresh[byKey[k]])] = renumbered[static_cast<size_t>(r)];
        }
        newBefore(oldRanks);
        for (size_t i = 0; i < n; ++i) {
            if (!std::binary_search(fresh.begin(), fresh.end(), static_cast<qint32>(i)))
                rank[i] = renumbered[static_cast<size_t>(rank[i])];
        }
        order.rebuild(text, lines, hashes, rank, next);
    } else {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(n);
        for (const QStringView line : lines)
            keys.push_back(collator.sortKey(SortText(line)));
        std::vector<qint32> sorted(n);
        std::iota(sorted.begin(), sorted.end(), 0);
        std::stable_sort(sorted.begin(), sorted.end(), [&keys](qint32 a, qint32 b) {
            return keys[static_cast<size_t>(a)].compare(keys[static_cast<size_t>(b)]) < 0;
        });
        qint32 r = -1;
        for (size_t k = 0; k < n; ++k) {
            const size_t i = static_cast<size_t>(sorted[k]);
            if (k == 0 || keys[i].compare(keys[static_cast<size_t>(sorted[k - 1])]) != 0)
                ++r;
            rank[i] = r;
        }
        order.locale = locale;
        order.rebuild(text, lines, hashes, rank, r + 1);
    }

    // Lines whose sort keys are equal (letter case aside) are the same
    // recipe listed more than once: the first of them in the file stands
    // for all, in the place its rank gives.
    std::vector<qint32> first(static_cast<size_t>(order.ranks), -1);
    for (size_t i = 0; i < n; ++i) {
        qint32 &f = first[static_cast<size_t>(rank[i])];
        if (f < 0)
            f = static_cast<qint32>(i);
    }

    QStringList names, dirs, keywords;
    names.reserve(order.ranks);
    dirs.reserve(order.ranks);
    keywords.reserve(order.ranks);
    MyTextArray fields;
    // A collection uses few keywords: recipes with the same keyword share
    // one string, kept in a small table by the keyword's hash.
    std::vector<QString> keywordTable(1024);
    auto keyword = [&keywordTable](QStringView value) -> QString {
        if (value.isEmpty())
            return value.toString(); // allocates nothing
        QString &slot = keywordTable[qHash(value) & (keywordTable.size() - 1)];
        if (slot != value)
            slot = value.toString();
        return slot;
    };
    for (const qint32 i : first) {
        if (i < 0)
            continue;
        const QStringView line = lines[static_cast<size_t>(i)];
        QStringView field[3];
        if (line.contains(kQuote)) {
            if (SPLITINDEXLINE(line.toString(), fields) < 3)
                continue;
            for (int f = 0; f < 3; ++f)
                field[f] = fields.at(f);
        } else {
            // The plain form: the first three of the comma-separated fields.
            qsizetype from = 0;
            int f = 0;
            for (; f < 3; ++f) {
                const qsizetype comma = line.indexOf(kComma, from);
                const qsizetype end = comma < 0 ? line.size() : comma;
                field[f] = line.mid(from, end - from);
                if (comma < 0)
                    break;
                from = comma + 1;
            }
            if (f < 2)
                continue; // fewer than three fields
        }
        names.append(field[0].toString());
        dirs.append(field[1].toString());
        keywords.append(keyword(field[2]));
    }
    order.NAME = std::move(names);
    order.RECIPEDIR = std::move(dirs);
    order.KEYWORD = std::move(keywords);
    // The next run's first read takes the order from the file beside the
    // index, and its start the head of the list: kept whenever the file
    // holds another one (lines added, changed or only removed).
    if (!memory && (!SameSource(order.onDisk, source) || !QFileInfo::exists(orderFile))) {
        // Ranks of lines gone since the kept order was made leave gaps.
        const qint32 ranks = SortOrder::closeGaps(rank, order.ranks);
        order.onDisk = {};
        if (SaveOrder(orderFile, source, rank, ranks, HeadBytes(order.NAME, order.RECIPEDIR, order.KEYWORD),
                      quint32(order.NAME.size())))
            order.onDisk = source;
    }
    // A file changed within the settle time might change again without
    // changing its stamp: its list is made again at the next search.
    if (stamp) {
#ifdef Q_OS_UNIX
        struct timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        const qint64 settled = qint64(now.tv_sec) * 1000000000 + now.tv_nsec - settleNs;
        order.listed = stamp->modified < settled && stamp->changed < settled;
        order.listStamp = *stamp;
#endif
    }
}

qint32 RecipeIndex::OPENINDEX(const QString &KEYWORD)
{
    writeWaiting();
    const QString &path = m_folders.INDEXFILENAME;
    IndexCache::Stamp stamp;
    const bool stamped = !inMemory() && IndexCache::stampOf(path, stamp);
    if (!stamped && !inMemory() && !QFileInfo::exists(path)) {
        // The first rows held were of an index that has gone since.
        if (m_firstRowsOnly)
            RECIPEMENU.COUNT = 0;
        m_firstRowsOnly = false;
        return 0;
    }
    VeDividiMenu &menu = RECIPEMENU;
    menu.COUNT = 0;
    m_firstRowsOnly = false;

    const QLocale locale = ListLocale();

    SortOrder &order = *m_sortOrder;
    if (inMemory()) {
        if (order.memoryListed != m_unwrittenVersion || order.locale != locale) {
            BusyPointer busy(m_desktop);
            listAll(order, path, locale, nullptr, m_settleNs, &m_unwritten);
            order.memoryListed = m_unwrittenVersion;
        }
    } else if (!(order.listed && stamped && stamp == order.listStamp && order.locale == locale)) {
        BusyPointer busy(m_desktop);
        listAll(order, path, locale, stamped ? &stamp : nullptr, m_settleNs);
    }

    // The result goes into the list's arrays, sharing the texts of the
    // whole list; the whole list itself is shared in one piece.
    qsizetype count = 0;
    const qsizetype all = order.NAME.size();
    if (KEYWORD.isEmpty()) {
        if (all > 0) {
            menu.NAME = order.NAME;
            menu.RECIPEDIR = order.RECIPEDIR;
            menu.KEYWORD = order.KEYWORD;
        }
        count = all;
    } else {
        auto put = [&count](QStringList &list, const QString &value) {
            if (count < list.size())
                list[count] = value;
            else
                list.append(value);
        };
        for (qsizetype i = 0; i < all; ++i) {
            bool match = false;
            if (menu.SEARCHTYPE == SearchType::NamePart)
                match = order.NAME.at(i).contains(KEYWORD, Qt::CaseSensitive);
            else if (menu.SEARCHTYPE == SearchType::Keyword)
                match = order.KEYWORD.at(i) == KEYWORD;
            if (!match)
                continue;
            put(menu.NAME, order.NAME.at(i));
            put(menu.RECIPEDIR, order.RECIPEDIR.at(i));
            put(menu.KEYWORD, order.KEYWORD.at(i));
            ++count;
        }
    }

    // No match leaves the arrays of the last result as they were.
    if (count > 0) {
        menu.NAME.resize(count);
        menu.RECIPEDIR.resize(count);
        menu.KEYWORD.resize(count);
        menu.BOX.fill(TRect(), count);
        menu.COMMENT.fill(QString(), count);
        menu.ROWDATA.fill(0, count);
    }
    menu.COUNT = static_cast<qint32>(count);
    return menu.COUNT;
}

namespace {

// The recipe folders in DATA in the order the file system lists them,
// hidden ones too, as their names' bytes; "." and ".." are not recipes.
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
        if (isFolder)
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
        folders << QFile::encodeName(it.fileName());
    }
    return folders;
}
#endif

// No recipe left: the index goes, with its cache and any temporary file a
// write of it left behind ("VeDividi.idx.Ab12Cd"). Nothing else in the data
// folder is ours to delete: it may be shared with other files, or be a link
// to a folder that holds them.
void RemoveIndex(const QString &indexFile, IndexCache &cache)
{
    const QFileInfo index(indexFile);
    cache.clear(IndexCache::fileFor(indexFile));
    QFile::remove(OrderFileFor(indexFile));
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

IndexRebuild RebuildIndexFile(const QString &dataFolder, const QString &indexFile, IndexCache &cache, bool useCache,
                              qint64 settleNs, bool yields)
{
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
    bool same = false;
    if (QFileInfo(indexFile).isFile()) {
        QFile old(indexFile);
        same = old.size() == bytes.size() && old.open(QIODevice::ReadOnly) && old.readAll() == bytes;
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

void RecipeIndex::RESETINDEXFILE(const QString &INDEXFILENAME)
{
    BusyPointer busy(m_desktop);
    UNREADABLE.clear();
    if (INDEXFILENAME == m_folders.INDEXFILENAME)
        m_waiting.clear(); // their folders are listed
    ++m_changes;
    const IndexClaim claim(*m_cache);
    takeRebuild(RebuildIndexFile(m_folders.DATA_FOLDER, INDEXFILENAME, *m_cache, m_useCache, m_settleNs));
}

void RecipeIndex::takeRebuild(const IndexRebuild &result)
{
    UNREADABLE.clear();
    for (const IndexRebuild::Unreadable &u : result.unreadable)
        UNREADABLE.push_back({u.folder, u.why});
    m_lastRebuild = result;
    if (!result.abandoned) {
        // The same lines as before keep their version, so that the list
        // made from them is not made again.
        if (result.writeError.isEmpty()) {
            m_unwritten.clear();
        } else if (!inMemory() || result.lines != m_unwritten) {
            m_unwritten = result.lines;
            ++m_unwrittenVersion;
        }
        m_writeError = result.writeError;
    }
    if (result.noFolders)
        RECIPEMENU.COUNT = 0;
}

QString RecipeIndex::unwrittenMessage() const
{
    if (!inMemory())
        return QString();
    QString why = m_writeError;
    why.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QStringLiteral("レシピの索引を書き込めませんでした。レシピは読めるので、一覧はレシピのフォルダから作って表示"
                          "しています。\n"
                          "(%1)")
        .arg(why);
}

QString RecipeIndex::unreadableMessage() const
{
    if (UNREADABLE.isEmpty())
        return QString();
    QString text = QStringLiteral("設定ファイルを読めないレシピが %1 件あります。一覧には表示していません。")
                       .arg(UNREADABLE.size());
    constexpr qsizetype kNamed = 10;
    for (qsizetype i = 0; i < UNREADABLE.size() && i < kNamed; ++i) {
        QString why = UNREADABLE.at(i).why;
        why.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += QStringLiteral("\n%1: %2").arg(UNREADABLE.at(i).folder, why);
    }
    if (UNREADABLE.size() > kNamed)
        text += QStringLiteral("\nほか %1 件").arg(UNREADABLE.size() - kNamed);
    return text;
}
