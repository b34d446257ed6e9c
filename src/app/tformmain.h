#pragma once
// The main window and the composition root: it holds the window's controls,
// builds the areas of the program around them and wires their events, and
// runs the program's start, activation, file drops and close.
#include "startup.h"
#include "startupsettings.h"

#include "common/appfolder.h"
#include "common/appstate.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class Desktop;
class Dialogs;
class FileIntake;
class OnlineHelp;
class PageEditor;
class PageOutput;
class PictureBox;
class PlanView;
class PriceTotal;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTimer;
class RecipeArchive;
class BackgroundRebuild;
class DataFolderWatcher;
class RecipeIndex;
class RecipeList;
class RecipePage;
class RecipeSettings;
class RecipeStore;
class TabBar;
class TFormDlg;
class TFormIcon;
struct WindowWiring;
class WindowShortcuts;
class ThemeChooser;

// What the program was started with.
struct LaunchPlace {
    // The folder for DATA, TEMP, "StartUp.ini" and "Kitchora.run".
    QString appFolder;
    // The running program, for the desktop shortcut and the help beside it.
    QString executable;
    // The command-line arguments after the program's own name.
    QStringList arguments;
};

class TFormMain : public QWidget {
    Q_OBJECT
public:
    static constexpr int CLIENTWIDTH = 800;
    static constexpr int CLIENTHEIGHT = 1080;
    // The smallest height the window can be given.
    static constexpr int MINCLIENTHEIGHT = 360;

    TFormMain(Dialogs &dialogs, Desktop &desktop, const LaunchPlace &place, QWidget *parent = nullptr);
    ~TFormMain() override;

    // The window's parts, for the benchmark and the tests that drive it.
    QScrollArea *scrollArea() const { return scrollBox; }
    QWidget *clientArea() const { return clientWidget; }
    PictureBox *tabStripBox() const { return tabStrip; }
    QLineEdit *searchEntry() const { return searchEdit; }
    QLabel *listArea() const { return listPanel; }
    QWidget *pageArea() const { return pagePanel; }
    QLabel *savedNoticeLabel() const { return savedNotice; }
    QTimer *photoBoxReenabler() const { return photoBoxTimer; }
    QTimer *noticeHider() const { return noticeTimer; }
    TFormIcon *shortcutOfferDialog() const { return shortcutOffer; }
    TFormDlg *agreement() const { return agreementDialog; }
    const AppFolders &appFolders() const { return folders; }
    const AppColours &appColours() const { return colours; }
    const StartupSettings &startupSettings() const { return settings; }
    // The start-up state; its scratch folder is made on first use.
    StartUp &runStart() { return startup; }
    RecipePage *recipePage() const { return page; }
    RecipeIndex *recipeIndex() const { return index; }
    BackgroundRebuild *backgroundRebuild() const { return indexRebuild.get(); }
    RecipeStore *recipeStore() const { return store; }
    RecipeArchive *recipeArchive() const { return archive; }
    PageOutput *pageOutput() const { return output; }
    TabBar *tabBar() const { return tabs; }
    RecipeList *recipeList() const { return list; }
    ThemeChooser *themeChooser() const { return chooser; }
    WindowShortcuts *windowShortcuts() const { return shortcuts; }
    FileIntake *fileIntake() const { return intake.get(); }
    PlanView *planView() const { return plan; }

private:
    // The window's client: a scrolling area holding the content widget that
    // every control lies on.
    QScrollArea *scrollBox = nullptr;
    QWidget *clientWidget = nullptr;

    PictureBox *tabStrip = nullptr;  // tab bar, command strip and search box
    QLineEdit *searchEdit = nullptr; // search entry
    QLabel *listPanel = nullptr;     // recipe list container (the list's own)
    QWidget *pagePanel = nullptr;    // recipe page container (the page's own)
    QLabel *savedNotice = nullptr;   // the "saved" notice
    QTimer *photoBoxTimer = nullptr; // re-enables the photo box
    QTimer *noticeTimer = nullptr;   // hides the notice

    // Made when first shown: most starts show neither.
    TFormIcon *shortcutOffer = nullptr;  // desktop-shortcut offer
    TFormDlg *agreementDialog = nullptr; // start-up agreement

    // State of the start.
    AppFolders folders;
    AppColours colours;
    StartupSettings settings;
    // The folders, the run-lock and the settings of this run's start.
    StartUp startup;

