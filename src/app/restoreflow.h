#pragma once
// A backup of several recipes restored into the data folder from the window:
// one question, a progress dialog that can cancel it, the list showing what
// came in, and a report.
#include "common/appstate.h"

#include <QString>

class Desktop;
class Dialogs;
class RecipeIndex;
class RecipeList;
class RecipePage;
class ScratchFolder;
class TabBar;
struct WindowWiring;

class RestoreFlow {
public:
    // Unpacks beside SCRATCH (in its parent folder).
    RestoreFlow(WindowWiring &wiring, const AppFolders &folders, ScratchFolder &scratch, Dialogs &dialogs,
                Desktop &desktop);

    // A backup of several recipes, given where an archive is taken, is
    // restored into the data folder after one question, with a progress
    // dialog that can cancel it; the list then shows the recipes. False,
    // doing nothing, when FILENAME is no backup.
    bool restoreBackup(const QString &FILENAME);

private:
    RecipePage *page;
    RecipeIndex *index;
    TabBar *tabs;
    RecipeList *list;
    const AppFolders &folders;
    ScratchFolder &scratch;
    Dialogs &m_dialogs;
    Desktop &m_desktop;
};
