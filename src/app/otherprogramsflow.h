#pragma once
// The window's exchange with other recipe programs. Their files imported
// (a drop, the open command): every recipe saved as a new recipe in one
// batch on a worker, with a progress dialog whose cancel stops it, the list
// then showing what came in, and a report naming the recipes that were
// skipped. The whole notebook written out for them ("書き出し"), on a
// worker with progress too.
#include "common/appstate.h"

#include <QString>

class Desktop;
class Dialogs;
class RecipeIndex;
class RecipeList;
class RecipePage;
class RecipeStore;
class TabBar;
struct WindowWiring;

class OtherProgramsFlow {
public:
    OtherProgramsFlow(WindowWiring &wiring, const AppFolders &folders, Dialogs &dialogs, Desktop &desktop);

    // Imports the recipes of FILENAME when it is another program's file (or
    // a folder of recipe folders); false, doing nothing, when it is not.
    // Throws what opening the file throws (nothing was saved then) and what
    // a failed save throws (the recipes saved before it stay).
    bool importOtherProgram(const QString &FILENAME);
    // Writes every stored recipe to DEST: a folder of schema.org recipe
    // folders, or with MEALMASTER one MealMaster file (".mmf" added when the
    // name has no extension). Throws FileError when DEST cannot be written.
    void exportNotebook(const QString &DEST, bool MEALMASTER);

private:
    RecipePage *page;
    RecipeStore *store;
    RecipeIndex *index;
    TabBar *tabs;
    RecipeList *list;
    const AppFolders &folders;
    Dialogs &m_dialogs;
    Desktop &m_desktop;
};
