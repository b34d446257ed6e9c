#pragma once
// The commands of kitchora-tool over one data folder. They run the store
// and output routines of the window program on a recipe held in memory, so
// a recipe is read, saved and drawn exactly as the window does it. Only
// export and import lay out or draw a page (and need Qt Gui's fonts).
#include "tooldialogs.h"

#include "common/appstate.h"
#include "common/qtdesktop.h"
#include "output/pageoutput.h"
#include "recipe/heldrecipe.h"
#include "store/recipearchive.h"
#include "store/recipebackup.h"
#include "store/recipeindex.h"
#include "store/recipesettings.h"
#include "store/recipestore.h"
#include "store/storewiring.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

class KitchoraTool {
public:
    // Receives each line the command prints, as soon as it is known.
    using Output = std::function<void(const QString &line)>;

    // `folders` names the data folder and its index; imports unpack into a
    // scratch folder of their own inside TEMP_FOLDER when that is a folder.
    KitchoraTool(const AppFolders &folders, Output output);

    // The data folder's layout for DIR given with --data: DIR holds the
    // recipe folders and the index.
    static AppFolders foldersForData(const QString &dataFolder);

    // Rebuilds the index and prints "ID<TAB>title<TAB>keyword" for each
    // recipe matching TEXT (trimmed) under SEARCHTYPE, in the list's order.
    // Recipes whose settings file cannot be read are left out and named in
    // a warning.
    // With `inside`, TEXT's words are searched inside the recipes instead:
    // each must occur in the dish name, the keyword or a text block, blind
    // to width, case and kana (the recipes are read one by one).
    void list(SearchType SEARCHTYPE, const QString &TEXT, bool inside = false);
    // Writes the recipe to FILENAME, the format chosen by FILENAME's extension.
    void exportRecipe(const QString &ID, const QString &FILENAME);
    // Writes the recipe ID (every recipe when ID is empty) for another
    // recipe program, FORMAT "schema" (a folder per recipe inside DEST) or
    // "mealmaster" (one file DEST); prints how many were written. The
    // recipes that could not be read are named in `warnings`.
    void exportOther(const QString &ID, const QString &FORMAT, const QString &DEST,
                     const std::function<void(qsizetype done, qsizetype total)> &progress = {});
    // Told before each recipe is saved: how many were, of how many.
    using ImportProgress = std::function<void(qsizetype done, qsizetype total)>;
    // Imports every archive, saved web page (.html, .htm) or web address
    // (http, https) as a new recipe and prints the new IDs. All are read
    // before the first is saved, so an unreadable one imports nothing.
    // Other recipe programs' files (MealMaster .mmf, .mm and .txt, Paprika
    // .paprikarecipes and .paprikarecipe, schema.org .json, a folder of
    // recipe folders, a ZIP of them, Mealie's and Tandoor's ZIPs) are
    // opened first too; their recipes are read one by one as they are saved, and
    // one that cannot be read is named in `warnings` and skipped.
    void importArchives(const QStringList &FILES, const ImportProgress &progress = {});
    // Writes every recipe to the backup FILENAME; `progress` is told after each
    // recipe. Prints how many recipes, files and bytes went in; throws
    // FileError naming the recipes that could not be read, after the backup
    // of all the others was written.
    void backup(const QString &FILENAME, const BackupProgress &progress = {});
    // Adds the recipes of the backup or ".kch" FILENAME, never overwriting one;
    // prints how many were added, skipped and given a new ID. Throws
    // FileError when the index could not be rebuilt after them; the top
    // folders not taken are named in `warnings`.
    void restore(const QString &FILENAME);
    // Prints the ingredient total of the recipe.
    void total(const QString &ID);
    // The meal plan: adds or removes a planned recipe, prints the plan from
    // FROM to TO (both included; empty: this week) as
    // "date<TAB>meal<TAB>ID<TAB>title<TAB>multiplier".
    void planAdd(const QString &DATE, const QString &MEAL, const QString &ID, const QString &TIMES);
    void planRemove(const QString &DATE, const QString &MEAL, const QString &ID);
    void planShow(const QString &FROM, const QString &TO);
    // The shopping list of the plan from FROM to TO: a line per item,
    // "name<TAB>amount<TAB>price<TAB>IDs", then "@合計=N".
    void shop(const QString &FROM, const QString &TO);
    // Prints "ID<TAB>problem" for every problem of every recipe folder;
    // returns how many recipes have one. Writes nothing.
    int check();

    // What the command wants said on standard error although it did its
    // work, one line each.
    QStringList warnings;

private:
    // The folder of a stored recipe; throws when there is none of that ID.
    QString recipeFolder(const QString &ID) const;
    QStringList recipeFolderNames() const;
    // Holds a stored recipe as the list opens it; laid out as the page
    // draws it when `layOut` (for drawing it).
    void openStored(const QString &ID, bool layOut);
    // Holds an unpacked archive's recipe again as a new, edited recipe.
    void openImported(const QString &folder, const QString &archive);
    void rebuildIndex();
    QStringList problemsOf(const QString &name);
    // The dish name of a stored recipe, read from its settings file; empty
    // when there is no such recipe or it cannot be read.
    QString storedTitle(const QString &ID) const;
    // The days FROM to TO as dates; this week's Monday to Sunday for what
    // is not given. Throws FileError for a date that cannot be read.
    std::pair<QDate, QDate> planRange(const QString &FROM, const QString &TO) const;

    AppFolders m_folders;
    Output m_output;
    ToolDialogs m_dialogs;
    QtDesktop m_desktop;
    AppColours m_colours;
    HeldRecipe m_held;
    StoreWiring m_wiring{m_held, m_folders, m_colours, m_dialogs, m_desktop};
    RecipeIndex &m_index = m_wiring.index;
    RecipeStore &m_store = m_wiring.store;
    RecipeArchive &m_archive = m_wiring.archive;
    PageOutput m_pageOutput{m_held};
};
