// The index's changes that hold its lock between processes: a recipe's
// line added or replaced, and the batches of many first saves.
#include "recipeindex.h"
#include "textindex.h"

#include "indexlock.h"

#include "common/atomicfile.h"
#include "common/errors.h"
#include "common/textfile.h"

#include <QFileInfo>

#include <cstring>

void RecipeIndex::SAVEINDEX(const QString &FOLDERNAME, const QString &ONTITLE, const QString &KEYWORD)
{
    ++m_changes;
    m_text->markChanged(FOLDERNAME);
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
    m_text->markChanged(FOLDERNAME);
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
