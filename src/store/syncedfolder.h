#pragma once
// A data folder kept in sync between computers by a file-sync tool
// (Syncthing, Nextcloud, Dropbox). Such a tool writes a recipe folder file
// by file, and when both computers changed one file it keeps both, the
// other under a conflict name beside it. These routines tell what the
// notebook makes of that.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace SyncedFolder {

// How long a recipe folder without its settings file may still be arriving
// in a synced data folder before it is taken as it stands.
inline constexpr qint64 ArrivingSeconds = 60;

// True when a sync tool keeps DATA in sync: its marker is there
// (Syncthing's ".stfolder", Nextcloud's ".sync_*.db", Dropbox's ".dropbox").
bool isSynced(const QString &data);

// True for a recipe folder of a synced data folder that is still arriving:
// it has no settings file yet and something was written into it within
// ArrivingSeconds of NOW, or a file in it still has a sync tool's
// temporary name.
bool isArriving(const QString &recipeFolder, const QDateTime &now);

// The conflict copies a sync tool wrote in the recipe folder, by name, in
// name order.
QStringList conflictCopies(const QString &recipeFolder);

// Removes the conflict copies a sync tool made of the index or of a file
// named after it (its cache, sort order, lock): whatever one computer
// derived for itself, which the rebuild makes again. INDEXFILE is the
// index's path. Returns how many went.
int tidyDerivedConflicts(const QString &indexFile);

} // namespace SyncedFolder
