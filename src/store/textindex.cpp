/*
 * Keeps two things in memory for each recipe folder: the folded text of its four memo files with
 * those files' stamps, and, for every UTF-16 unit, an ascending list of the doc numbers whose text
 * holds it. refreshLocked walks the folders and keeps a doc whose trusted stamps still match. It
 * rereads the rest through readDoc, drops vanished folders, and saves the cache when m_dirty is
 * set. A doc whose text changed is never edited; it is marked not live and a new doc is appended,
 * and docs are renumbered once dead ones dominate. Marks from markChanged and markAllStale wait
 * under their own mutex until a refresh, prepare or match takes them.
 */
#include "store/textindex.h"

#include "cachefile.h"
#include "common/errors.h"
#include "common/recipefiles.h"
#include "common/textfile.h"
#include "derivedfiles.h"

#include <QFile>

#include <algorithm>
#include <cstring>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#endif

namespace {

// "KCHTXT", a byte for the version and one spare; a change of the layout,
// of the folding rule or of the memo files' reading takes a new version,
// which throws away older files.
constexpr char kMagic[8] = {'K', 'C', 'H', 'T', 'X', 'T', 1, 0};
// A file larger than 1 GiB is not read, so the index is made anew from the folders.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

// Per doc: this, then the ID's UTF-16 units, then the text's.
struct Record {
    // The record is copied byte for byte in memory layout, one stamp per memo file, so a saved
    // file matches only this struct's layout and byte order.
    IndexCache::Stamp stamps[4];
    quint32 idSize;
    quint32 textSize;
};

// Returns the real time in nanoseconds minus the settle time; a stamp below it counts as settled.
qint64 SettledBefore(qint64 settleNs)
{
#ifdef Q_OS_UNIX
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec - settleNs;
#else
    // Off Unix this gives 0, and Trusted then accepts only stamps whose times are below zero.
    Q_UNUSED(settleNs);
    return 0;
#endif
}

// The stamp of a memo file; all zero when there is none.
IndexCache::Stamp MemoStamp(const QByteArray &path)
{
    // A default stamp stands for a missing file, so a memo file that appears or disappears also
    // changes the stamp.
    IndexCache::Stamp stamp;
#ifdef Q_OS_UNIX
    struct stat info;
    if (::stat(path.constData(), &info) == 0)
        stamp = IndexCache::stampOf(info);
#else
    IndexCache::stampOf(QFile::decodeName(path), stamp);
#endif
    return stamp;
}

bool Trusted(const IndexCache::Stamp &s, qint64 settled)
{
    // Both times must be older than SETTLED: a file changed within the settle time could change
    // again without its stamp moving, so its doc stays untrusted and is reread next time.
    return s.modified < settled && s.changed < settled;
}

// The memo files' lines of the recipe in FOLDER, folded, '\n' after each;
// a file that is missing or cannot be read adds nothing.
QString FoldedMemoText(const QString &folder)
{
    QString text;
    // Memo files are numbered 1 to 4; a missing one is skipped before any read.
    for (int n = 1; n <= 4; ++n) {
        const QString path = folder + QLatin1Char('/') + RecipeFiles::memo(n);
        try {
            if (!FileToRead(path))
                continue;
            for (const QString &line : ReadTextLines(path)) {
                // The '\n' after each line keeps a query word from matching across two lines.
                text += FoldedForSearch(line);
                text += QLatin1Char('\n');
            }
        } catch (const KitchoraError &) {
            // What cannot be read cannot be found.
        }
    }
    // The text stays in memory for each doc, so the spare capacity left by the appends is given
    // back.
    text.squeeze();
    return text;
}

// Intersects the ascending lists A and B into A.
void Intersect(std::vector<quint32> &a, const std::vector<quint32> &b)
{
    std::vector<quint32> out;
    out.reserve(std::min(a.size(), b.size()));
    // set_intersection needs both lists ascending, which holds because doc numbers are only ever
    // appended.
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    a.swap(out);
}

} // namespace

