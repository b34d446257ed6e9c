#pragma once
// The whole notebook in one file: every recipe folder of the data folder in
// one ZIP archive, one top folder per recipe ID, written by the rules of the
// ".kch" archive (so a backup of a single recipe is that recipe's ".kch").
// A restore adds the recipes of a backup, or of a ".kch", to the data folder
// and never overwrites anything there. The meal plan ("Kondate") goes along
// in a folder of its own; a restore merges each of its weeks into the week
// the data folder holds.
//
// Two recipe folders hold the same recipe when they hold the same files
// (by their paths inside the folder) with the same bytes, the thumbnail at
// the top of the folder aside: the store makes it again from the photo at
// each save.
#include "common/appstate.h"

#include <QString>
#include <QStringList>

#include <functional>

class Desktop;
class RecipeIndex;

struct BackupSummary {
    qint64 recipes = 0;      // recipe folders in the archive
    qint64 files = 0;        // files in the archive
    qint64 bytes = 0;        // the files' own bytes
    qint64 archiveBytes = 0; // the size of the archive written
    QStringList leftOut;     // recipes that could not be read: "ID: why"
};

struct RestoreSummary {
    qint64 added = 0;   // recipes added under their own ID
    qint64 skipped = 0; // recipes the data folder held already, under any ID
    qint64 renamed = 0; // recipes added under a new ID: theirs held another recipe
    qint64 recipes = 0; // recipes in the archive
    bool cancelled = false;
    QStringList newIds;   // the IDs the renamed recipes were given, in order
    QStringList refused;  // top folders of the archive whose names no recipe folder may have
    qint64 planWeeks = 0; // weeks of the meal plan the archive added to
    // Why the index could not be rebuilt after recipes were added; empty
    // when it was. The recipes stay; the next rebuild lists them.
    QString indexError;
};

// Told how far the work is (DONE of TOTAL steps); returns false to stop it.
using BackupProgress = std::function<bool(qint64 done, qint64 total)>;

// The stages of a restore, in order, each with steps of its own.
enum class RestoreStage {
    Reading,   // the table of contents: an entry a step
    Unpacking, // a file a step
    Adding,    // a recipe a step
    Removing,  // after a stop before everything was added: the unpacked
               // recipes not added are removed again, a recipe a step
};
// Told how far a stage is (DONE of TOTAL, from 0 of TOTAL when the stage
// begins); returns false to stop the restore. Its answer is not asked for
// while removing, which always runs to its end.
using RestoreProgress = std::function<bool(RestoreStage stage, qint64 done, qint64 total)>;

class RecipeBackup {
public:
    RecipeBackup(const AppFolders &folders, Desktop &desktop) : m_folders(folders), m_desktop(desktop) {}

    // Writes every recipe folder of DATA_FOLDER to FILENAME through the atomic
    // replace. Safe while the window or another tool saves: a recipe is read
    // under its folder lock and read again when any of its files changed
    // meanwhile, so it goes in whole, from one save. A recipe folder that
    // disappears meanwhile is left out. A recipe that cannot go in (a file
    // that cannot be read, or more than the ".kch" export takes) is left out
    // and named in `leftOut`; the others still go in. PROGRESS is told after
    // each recipe; its answer is not asked for. Throws FileError when
    // FILENAME cannot be written; FILENAME is then left as it was.
    BackupSummary backup(const QString &FILENAME, const BackupProgress &progress = {});

    // Adds the recipes of the backup or ".kch" FILENAME to DATA_FOLDER. The
    // whole archive is checked and unpacked into a scratch folder of this
    // process's own first (inside SCRATCHPARENT when that lies on the data
    // folder's disk): a damaged or hostile archive adds nothing. A top
    // folder whose name no recipe folder may have (the index's own files) is
    // not taken (`refused`). Then, one restore at a time per data folder,
    // each recipe is added in one step with its files: skipped when a
    // recipe folder of any ID holds it already, else under its own ID when
    // that is free, else under a new ID. PROGRESS returning false stops the
    // restore before the next step: while reading or unpacking nothing is
    // added, while adding those added stay (`cancelled` says so); what was
    // unpacked and not added is then removed in steps of its own. The index
    // is rebuilt when anything was added; a rebuild that fails is told in
    // `indexError`, never thrown. An error while adding is thrown after the
    // index was rebuilt for the recipes added before it.
    RestoreSummary restore(const QString &FILENAME, const QString &SCRATCHPARENT, RecipeIndex &index,
                           const RestoreProgress &progress = {});
    // The restore in its two parts, for a caller that runs the first on a
    // worker thread: restoreFolders does all but the index and may run on
    // any thread (PROGRESS is asked there); SUMMARY says what was added,
    // also when it throws. rebuildIndexAfter then rebuilds the index on the
    // index's thread when anything was added, telling a failure in
    // `indexError`.
    void restoreFolders(const QString &FILENAME, const QString &SCRATCHPARENT, RestoreSummary &summary,
                        const RestoreProgress &progress = {});
    void rebuildIndexAfter(RestoreSummary &summary, RecipeIndex &index);

    // Whether FILENAME is a backup rather than a single recipe: a ZIP whose
    // entries lie in two or more top folders. False for anything else, a
    // file that is no ZIP included.
    static bool isBackup(const QString &FILENAME);

    // Whether NAME may be the folder of a recipe in the data folder: a plain
    // name that is not one of the index's files ("VeDividi.idx" and those
    // named after it).
    bool isRecipeFolderName(const QString &NAME) const;

private:
    // Moves the unpacked recipe FROM into the data folder under a new ID
    // from the clock, the folder and its files in one step; returns the ID.
    QString moveToNewId(const QString &FROM);

    const AppFolders &m_folders;
    Desktop &m_desktop;
    qint64 m_idClock = 0; // seconds after now the next new ID is tried at
};
