#pragma once
// The window's areas wired together: the page, the store's areas over it,
// the output, the tab strip, the list and the colour-theme chooser. The main
// window, the benchmark and the window test rigs build it; the window's own
// strip widgets, its content widget, its folders, dialogs and desktop are
// given, so that each can put its own, and each connects to the strip's
// signals what it does for them.
// A rig that stands for the window derives from it, after a base holding
// what is given, so that its tests reach the areas by their names.
#include "navigation/recipelist.h"
#include "navigation/tabbar.h"
#include "navigation/themechooser.h"
#include "output/pageoutput.h"
#include "page/recipepage.h"
#include "store/storewiring.h"

class QTimer;
class QWidget;

struct WindowWiring {
    // The page, the list and the chooser are built inside `client`, which
    // must outlive the wiring, as every other argument must.
    WindowWiring(QWidget *client, const TabBarWidgets &strip, QTimer *photoBoxTimer, const AppFolders &folders,
                 AppColours &colours, Dialogs &dialogs, Desktop &desktop)
        : page(client), storeWiring(page, folders, colours, dialogs, desktop), output(page),
          tabs(strip, page, storeWiring.store, storeWiring.index, storeWiring.archive, output, colours, dialogs,
               desktop),
          list(tabs, client, photoBoxTimer, page, storeWiring.store, storeWiring.index, colours, folders, dialogs,
               desktop),
          chooser(tabs, client, page, storeWiring.store)
    {
    }
    WindowWiring(const WindowWiring &) = delete;
    WindowWiring &operator=(const WindowWiring &) = delete;

    RecipePage page;
    StoreWiring storeWiring; // settings, index, store and archive over the page
    RecipeSettings &settings = storeWiring.settings;
    RecipeIndex &index = storeWiring.index;
    RecipeStore &store = storeWiring.store;
    RecipeArchive &archive = storeWiring.archive;
    PageOutput output;
    TabBar tabs;
    RecipeList list;
    ThemeChooser chooser;
};