QString TextIndexFileFor(const QString &indexFile)
{
    return DerivedFileFor(indexFile, QStringLiteral(".text"));
}

TextIndex::TextIndex(const QString &dataFolder, const QString &indexFile)
    : m_data(dataFolder), m_file(TextIndexFileFor(indexFile)), m_postings(0x10000)
{
    // The trailing slash lets readDoc form a folder path by appending the ID.
    if (!m_data.endsWith(QLatin1Char('/')))
        m_data += QLatin1Char('/');
}

void TextIndex::setSettleTime(qint64 nanoseconds)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_settleNs = nanoseconds;
}

void TextIndex::markChanged(const QString &id)
{
    const std::lock_guard<std::mutex> lock(m_marksMutex);
    m_marked.insert(id, true);
}

void TextIndex::markAllStale()
{
    const std::lock_guard<std::mutex> lock(m_marksMutex);
    m_allStale = true;
}

void TextIndex::takeMarks(QHash<QString, bool> &marked, bool &allStale)
{
    const std::lock_guard<std::mutex> lock(m_marksMutex);
    // The swap hands over the marks and leaves m_marked with MARKED's contents, which are empty at
    // every call here; clearing allStale makes each mark act once.
    marked.swap(m_marked);
    allStale = m_allStale;
    m_allStale = false;
}

TextIndex::Refresh TextIndex::refresh(const std::atomic<bool> *stop)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    QHash<QString, bool> marked;
    bool allStale = false;
    takeMarks(marked, allStale);
    // allStale is dropped here, since a refresh lists every folder anyway; only the marked IDs are
    // forced to be reread.
    return refreshLocked(std::move(marked), stop);
}

void TextIndex::load()
{
    // Set before any check, so a rejected file leaves the index empty and this object does not
    // read the file again; the refresh then rebuilds from the folders.
    m_loaded = true;
    m_docs.clear();
    m_byId.clear();
    m_liveDocs = 0;
    QFile f(m_file);
    if (!f.open(QIODevice::ReadOnly) || f.size() < qint64(sizeof(CacheFile::Header)) || f.size() > kMaxFileBytes)
        return;
    const QByteArray bytes = f.readAll();
    const char *body = nullptr;
    qsizetype bodySize = 0;
    quint32 count = 0;
    // The count is checked against the body size before reserve, so a damaged count cannot cause a
    // huge allocation.
    if (!CacheFile::Open(bytes, kMagic, false, &body, &bodySize, &count) || count > quint64(bodySize) / sizeof(Record))
        return;
    std::vector<Doc> docs;
    docs.reserve(count);
    qsizetype at = 0;
    for (quint32 i = 0; i < count; ++i) {
        Record r;
        if (bodySize - at < qsizetype(sizeof r))
            return;
        std::memcpy(&r, body + at, sizeof r);
        at += qsizetype(sizeof r);
        // Sizes are in UTF-16 units of two bytes; the sum is taken in 64 bits so two large sizes
        // cannot wrap.
        if (quint64(bodySize - at) < (quint64(r.idSize) + r.textSize) * 2)
            return;
        Doc doc;
        std::copy(std::begin(r.stamps), std::end(r.stamps), std::begin(doc.stamps));
        doc.trusted = true; // only trusted docs are written
        doc.id.resize(r.idSize);
        std::memcpy(doc.id.data(), body + at, size_t(r.idSize) * 2);
        at += qsizetype(r.idSize) * 2;
        doc.text.resize(r.textSize);
        std::memcpy(doc.text.data(), body + at, size_t(r.textSize) * 2);
        at += qsizetype(r.textSize) * 2;
        docs.push_back(std::move(doc));
    }
    // Bytes left after the last record reject the whole file.
    if (at != bodySize)
        return;
    m_docs = std::move(docs);
    m_byId.reserve(qsizetype(m_docs.size()));
    for (quint32 d = 0; d < m_docs.size(); ++d) {
        if (m_byId.contains(m_docs[d].id)) {
            m_docs.clear(); // an ID twice: not a file this program wrote
            m_byId.clear();
            return;
        }
        m_byId.insert(m_docs[d].id, d);
    }
    m_liveDocs = qsizetype(m_docs.size());
}

