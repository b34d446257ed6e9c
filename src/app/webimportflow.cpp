/*
 * Takes a recipe from a web address into the window in two steps. fetchWebRecipe reads it under a
 * progress dialog and returns nothing for a cancel or a page without a recipe. showWebRecipe then
 * puts the result on the page as a new recipe with changes. The constructor keeps pointers into
 * the wiring's page, store, list and tabs, so the wiring must outlive the flow.
 */
#include "webimportflow.h"

#include "backgroundwork.h"

#include "common/dialogs.h"
#include "navigation/recipelist.h"
#include "navigation/tabbar.h"
#include "navigation/windowwiring.h"
#include "page/recipepage.h"
#include "store/recipestore.h"
#include "webimport/webrecipe.h"

WebImportFlow::WebImportFlow(WindowWiring &wiring, Dialogs &dialogs)
    : page(&wiring.page), store(&wiring.store), list(&wiring.list), tabs(&wiring.tabs), m_dialogs(dialogs)
{
}

std::optional<WebImport> WebImportFlow::fetchWebRecipe(const QUrl &address)
{
    WebImport got;
    {
        const std::unique_ptr<ProgressDialog> progress = m_dialogs.progress(
            QStringLiteral("Webページからレシピを読み込んでいます...\n") + address.toDisplayString());
        const std::optional<WebImport> read = ImportShowingProgress(address, webLimits, *progress);
        if (!read)
            return std::nullopt;
        got = *read;
    }
    if (got.outcome == WebImport::Outcome::Cancelled)
        return std::nullopt;
    if (got.outcome == WebImport::Outcome::NoRecipe) {
        m_dialogs.message(MessageKind::Information, NoRecipeMessage(), MessageButtons::Ok);
        return std::nullopt;
    }
    return got;
}

void WebImportFlow::showWebRecipe(const WebImport &got, bool redrawTabs)
{
    // As an opened archive shows: a new recipe with unsaved changes, here
    // in the theme a new recipe takes.
    store->DEFAULTRECIPE();
    page->showRecipe(WebRecipeToRecipe(got.recipe, got.photo, page->recipe()));
    list->selectRow(-1);
    if (redrawTabs)
        tabs->DRAWTAB();
    page->DRAWRECIPE();
    page->setChanged(true);
}
