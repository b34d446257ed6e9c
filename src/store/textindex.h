#pragma once
// The text index: what the search inside the recipes looks through, kept
// in memory and in a cache file beside the recipe index
// ("VeDividi.idx.text"), so that a search neither reads the memo files nor
// folds their text.
//
// Per recipe folder it holds the folded text of the four memo files (as
// the page reads them, Shift_JIS included) with the stamps of those files,
// taken as the index rebuild takes the settings file's (see indexrebuild.h):
// a file whose stamp is unchanged is not read again, and one changed too
// recently to trust its stamp is read again at the next refresh. The dish
// name and keyword come from the list being searched, as the index has
// them. For each character of the folded text it keeps the recipes whose
// text holds it; a query word is looked for only in the recipes that hold
// each of its characters, so words of one or two characters need nothing
// more.
//
// It is a cache: a file that is missing, damaged or of another version is
// made anew from the folders. Safe to use from several threads; each call
// holds the index for its whole run.
#include "store/indexrebuild.h"

#include "recipe/textquery.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <vector>

// The text index file of the recipe index at INDEXFILE. The one place that
// says where it lives.
QString TextIndexFileFor(const QString &indexFile);

class TextIndex {
public:
    TextIndex(const QString &dataFolder, const QString &indexFile);

    struct Refresh {
        qsizetype folders = 0; // recipe folders listed
        qsizetype read = 0;    // folders whose memo files were read
        bool fromFile = false; // the file was taken up first
        bool written = false;  // the file changed
    };
    // Brings the index up to the recipe folders as they are now, reading
    // only what changed, and writes the file when anything did. Set, STOP
    // ends it at the next folder with nothing written, the index left
    // stale for the next use.
    Refresh refresh(const std::atomic<bool> *stop = nullptr);

    // Does now what the next match would do first (the whole index
    // refreshed when stale, the marked recipes read), so that a match run
    // after it on another thread finds little to do.
    void prepare();

    // The recipe ID was saved here: its files are read again before the
    // next match, whatever their stamps.
    void markChanged(const QString &id);
    // Anything may have changed (a restore, another program): the next
    // match refreshes the whole index first.
    void markAllStale();

    // The rows of a list (IDS, with their dish names and keywords) whose
    // recipe holds every word of QUERY in its dish name, keyword or memo
    // text, in the list's order. A folder marked changed, or not in the
    // index yet, is read first; with everything stale the whole index is
    // refreshed first. None for an empty query.
    QList<qint32> matchRows(const TextQuery &query, const QStringList &ids, const QStringList &names,
                            const QStringList &keywords);

    // How long a memo file's stamp must be left unchanged before it is
    // trusted (two seconds by default).
    void setSettleTime(qint64 nanoseconds);

private:
    struct Doc {
        QString id;
        IndexCache::Stamp stamps[4];
        bool trusted = false; // every stamp older than the settle time when taken
        bool live = true;     // a later doc of the same folder replaces it
        QString text;         // the folded lines of the memo files, one '\n' after each
    };
    // The folded dish name and keyword of a row, as last met.
    struct Head {
        QString name;
        QString keyword;
        QString folded; // name '\n' keyword
    };

    // The marks made since they were last taken.
    void takeMarks(QHash<QString, bool> &marked, bool &allStale);
    Refresh refreshLocked(QHash<QString, bool> marked, const std::atomic<bool> *stop = nullptr);
    void prepareLocked();
    void load();
    void save(Refresh &result);
    // Reads the memo files of ID into a new doc in place of its old one.
    void readDoc(const QString &id, qint64 settled);
    void addPostings(quint32 doc);
    void rebuildPostings();

    std::mutex m_mutex;      // held by a refresh or a match for its whole run
    std::mutex m_marksMutex; // held only to mark or take the marks
    bool m_allStale = true;
    QHash<QString, bool> m_marked;
    QString m_data;
    QString m_file;
    qint64 m_settleNs = qint64(2000) * 1000 * 1000;
    bool m_loaded = false;
    bool m_dirty = false; // memory holds what the file does not
    std::vector<Doc> m_docs;
    qsizetype m_liveDocs = 0;
    QHash<QString, quint32> m_byId;
    QHash<QString, Head> m_heads;
    // By UTF-16 unit: the docs whose text holds it, ascending.
    std::vector<std::vector<quint32>> m_postings;
};