void TextIndex::save(Refresh &result)
{
    if (m_liveDocs == 0) {
        // No recipe left: no file, as with the recipe index.
        QFile::remove(m_file);
        m_dirty = false;
        return;
    }
    // Room for the header is left first; Seal is given the magic and COUNT for it.
    QByteArray bytes(qsizetype(sizeof(CacheFile::Header)), Qt::Uninitialized);
    quint32 count = 0;
    for (const Doc &doc : m_docs) {
        // Docs are renumbered by their position when loaded, so skipping docs here needs no
        // fix-up.
        if (!doc.live || !doc.trusted)
            continue; // an untrusted doc is read again by the next run
        Record r;
        std::copy(std::begin(doc.stamps), std::end(doc.stamps), std::begin(r.stamps));
        r.idSize = quint32(doc.id.size());
        r.textSize = quint32(doc.text.size());
        bytes.append(reinterpret_cast<const char *>(&r), sizeof r);
        bytes.append(reinterpret_cast<const char *>(doc.id.utf16()), doc.id.size() * 2);
        bytes.append(reinterpret_cast<const char *>(doc.text.utf16()), doc.text.size() * 2);
        ++count;
    }
    CacheFile::Seal(bytes, kMagic, count);
    if (CacheFile::Write(m_file, bytes)) {
        result.written = true;
        m_dirty = false;
    } else {
        // m_dirty stays set, so the next refresh tries to write again.
        QFile::remove(m_file); // a stale file must not outlive what it was made from
    }
}

void TextIndex::readDoc(const QString &id, qint64 settled)
{
    const QString folder = m_data + id;
    Doc doc;
    doc.id = id;
    // The doc starts trusted and loses it when any one of the four stamps is too recent.
    doc.trusted = true;
    // The stamps before the reads: a file changed after its stamp was taken
    // has another stamp by the next refresh.
    for (int n = 0; n < 4; ++n) {
        doc.stamps[n] = MemoStamp(QFile::encodeName(folder + QLatin1Char('/') + RecipeFiles::memo(n + 1)));
        doc.trusted = doc.trusted && Trusted(doc.stamps[n], settled);
    }
    doc.text = FoldedMemoText(folder);
    if (const auto old = m_byId.constFind(id); old != m_byId.cend()) {
        Doc &was = m_docs[*old];
        if (was.live && was.text == doc.text) {
            // The same text: the doc stays where it is, with the new stamps.
            std::copy(std::begin(doc.stamps), std::end(doc.stamps), std::begin(was.stamps));
            was.trusted = doc.trusted;
            m_dirty = true;
            return;
        }
        // Only the live flag and the text are cleared; the dead doc's postings stay, and matchRows
        // skips them by checking live.
        if (was.live) {
            was.live = false;
            was.text.clear();
            --m_liveDocs;
        }
    }
    // Example: with docs 0 to 9, the reread doc becomes number 10 and m_byId points its ID there,
    // while the old slot stays dead until renumbering.
    const quint32 d = quint32(m_docs.size());
    m_docs.push_back(std::move(doc));
    m_byId.insert(id, d);
    ++m_liveDocs;
    m_dirty = true;
    addPostings(d);
}

void TextIndex::addPostings(quint32 d)
{
    // Each unit once per doc: the last doc added to a list is this one
    // when the unit was met before in its text.
    for (const QChar c : std::as_const(m_docs[d].text)) {
        // c.unicode() is 0 to 65535, always a valid index.
        std::vector<quint32> &list = m_postings[c.unicode()];
        if (list.empty() || list.back() != d)
            list.push_back(d);
    }
}

