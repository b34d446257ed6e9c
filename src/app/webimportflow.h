#pragma once
// A recipe read from a web page into the window: the fetch with a progress
// dialog that can cancel it, then the recipe shown as a new one with unsaved
// changes.
#include "webimport/webfetch.h"

#include <QUrl>
#include <optional>

class Dialogs;
class RecipeList;
class RecipePage;
class RecipeStore;
class TabBar;
struct WindowWiring;

class WebImportFlow {
public:
    WebImportFlow(WindowWiring &wiring, Dialogs &dialogs);

    // A saved web page or a web address, given where an archive is taken:
    // its recipe is read with a progress dialog that can cancel it. A page
    // without a recipe says so; nothing (and no change) for it or a cancel.
    // Throws FileError when the page cannot be read or fetched.
    std::optional<WebImport> fetchWebRecipe(const QUrl &address);
    // Shown as a new recipe with unsaved changes; with redrawTabs the tab
    // bar is drawn just before the page.
    void showWebRecipe(const WebImport &got, bool redrawTabs);
    // The limits of fetching from the web (tests shorten the time).
    WebFetchLimits webLimits;

private:
    RecipePage *page;
    RecipeStore *store;
    RecipeList *list;
    TabBar *tabs;
    Dialogs &m_dialogs;
};
