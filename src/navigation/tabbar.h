#pragma once
// The strip at the top of the window (tabStrip): the tabs " メニュー ",
// " レシピ " and " 献立 ", the search box of the list view and the command strip of the page
// view. DESIGNTAB lays it out and places the panel of the shown view below it;
// DRAWTAB paints it off screen and hands the picture over in one step; the
// tabStrip handlers track the hover, and a click on a tab or a button
// triggers its command's action (CommandTable), as its key does.
#include "commands.h"

#include "common/boxsets.h"
#include "common/colour.h"
#include "common/font.h"
#include "common/geometry.h"
#include "widgets/pageprinter.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <memory>

class Desktop;
class Dialogs;
class PageOutput;
class PictureBox;
class QLabel;
class QLineEdit;
class QTimer;
class QWidget;
class RecipeArchive;
class RecipeIndex;
class RecipeList;
class RecipePage;
class RecipeStore;
class TextSearchJob;
class ThemeChooser;
struct AppColours;

// The filters of the save-file dialog, by their 1-based index in SAVEFILTER.
enum class SaveFilter : qint32 { Archive = 1, Bitmap = 2, Jpeg = 3 };

// One tab: its outline, bounding box (also its hit area), caption and icon.
struct MyTabSet {
    qint32 COUNT = 0;
    QVector<TPoint> POINTS;
    TRect BOX;
    QString CAP;
    Icon IMAGEID = Icon::None;
};

// The controls of the window the strip works with.
struct TabBarWidgets {
    PictureBox *tabStrip = nullptr;
    QLineEdit *searchEdit = nullptr; // search entry, placed inside the search box
    QLabel *savedNotice = nullptr;   // the "保存しました" notice
    QTimer *noticeTimer = nullptr;   // hides the notice again
    // The visible area of the window's content: the strip is centred in its
    // width and the list view takes its height. None: 800 x 1080.
    QWidget *viewArea = nullptr;
};

class TabBar : public QObject {
    Q_OBJECT
public:
    static constexpr qint32 STRIPWIDTH = 760;
    static constexpr qint32 TABHEIGHT = 25;
    static constexpr qint32 PAGEVIEWHEIGHT = 1112;
    static constexpr int TABCOUNT = 3;

    // The save-file dialog's filters, in this order: archive, BMP, JPEG.
    static const QString SAVEFILTER;
    static const QString OPENFILTER;

    TabBar(const TabBarWidgets &widgets, RecipePage &page, RecipeStore &store, RecipeIndex &index,
           RecipeArchive &archive, PageOutput &output, AppColours &colours, Dialogs &dialogs, Desktop &desktop);
    ~TabBar() override;
    TabBar(const TabBar &) = delete;
    TabBar &operator=(const TabBar &) = delete;

    MyTabSet MYTAB[TABCOUNT];
    MySwBox SWBOX;
    MyBoxSet SEARCHBOX;
    qint32 MOVETAB = -1; // the hovered tab's index; -1 for none
    // The filter chosen in the last save-file dialog; the next one starts
    // with it.
    SaveFilter lastSaveFilter = SaveFilter::Archive;

    // Drawing font of tabStrip and of the hint boxes.
    static FontSpec stripFont();
    static FontSpec hintFont();

    // The view shown: the list, the page or the plan. Set here alone; viewChanged
    // tells the others.
    View view() const { return m_view; }
    void setView(View view);

    void DESIGNTAB();
    void DRAWTAB();

    void tabStripMouseMove(const TPoint &P);
    void tabStripMouseLeave();
    void tabStripMouseUp(Qt::MouseButton Button, const TPoint &P);

    PictureBox *tabStrip() const { return m_w.tabStrip; }
    // Where the commands show their questions and errors.
    Dialogs &dialogs() const { return m_dialogs; }
    QLineEdit *searchEdit() const { return m_w.searchEdit; }

    // The setting tool's button stays selected while the tool is on.
    void setToolOn(bool on);
    bool toolOn() const { return SWBOX.SELECTITEM == ItemIndex(PageCommand::Tool); }
    // Where a command or a search box item stands, in tabStrip's coordinates
    // (the theme chooser opens below its drop-down); empty before the strip
    // was laid out.
    TRect commandBox(PageCommand command) const { return SWBOX.BOX.value(ItemIndex(command)); }
    TRect searchBoxItem(SearchBoxItem item) const { return SEARCHBOX.BOX.value(ItemIndex(item)); }