void TextIndex::rebuildPostings()
{
    // Re-adding the live docs in ascending order makes every list ascending again.
    for (std::vector<quint32> &list : m_postings)
        list.clear();
    for (quint32 d = 0; d < m_docs.size(); ++d)
        if (m_docs[d].live)
            addPostings(d);
}

TextIndex::Refresh TextIndex::refreshLocked(QHash<QString, bool> marked, const std::atomic<bool> *stop)
{
    Refresh result;
    if (!m_loaded) {
        // The file is taken up only on the first refresh, and the postings are built from it.
        load();
        result.fromFile = !m_docs.empty();
        rebuildPostings();
    }
    // Many docs left behind by changes: numbered anew.
    if (m_docs.size() > 1024 && qsizetype(m_docs.size()) > m_liveDocs * 2) {
        // Example: 3000 docs with 1200 live exceeds 2400, so the 1200 move to numbers 0 to 1199
        // and the postings are rebuilt. Under 1025 docs nothing is renumbered.
        std::vector<Doc> docs;
        docs.reserve(size_t(m_liveDocs));
        m_byId.clear();
        for (Doc &doc : m_docs) {
            if (!doc.live)
                continue;
            m_byId.insert(doc.id, quint32(docs.size()));
            docs.push_back(std::move(doc));
        }
        m_docs = std::move(docs);
        rebuildPostings();
    }
    // SETTLED is taken before any folder is read, so a file written during the walk is newer than
    // it and its doc stays untrusted.
    const qint64 settled = SettledBefore(m_settleNs);
    const QByteArrayList folders = ListRecipeFolders(m_data);
    result.folders = folders.size();
    QHash<QString, bool> met;
    met.reserve(folders.size());
    // Stamp paths are built as bytes in one reused buffer, so an unchanged folder costs no string
    // conversion per memo file.
    const QByteArray data = QFile::encodeName(m_data);
    QByteArray memoNames[4];
    for (int n = 0; n < 4; ++n)
        memoNames[n] = QFile::encodeName(RecipeFiles::memo(n + 1));
    QByteArray path;
    for (const QByteArray &folder : folders) {
        if (stop && stop->load(std::memory_order_relaxed)) {
            // What was read stays; the rest waits for the next use.
            const std::lock_guard<std::mutex> lock(m_marksMutex);
            // Setting m_allStale makes the next prepare or match run a full refresh, and the marks
            // are put back so those IDs are still forced then.
            m_allStale = true;
            for (auto it = marked.cbegin(); it != marked.cend(); ++it)
                m_marked.insert(it.key(), true);
            return result;
        }
        const QString id = QFile::decodeName(folder);
        met.insert(id, true);
        const auto known = m_byId.constFind(id);
        // A marked ID is reread even when its stamps match; an unmarked one is skipped only when
        // its doc is trusted and all four stamps equal the current ones.
        if (known != m_byId.cend() && !marked.contains(id)) {
            const Doc &doc = m_docs[*known];
            bool same = doc.trusted;
            for (int n = 0; same && n < 4; ++n) {
                path.resize(0);
                path.append(data).append(folder).append('/').append(memoNames[n]);
                same = MemoStamp(path) == doc.stamps[n];
            }
            if (same)
                continue;
        }
        readDoc(id, settled);
        ++result.read;
    }
    // Folders gone.
    for (auto it = m_byId.begin(); it != m_byId.end();) {
        if (met.contains(it.key())) {
            ++it;
            continue;
        }
        // The doc keeps its slot and postings but is no longer live, so it is neither matched nor
        // saved.
        Doc &doc = m_docs[*it];
        doc.live = false;
        doc.text.clear();
        --m_liveDocs;
        m_dirty = true;
        it = m_byId.erase(it);
    }
    if (m_dirty)
        save(result);
    return result;
}

