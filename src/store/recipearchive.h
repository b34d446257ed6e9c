#pragma once
// The ".kch" recipe archive: a ZIP of one recipe folder.
//
// Entries are named "ID\file" (sub-folders joined with backslashes), one per
// file, in the order the folder listing gives them. Each entry is deflated at
// zlib's default level, or stored when deflate would not make it smaller.
// Names are written in the Japanese legacy code page (CP932) when every
// character has a place there, otherwise in UTF-8 with the UTF-8 name flag.
#include "common/appstate.h"

#include <QString>

#include <functional>

class Desktop;
class RecipeEditor;
class RecipeStore;

class RecipeArchive {
public:
    // Works without the desktop; the argument stays for the callers that pass one.
    RecipeArchive(const AppFolders &folders, Desktop &) : m_folders(folders) {}

    // Writes the recipe folder DATA_FOLDER + RECIPEDIR as an archive at
    // OUTFILENAME, replacing that file in one step: a failed export leaves
    // the old file or none, never a part. Only the regular files of the
    // folder and its sub-folders go in: links, named pipes and devices are
    // left out. Writes nothing when the folder is missing or holds no file.
    // Throws ArchiveError when the folder cannot be listed, an entry cannot
    // be made, or the files are more or larger than an import takes;
    // FileError when the target cannot be written.
    void SAVERECIPEZIPFILE(const QString &RECIPEDIR, const QString &OUTFILENAME);

    // Unpacks the archive into TEMP_FOLDER and returns the name of the first
    // folder found there (empty when there is none, or when FILENAME does not
    // exist). Entry names may use "\" or "/". An archive with an entry that
    // would land outside TEMP_FOLDER, or whose name cannot be a file there, is
    // refused whole before anything is written. Throws ArchiveError for that,
    // for a file that is not a readable ZIP and for a corrupt entry.
    QString OPENRECIPEZIPFILE(const QString &FILENAME);

private:
    const AppFolders &m_folders;
};

// The archive import that every import runs: the window's command line, a
// dropped file, the open command, and kitchora-tool. Empties SCRATCHFOLDER
// (a scratch folder of this process's own), unpacks the archive there, and
// opens the recipe folder found there onto the page, or the scratch folder
// itself when the archive holds the recipe's files at its top level; the
// recipe then shows as a new one with unsaved changes (CURRECIPEDIR empty,
// the changed mark set). `beforeDraw` runs just before the page is drawn. Returns
// the folder the recipe was read from, empty when OPENRECIPE could not open
// it. Throws FileError when the scratch folder cannot be emptied, and
// ArchiveError when the file is missing or cannot be read.
QString ImportRecipeArchive(const QString &FILENAME, const QString &SCRATCHFOLDER, RecipeStore &store,
                            RecipeEditor &editor, Desktop &desktop, const std::function<void()> &beforeDraw = {});
