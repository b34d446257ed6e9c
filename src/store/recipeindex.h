#pragma once
// The recipe index "VeDividi.idx": one line per recipe (title, ID, keyword),
// rebuilt from the recipe folders, kept current by the saves, and searched
// into the list model.
#include "common/appstate.h"
#include "common/geometry.h"
#include "store/indexline.h"
#include "store/indexrebuild.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class Desktop;
class TextIndex;

// The search result: the recipes OPENINDEX found, in list order. What the
// list shows of them (row boxes, top row, hover, selection) is the list's.
// What the search text of the list is matched against.
enum class SearchType : qint32 {
    NamePart = 0, // part of the dish name (exact: case, kana and width count)
    Keyword = 1,  // the whole keyword
    Text = 2,     // every word of the text, in the dish name, keyword or memo text (blind to width, case and kana)
};

struct VeDividiMenu {
    QStringList NAME;
    QStringList COMMENT;
    QStringList RECIPEDIR;
    QVector<qint32> ROWDATA;
    QStringList KEYWORD;
    qint32 COUNT = 0;
    SearchType SEARCHTYPE = SearchType::NamePart;
    QString SEARCHTEXT;
};

// SAVEINDEX, RENEWINDEX and RESETINDEXFILE each hold a lock between
// processes ("VeDividi.idx.lock", kept with the index's derived files) from the moment they read
// until they have written, so that the window and kitchora-tool running at
// once never lose one another's lines.
class RecipeIndex {
public:
    RecipeIndex(const AppFolders &folders, Desktop &desktop);
    ~RecipeIndex();
    RecipeIndex(const RecipeIndex &) = delete;
    RecipeIndex &operator=(const RecipeIndex &) = delete;

    VeDividiMenu RECIPEMENU;

    // A recipe folder whose settings file the last rebuild could not read,
    // and why. Such a recipe is left out of the index, every other one is
    // in it; a later rebuild that can read it lists it again.
    struct Unreadable {
        QString folder;
        QString why;
    };
    QVector<Unreadable> UNREADABLE;
    // One message for the user naming UNREADABLE; empty when it is empty.
    QString unreadableMessage() const;

    // Why the last rebuild could not write the index file (a read-only
    // data folder, a full disk); empty when it could. Until a rebuild
    // writes it, OPENINDEX lists the recipes from what that rebuild read
    // from the folders, with the saves since then, not from the file.
    const QString &indexWriteError() const { return m_writeError; }
    // A warning for the user saying so; empty when the index was written.
    QString unwrittenMessage() const;

    // Appends the recipe's line to the index, creating it when missing.
    // Inside a Batch the line waits for the batch's end.
    void SAVEINDEX(const QString &FOLDERNAME, const QString &ONTITLE, const QString &KEYWORD);
    // Replaces the first line whose ID is FOLDERNAME; adds nothing when
    // there is none. Does nothing without an index.
    void RENEWINDEX(const QString &FOLDERNAME, const QString &ONTITLE, const QString &KEYWORD);
    // Fills RECIPEMENU with the recipes matching KEYWORD under
    // RECIPEMENU.SEARCHTYPE, sorted; returns COUNT. A search of the text
    // waits for the text index while a refresh of it runs elsewhere.
    qint32 OPENINDEX(const QString &KEYWORD);
    // The start's first look at the whole list, before the index is read:
    // COUNT of the whole list, and in NAME, RECIPEDIR and KEYWORD only its
    // first rows (a screen of the tallest displays), as the last read kept
    // them with the index for exactly this index file. False, with
    // RECIPEMENU left as it was, when nothing kept fits the file. The next
    // OPENINDEX reads the whole index; until then a row past those held has
    // no text.
    bool openFirstRows();
    // The whole list read on another thread, behind the first rows: while
    // RECIPEMENU holds what openFirstRows gave and no such read was taken
    // in, a job that reads it on any thread (throwing FileError as
    // OPENINDEX does); otherwise none. The result is taken in on this
    // object's thread by takeWholeList, after which an OPENINDEX reads
    // nothing while the index is unchanged.
    struct WholeList;
    std::function<std::shared_ptr<WholeList>()> wholeListJob() const;
    // Dropped when the list was read here since the job was made.
    void takeWholeList(const std::shared_ptr<WholeList> &list);
    // Rebuilds the index file INDEXFILENAME from the recipe folders. A
    // settings file that cannot be read does not stop it: see UNREADABLE.
    // With no recipe folder left the index is removed, and nothing else.
    // Only the settings files that changed since the last rebuild are read
    // (see indexrebuild.h); the file is written only when it changes.
    void RESETINDEXFILE(const QString &INDEXFILENAME);