void TextIndex::prepare()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    prepareLocked();
}

void TextIndex::prepareLocked()
{
    QHash<QString, bool> marked;
    bool allStale = false;
    takeMarks(marked, allStale);
    // A full refresh also rereads the marked IDs. Otherwise only they are reread and no folders
    // are listed, so a removed folder keeps its doc until a full refresh.
    if (allStale || !m_loaded) {
        refreshLocked(std::move(marked));
        return;
    }
    const qint64 settled = SettledBefore(m_settleNs);
    for (auto it = marked.cbegin(); it != marked.cend(); ++it)
        readDoc(it.key(), settled);
}

QList<qint32> TextIndex::matchRows(const TextQuery &query, const QStringList &ids, const QStringList &names,
                                   const QStringList &keywords)
{
    QList<qint32> rows;
    if (query.isEmpty())
        return rows;
    const std::lock_guard<std::mutex> lock(m_mutex);
    prepareLocked();
    {
        const qint64 settled = SettledBefore(m_settleNs);
        // List IDs not yet in the index are read now, so a recipe saved since the last refresh can
        // still match.
        for (const QString &id : ids)
            if (!m_byId.contains(id))
                readDoc(id, settled);
    }

    // Per word, the docs whose memo text holds it.
    const QStringList &words = query.words();
    // hit[w][d] is 1 when doc d's memo text holds word w; it is sized after every read above, so
    // every doc number has a slot.
    std::vector<std::vector<char>> hit(size_t(words.size()), std::vector<char>(m_docs.size(), 0));
    for (qsizetype w = 0; w < words.size(); ++w) {
        const QString &word = words[w];
        std::vector<char16_t> units(word.utf16(), word.utf16() + word.size());
        std::sort(units.begin(), units.end());
        units.erase(std::unique(units.begin(), units.end()), units.end());
        // Units are deduplicated, then ordered rarest first, so the candidates start from the
        // shortest list. Example: for "ab" with 500 docs holding 'a' and 20 holding 'b', the start
        // is those 20.
        std::sort(units.begin(), units.end(),
                  [this](char16_t a, char16_t b) { return m_postings[a].size() < m_postings[b].size(); });
        std::vector<quint32> candidates = m_postings[units[0]];
        for (size_t u = 1; u < units.size() && !candidates.empty(); ++u)
            Intersect(candidates, m_postings[units[u]]);
        // One unit: every doc listed holds the word; else they must stand
        // together.
        const bool sure = word.size() == 1;
        std::vector<char> &found = hit[size_t(w)];
        for (const quint32 d : candidates)
            if (m_docs[d].live && (sure || m_docs[d].text.contains(word)))
                found[d] = 1;
    }

    // For each row, a word found in the memo text needs nothing more; any other word must be in
    // the row's folded name and keyword.
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const auto doc = m_byId.constFind(ids[i]);
        const qint64 d = doc == m_byId.cend() ? -1 : qint64(*doc);
        const Head *head = nullptr;
        bool all = true;
        for (qsizetype w = 0; all && w < words.size(); ++w) {
            if (d >= 0 && hit[size_t(w)][size_t(d)])
                continue;
            if (!head) {
                // The folded head is cached per ID and rebuilt only when the row's name or keyword
                // differs from what was last met.
                Head &h = m_heads[ids[i]];
                if (h.folded.isNull() || h.name != names[i] || h.keyword != keywords[i]) {
                    h.name = names[i];
                    h.keyword = keywords[i];
                    // The '\n' between name and keyword keeps a word from matching across the two.
                    h.folded = FoldedForSearch(h.name) + QLatin1Char('\n') + FoldedForSearch(h.keyword);
                }
                head = &h;
            }
            // A word found in neither place ends the loop and leaves the row out.
            all = head->folded.contains(words[w]);
        }
        if (all)
            rows.append(qint32(i));
    }
    return rows;
}
