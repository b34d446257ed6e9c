#pragma once
// The ".kch" recipe archive: a ZIP of one recipe folder.
#include "common/appstate.h"

#include <QString>

class Desktop;

class RecipeArchive {
public:
    RecipeArchive(const AppFolders &folders, Desktop &desktop) : m_folders(folders), m_desktop(desktop) {}

    // Writes the recipe folder DATA_FOLDER + RECIPEDIR as an archive at
    // OUTFILENAME (through the atomic replace). Throws ArchiveError.
    void SAVERECIPEZIPFILE(const QString &RECIPEDIR, const QString &OUTFILENAME);
    // Unpacks the archive into TEMP_FOLDER and returns the name of the first
    // folder found there. Throws ArchiveError for an unreadable or unsafe
    // archive, before anything is extracted where possible.
    QString OPENRECIPEZIPFILE(const QString &FILENAME);

private:
    const AppFolders &m_folders;
    Desktop &m_desktop;
};
