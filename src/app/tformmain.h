#pragma once
// The main window and the composition root: it holds the window's controls,
// builds the areas of the program around them and wires their events, and
// runs the program's start, activation, file drops and close.
#include "startupsettings.h"

#include "common/appstate.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class Desktop;
class Dialogs;
class OnlineHelp;
class PictureBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QScrollArea;
class QTimer;
class RecipePage;
class TFormDlg;
class TFormIcon;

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

    TFormMain(Dialogs &dialogs, Desktop &desktop, const LaunchPlace &place, QWidget *parent = nullptr);
    ~TFormMain() override;

    // The window's client: a scrolling area holding the content widget that
    // every control lies on.
    QScrollArea *ScrollBox = nullptr;
    QWidget *Client = nullptr;

    PictureBox *Image5 = nullptr; // tab bar, command strip and search box
    QLineEdit *Edit4 = nullptr;   // search entry
    QWidget *Panel0 = nullptr;    // recipe list container
    QWidget *Panel1 = nullptr;    // recipe page container (the page's own)
    QFrame *Panel2 = nullptr;     // colour-theme chooser pop-up
    QLabel *Label1 = nullptr;     // the "saved" notice
    QTimer *Timer1 = nullptr;     // re-enables the photo box
    QTimer *Timer2 = nullptr;     // hides the notice

    TFormIcon *FormIcon = nullptr; // desktop-shortcut offer
    TFormDlg *FormDlg = nullptr;   // start-up agreement

    // Areas.
    RecipePage *page = nullptr;
    OnlineHelp *help = nullptr;

    // State of the start.
    AppFolders folders;
    AppColours colours;
    StartupSettings settings;
    QString RUNFILENEME;
    bool DOUPLICATIONRUN = false;
    QString DROPUPFILENAME;
    qint32 STARTUPDLG = 0;
    // The shown view: 0 = recipe list, 1 = recipe page.
    qint32 SELECTTAB = 0;

    // Shows a dialog modally. Tests replace it to press the dialog's buttons.
    std::function<void(QDialog &)> showModal;

    void FormCreate();
    void FormActivate();
    void FormResize();
    void FormDropFiles(const QStringList &FILENAMES);
    // Saves what the user wants saved and the start-up settings; the close
    // goes on afterwards. Throws when the recipe's save fails, so the changes
    // are not lost with the window.
    void FormCloseQuery();
    void FormClose();
    void Timer1Timer();
    void Timer2Timer();
    // A mouse button released on the window's own background.
    void FormMouseUp(Qt::MouseButton Button, QPoint pos);

    // Empties TEMP, unpacks the archive there and shows its recipe as a new
    // recipe with unsaved changes. False when the recipe could not be opened.
    bool importArchive(const QString &FILENAME, bool redrawTabs);

    // The window's client size (the visible part of the scrolling area).
    QSize clientSize() const;
    // The window background colour as the window shows it.
    void applyBackColour();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeFirstRun();
    void applyBounds();
    void readBounds();
    void updateClientExtent();
    void scheduleClientExtent();
    bool handleFileDrag(QWidget *target, QEvent *event);

    Dialogs &m_dialogs;
    Desktop &m_desktop;
    LaunchPlace m_place;
    bool m_created = false;
    bool m_activating = false;
    bool m_closed = false;
    bool m_extentPending = false;
};
