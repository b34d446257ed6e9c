#pragma once
// The store's areas wired together over one recipe editor: the settings
// file, the index, the store and the archive, on one installation's folders.
// The tool, the fuzz targets and the store tests use it over a held recipe
// or a page; the window wiring builds its own on the page. What differs
// between them (the editor, the folders, the dialogs, the desktop) is given.
#include "common/appstate.h"
#include "recipe/recipeeditor.h"
#include "store/recipearchive.h"
#include "store/recipeindex.h"
#include "store/recipesettings.h"
#include "store/recipestore.h"

class Desktop;
class Dialogs;

struct StoreWiring {
    // Every argument must outlive the wiring.
    StoreWiring(RecipeEditor &editor, const AppFolders &folders, AppColours &colours, Dialogs &dialogs,
                Desktop &desktop)
        : settings(editor, colours), index(folders, desktop), store(editor, settings, index, folders, dialogs, desktop),
          archive(folders, desktop)
    {
    }
    StoreWiring(const StoreWiring &) = delete;
    StoreWiring &operator=(const StoreWiring &) = delete;

    RecipeSettings settings;
    RecipeIndex index;
    RecipeStore store;
    RecipeArchive archive;
};
