#pragma once
// What the index's files share with its search: the index's order file
// ("VeDividi.idx.order", derivedfiles.h) and the sort order kept in memory.
#include "recipeindex.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

// The sort order of the index file's lines kept with it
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

// The order file of the index at INDEXFILE.
QString OrderFileFor(const QString &indexFile);
OrderHeader MakeOrderHeader(const QByteArray &indexBytes, const QLocale &locale);
bool SameSource(const OrderHeader &a, const OrderHeader &b);
QByteArray ReadOrderFile(const QString &file, const OrderHeader &want, OrderHeader &h);
bool HeadIntact(const QByteArray &bytes, const OrderHeader &h, const char *&head);
bool LoadOrder(const QString &file, const OrderHeader &want, std::vector<qint32> &rank, qint32 &ranks,
               bool &headIntact);
QByteArray HeadBytes(const QStringList &names, const QStringList &dirs, const QStringList &keywords);
bool ReadHead(const char *data, size_t size, quint32 listCount, QStringList (&fields)[3]);
bool SaveOrder(const QString &file, OrderHeader header, const std::vector<qint32> &rank, qint32 ranks,
               const QByteArray &head, quint32 listCount);
QLocale ListLocale();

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

    // What the order file of the index holds an order for; zeroed when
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
