// The search: the whole list made from the index file, sorted, and the
// rows of it that match the search text.
#include "indexorder.h"
#include "textindex.h"

#include "common/desktop.h"
#include "common/textfile.h"

#include <QCollator>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <numeric>
#include <vector>

#ifdef Q_OS_UNIX
#include <time.h>
#endif

namespace {

const QChar kQuote = QLatin1Char('"');
const QChar kComma = QLatin1Char(',');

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

} // namespace

bool RecipeIndex::listingCurrent() const
{
    if (inMemory())
        return !m_firstRowsOnly && m_sortOrder->memoryListed == m_unwrittenVersion;
    IndexCache::Stamp stamp;
    return !m_firstRowsOnly && m_sortOrder->listed && IndexCache::stampOf(m_folders.INDEXFILENAME, stamp) &&
           stamp == m_sortOrder->listStamp;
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
    const bool text = menu.SEARCHTYPE == SearchType::Text;
    const TextQuery query(text ? KEYWORD : QString());
    if (KEYWORD.isEmpty() || (text && query.isEmpty())) {
        if (all > 0) {
            menu.NAME = order.NAME;
            menu.RECIPEDIR = order.RECIPEDIR;
            menu.KEYWORD = order.KEYWORD;
        }
        count = all;
    } else if (text) {
        BusyPointer busy(m_desktop);
        const QList<qint32> rows = m_text->matchRows(query, order.RECIPEDIR, order.NAME, order.KEYWORD);
        count = rows.size();
        if (count > 0) {
            QStringList names, dirs, keywords;
            names.reserve(count);
            dirs.reserve(count);
            keywords.reserve(count);
            for (const qint32 i : rows) {
                names.append(order.NAME.at(i));
                dirs.append(order.RECIPEDIR.at(i));
                keywords.append(order.KEYWORD.at(i));
            }
            menu.NAME = std::move(names);
            menu.RECIPEDIR = std::move(dirs);
            menu.KEYWORD = std::move(keywords);
        }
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
        menu.COMMENT.fill(QString(), count);
        menu.ROWDATA.fill(0, count);
    }
    menu.COUNT = static_cast<qint32>(count);
    return menu.COUNT;
}
