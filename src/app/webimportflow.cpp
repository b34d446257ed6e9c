#include "webimportflow.h"

#include "common/dialogs.h"
#include "navigation/tabbar.h"
#include "navigation/windowwiring.h"
#include "page/recipepage.h"
#include "store/recipeindex.h"
#include "store/recipestore.h"
#include "webimport/webrecipe.h"

WebImportFlow::WebImportFlow(WindowWiring &wiring, Dialogs &dialogs)
    : page(&wiring.page), store(&wiring.store), index(&wiring.index), tabs(&wiring.tabs), m_dialogs(dialogs)
{
}

std::optional<WebImport> WebImportFlow::fetchWebRecipe(const QUrl &address)
{
    WebImport got;
    {
        const std::unique_ptr<ProgressDialog> progress = m_dialogs.progress(
            QStringLiteral("Webページからレシピを読み込んでいます...\n") + address.toDisplayString());
        got = ImportWebPage(
            address, [&progress](qint64 done, qint64 total) { return progress->update(done, total); }, webLimits);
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
    index->RECIPEMENU.SELINDEX = -1;
    if (redrawTabs)
        tabs->DRAWTAB();
    page->DRAWRECIPE();
    page->setChanged(true);
}