    // The list and the chooser register themselves here when they are made.
    void attach(RecipeList *list) { m_list = list; }
    void attach(ThemeChooser *chooser) { m_chooser = chooser; }
    // The meal plan's panel, laid out below the strip in the plan view.
    void attachPlanPanel(QWidget *panel) { m_planPanel = panel; }

    // The hint of strip item ITEM as its box shows it: the text followed by
    // the command's key.
    QString shownHint(qint32 ITEM) const;

    // The window's commands, one action each; the window takes their keys.
    CommandTable &commands() const { return *m_commands; }

    // The routines of the commands (see CommandTable::rows()). A routine run
    // by its key also does what a click cannot: a page command from the
    // list view shows the page first, and the keyboard focus goes where
    // typing goes on.
    void openHelp();
    void saveToFile();
    void openRecipeFile();
    void printRecipe();
    void showPrintPreview();
    void deleteRecipe();
    void newRecipe();
    void saveRecipe();
    void switchTool();
    void openThemeChooser();
    void searchByName();
    void searchByKeyword();
    void searchByText();
    // Runs the search of the entry's text. A search of the text shows its
    // result once the text index is ready (see searchRunning).
    void search();
    // A search of the text waits for its index on a worker.
    bool searchRunning() const;
    void showList() { showView(View::List); }
    void showPage() { showView(View::Page); }
    void showPlan() { showView(View::Plan); }
    // The next view in the order of the tabs, after the last the first.
    void showOtherView();
    // The recipe on the page, or the highlighted row of the list, to the
    // plan (planRequested); a recipe never saved cannot be planned.
    void addPageToPlan();
    void addRowToPlan();
    void findRecipe();
    void dismiss();        // the theme chooser and the hint boxes close
    void exportNotebook(); // every recipe written for another recipe program

    // The page gives way (to the other view, another recipe or a file):
    // its changes are saved or given up as the user answers. Given up, a
    // new recipe takes the page and the list has no row selected. False
    // when the user keeps the page (a save refused for want of a dish name).
    bool leavePage();

signals:
    void viewChanged(View view);
    // What the commands ask of the window.
    void toolSwitchRequested(bool on);         // the setting tool on or off
    void importRequested(const QString &path); // a file chosen to be opened
    // The notebook to be written to `path`: a folder of schema.org recipes,
    // or with `mealMaster` one MealMaster file.
    void exportRequested(const QString &path, bool mealMaster);
    void helpRequested();
    // The print preview, which the print button shows with Shift held.
    void printPreviewRequested();
    // A recipe, by its folder and title, to be added to the meal plan.
    void planRequested(const QString &recipeDir, const QString &title);

private:
    friend struct NavigationProbe; // the tests' view of the hint rules

    // The hint of strip item ITEM of the shown view; empty for none.
    QString hintText(qint32 ITEM) const;
    // Where the hint box of item ITEM stands, for the given text size: left
    // of the button it describes (for the theme drop-down, left of the
    // "新しいレシピ" button it belongs to).
    TRect hintBox(qint32 ITEM, qint32 textWidth, qint32 textHeight) const;

    void designTabs();
    void designPageStrip();
    void designSearchBox();
    void drawHint(class Canvas &c, qint32 ITEM);
    // The command of strip item ITEM of the shown view; none for an item without one.
    std::optional<Command> commandAt(qint32 ITEM) const;
    // Another view: the page's changes asked about, the view laid out and drawn.
    void showView(View view);
    // A page command run from the list view by its key shows the page first;
    // false when the page stays hidden.
    bool showPageFirst();
    qint32 tabAt(const TPoint &P) const;
    qint32 pageItemAt(const TPoint &P) const;
    qint32 searchItemAt(const TPoint &P, bool clickable) const;
    void toolOff();
    void refreshList();

    View m_view = View::List;
    TabBarWidgets m_w;
    RecipePage &m_page;
    RecipeStore &m_store;
    RecipeIndex &m_index;
    RecipeArchive &m_archive;
    PageOutput &m_output;
    AppColours &m_colours;
    Dialogs &m_dialogs;
    PagePrinter m_printer;
    Desktop &m_desktop;
    RecipeList *m_list = nullptr;
    ThemeChooser *m_chooser = nullptr;
    QWidget *m_planPanel = nullptr;
    CommandTable *m_commands = nullptr; // a child
    std::unique_ptr<TextSearchJob> m_textSearch;
};