    // Areas. The wiring holds the page, the store's areas, the output, the
    // strip, the list and the chooser; the pointers name its parts. They are
    // declared in the order they are made, and go in the reverse order.
    std::unique_ptr<WindowWiring> wiring;
    QFrame *themePanel = nullptr; // colour-theme chooser pop-up (the chooser's own)
    RecipeSettings *recipeSettings = nullptr;

    RecipePage *page = nullptr;
    RecipeIndex *index = nullptr;
    // The index rebuild at each activation, on a worker thread.
    std::unique_ptr<BackgroundRebuild> indexRebuild;
    RecipeStore *store = nullptr;
    RecipeArchive *archive = nullptr;
    PageOutput *output = nullptr;

    std::unique_ptr<OnlineHelp> help;
    std::unique_ptr<PageEditor> editor;
    std::unique_ptr<PriceTotal> price;

    TabBar *tabs = nullptr;
    RecipeList *list = nullptr;
    ThemeChooser *chooser = nullptr;
    PlanView *plan = nullptr;             // the meal plan's panel, on the content widget
    WindowShortcuts *shortcuts = nullptr; // owned by the window

public:
    // The start as the program entry runs it: FormCreate, then the window
    // shown and activated. A second start shows only its warning, with no
    // window, and returns false.
    bool startWindow();
    void FormCreate();
    void FormActivate();
    void FormResize();
    // A drop (FileIntake::FormDropFiles).
    void FormDropFiles(const QStringList &FILENAMES);
    // Saves what the user wants saved and the start-up settings; the close
    // goes on afterwards. Throws when the recipe's save fails, so the changes
    // are not lost with the window (the close shows the error and keeps the
    // window). False keeps the window open: the user
    // asked to save a recipe that has no dish name yet.
    bool FormCloseQuery();
    void FormClose();
    // The session ends and nothing can be asked (the session manager's
    // request to keep what the user has): a page with changes is kept in
    // the recovery folder, offered at the next start, and the start-up
    // settings are written. The window stays; a later close asks as ever.
    void keepForSessionEnd();
    // SIGTERM: keepForSessionEnd, then the window closes as a close does,
    // without a question; open dialogs are closed as cancelled.
    void closeWithoutAsking();
    bool closedWithoutAsking() const { return m_closedWithoutAsking; }
    // Where an unsaved page is kept: one recipe folder inside, named by
    // the recipe's ID, or "new" for a recipe never saved.
    QString recoveryFolder() const;
    void photoBoxTimeout();
    void noticeTimeout();
    // A mouse button released on the window's own background.
    void FormMouseUp(Qt::MouseButton Button, QPoint pos);

    // The warning a second start shows.
    QString duplicateRunWarning() const;

    // The smallest window that shows the whole strip at the top.
    QSize minimumClientSize() const;
    // The window's client size (the visible part of the scrolling area).
    QSize clientSize() const;
    // The window background colour as the window shows it.
    void applyBackColour();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The start argument, the drops and the open command.
    std::unique_ptr<FileIntake> intake;

    // The page view with no page drawn on it (a start argument that gave no
    // recipe) gives way to the list.
    void showListInsteadOfBlankPage();
    void applyBounds();
    void readBounds();
    void updateClientExtent();
    // Moves the window's vertical scroll position (positive: down).
    void scrollBy(int dy);
    void scheduleClientExtent();

    Dialogs &m_dialogs;
    Desktop &m_desktop;
    LaunchPlace m_place;
    bool m_created = false;
    bool m_activating = false;
    bool m_indexErrorShown = false;
    bool m_listShown = false; // the list was drawn from an index at least once
    // Rebuilds the index when the data folder changes behind the window.
    DataFolderWatcher *m_dataWatcher = nullptr;
    bool m_listRead = false; // the list was read from the last run's index in FormCreate
    void indexRebuilt();
    void indexRebuildFailed(const QString &message);
    QString m_unreadableShown;     // the recipes last said to be unreadable
    bool m_unwrittenShown = false; // the index that cannot be written was said
    // Says what the last rebuild left unread or unwritten, once each.
    void tellIndexState();
    bool m_closed = false;
    bool m_extentPending = false;
    // The page kept at the last end of a run, offered once at the start.
    bool m_recoveryOffered = false;
    void offerRecovery();
    // This run wrote the recovery folder (the session's request); a close
    // that asked about the changes removes it again.
    bool m_recoveryWritten = false;
    bool m_closedWithoutAsking = false;
    void removeRecovery();
};
