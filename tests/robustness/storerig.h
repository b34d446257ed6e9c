#pragma once
// A recipe held in memory with the whole store around it, on a given
// installation folder, with a fixed clock; no widget is involved. Shared by
// the fault tests, the crash helper, which runs without the test framework,
// and the fuzz targets.
#include "common/appstate.h"
#include "common/dialogs.h"
#include "recipe/heldrecipe.h"
#include "store/recipearchive.h"
#include "store/recipeindex.h"
#include "store/recipesettings.h"
#include "store/recipestore.h"
#include "store/storewiring.h"
#include "support/fakedesktop.h"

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
    explicit StoreRig(const AppFolders &where) : folders(where) { store.DEFAULTRECIPE(); }

    // A recipe with these texts, typed in and marked changed.
    void fill(const QString &title, const QStringList &memo)
    {
        shown.DISHNAME = title;
        for (int n = 1; n <= 4; ++n)
            type(n, memo);
        held.setChanged(true);
    }
    // Text block n (1..4) edited to `lines`: no file's bytes stand for it.
    void type(int n, const QStringList &lines)
    {
        shown.text(n).LINES = lines;
        shown.text(n).FILEBYTES.clear();
    }
    // A picture of no file (edited after it was loaded): a save encodes it.
    void showUnfiledPhoto(const QImage &picture)
    {
        shown.PHOTO = picture;
        shown.PHOTOFILEBYTES.clear();
    }
    // Sizes the photo box; its position is the layout's.
    void setPhotoBoxSize(int width, int height)
    {
        shown.photoBox.RIGHT = shown.photoBox.LEFT + width;
        shown.photoBox.BOTTOM = shown.photoBox.TOP + height;
    }

    AppFolders folders;
    FakeDesktop desktop;
    NoDialogs dialogs;
    AppColours colours;
    HeldRecipe held;
    Recipe &shown = held.shown;
    StoreWiring wiring{held, folders, colours, dialogs, desktop};
    RecipeSettings &settings = wiring.settings;
    RecipeIndex &index = wiring.index;
    RecipeStore &store = wiring.store;
    RecipeArchive &archive = wiring.archive;
};
