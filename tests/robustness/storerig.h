#pragma once
// A page with the whole store around it, on a given installation folder,
// with a fixed clock. Shared by the fault tests and the crash helper, which
// runs without the test framework.
#include "common/appstate.h"
#include "common/dialogs.h"
#include "page/recipepage.h"
#include "store/recipearchive.h"
#include "store/recipeindex.h"
#include "store/recipesettings.h"
#include "store/recipestore.h"
#include "store/storewiring.h"
#include "support/fakedesktop.h"
#include "support/pagestate.h"

#include <QWidget>
#include <cstdlib>

// Any question ends the process: the paths these rigs drive ask none. A
// notice that only informs (a photo that cannot be shown) is counted.
class NoDialogs : public Dialogs {
public:
    int notices = 0;
    MessageResult message(MessageKind kind, const QString &, MessageButtons buttons) override
    {
        if (kind != MessageKind::Information || buttons != MessageButtons::Ok)
            std::abort();
        ++notices;
        return MessageResult::Ok;
    }
    std::optional<TColor> chooseColour(TColor, const QList<TColor> &) override { std::abort(); }
    std::optional<FontSpec> chooseFont(const FontSpec &) override { std::abort(); }
    std::optional<FileChoice> openFile(const QString &, int) override { std::abort(); }
    std::optional<FileChoice> openPicture(const QString &, int) override { std::abort(); }
    std::optional<FileChoice> saveFile(const QString &, int, const QString &) override { std::abort(); }
    bool print(QPrinter &) override { std::abort(); }
    void showModal(QDialog &) override { std::abort(); }
};

struct StoreRig {
    explicit StoreRig(const AppFolders &where) : folders(where)
    {
        window.resize(RecipePage::PAGEWIDTH, RecipePage::PAGEHEIGHT);
        store.DEFAULTRECIPE();
    }

    // A recipe with these texts on the page, marked changed.
    void fill(const QString &title, const QStringList &memo)
    {
        page.dishNameEdit()->setText(title);
        for (int n = 1; n <= 4; ++n)
            page.memo(n)->setLines(memo);
        page.setChanged(true);
    }

    AppFolders folders;
    FakeDesktop desktop;
    NoDialogs dialogs;
    AppColours colours;
    QWidget window;
    RecipePage page{&window};
    StoreWiring wiring{page, folders, colours, dialogs, desktop};
    RecipeSettings &settings = wiring.settings;
    RecipeIndex &index = wiring.index;
    RecipeStore &store = wiring.store;
    RecipeArchive &archive = wiring.archive;
};