    // Many first saves in a row (an import of many archives): the lines of
    // SAVEINDEX are added to the index in one write when the batch ends,
    // so a recipe costs the same in a large collection as in an empty one.
    // A batch ended by an error still adds the lines saved so far; a
    // RESETINDEXFILE inside it drops them (the rebuild lists their folders),
    // and RENEWINDEX and OPENINDEX see them.
    class Batch {
    public:
        explicit Batch(RecipeIndex &index);
        ~Batch(); // commits; an error then is left to the next rebuild
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
        // Adds the waiting lines to the index; throws FileError.
        void commit();

    private:
        RecipeIndex &m_index;
    };

    // What the last RESETINDEXFILE (or the rebuild taken in by
    // takeRebuild) did.
    const IndexRebuild &lastRebuild() const { return m_lastRebuild; }
    // Takes in the result of a rebuild run elsewhere (on a worker thread)
    // as RESETINDEXFILE takes in its own.
    void takeRebuild(const IndexRebuild &result);
    // Counts the changes made to the index through this object (saves,
    // rebuilds): a rebuild on another thread that began before a change
    // may have read a recipe's settings file before its save wrote it.
    quint64 changes() const { return m_changes; }
    // The index of the memo texts that the search of the text looks
    // through, shared with the threads that refresh or search it. The
    // saves through this object mark their recipes in it, and a
    // RESETINDEXFILE marks all of it stale.
    const std::shared_ptr<TextIndex> &textIndex() const { return m_text; }
    // The cache of settings files that the rebuilds share, also with a
    // rebuild on another thread.
    const std::shared_ptr<IndexCache> &rebuildCache() const { return m_cache; }
    // Without the cache every rebuild reads every settings file.
    void setRebuildCacheUsed(bool used) { m_useCache = used; }
    // How long a settings file's stamp must be left unchanged before the
    // cache trusts it (two seconds by default).
    void setSettleTime(qint64 nanoseconds) { m_settleNs = nanoseconds; }
    qint64 settleTime() const { return m_settleNs; }
    // Whether the index file is still the one the last OPENINDEX read (its
    // stamp unchanged, and old enough to be trusted): a rebuild that wrote
    // nothing then leaves the list as it is without reading the index.
    // Never while RECIPEMENU holds only the first rows.
    bool listingCurrent() const;

private:
    struct SortOrder;

    const AppFolders &m_folders;
    Desktop &m_desktop;
    // Where the index lines met so far sort, kept from one search to the
    // next so that lines seen before need no new sort keys.
    std::unique_ptr<SortOrder> m_sortOrder;
    std::shared_ptr<IndexCache> m_cache;
    std::shared_ptr<TextIndex> m_text;
    bool m_useCache = true;
    qint64 m_settleNs = qint64(2000) * 1000 * 1000;
    IndexRebuild m_lastRebuild;
    quint64 m_changes = 0;
    int m_batchDepth = 0;
    QStringList m_waiting; // lines of SAVEINDEX held by a batch
    void writeWaiting();
    // The index as the last rebuild made it from the folders, while it
    // could not be written; with a number that changes with its content.
    QByteArray m_unwritten;
    QString m_writeError;
    quint64 m_unwrittenVersion = 0;
    bool inMemory() const { return !m_writeError.isEmpty(); }
    bool m_firstRowsOnly = false;  // RECIPEMENU is from openFirstRows
    bool m_wholeListTaken = false; // and the whole list read behind it is in m_sortOrder
    // Reads the index file and makes the whole list from it into ORDER,
    // sorted; ORDER's list is trusted while the file keeps STAMP, once it
    // is older than SETTLENS. Safe on any thread for an ORDER of its own.
    // With MEMORY, its bytes are read in place of the file, and nothing is
    // written with the index (derivedfiles.h).
    static void listAll(SortOrder &order, const QString &path, const QLocale &locale, const IndexCache::Stamp *stamp,
                        qint64 settleNs, const QByteArray *memory = nullptr);
};
