#include "tformmain.h"

#include "backgroundwork.h"
#include "common/appfolder.h"
#include "datafolderwatcher.h"
#include "fileintake.h"
#include "onlinehelp.h"
#include "printpreview.h"
#include "tformdlg.h"
#include "tformicon.h"
#include "windowshortcuts.h"

#include "common/desktop.h"
#include "common/dialogs.h"
#include "common/errors.h"
#include "common/font.h"
#include "common/icons.h"
#include "common/recipefiles.h"
#include "common/useraction.h"
#include "navigation/recipelist.h"
#include "navigation/tabbar.h"
#include "navigation/themechooser.h"
#include "navigation/windowwiring.h"
#include "output/pageoutput.h"
#include "page/pageediting.h"
#include "page/pricetotal.h"
#include "page/recipepage.h"
#include "plan/planview.h"
#include "store/backgroundrebuild.h"
#include "store/recipearchive.h"
#include "store/recipebackup.h"
#include "store/recipeindex.h"
#include "store/recipesettings.h"
#include "store/recipestore.h"
#include "widgets/picturebox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

const QString Caption = QStringLiteral("キッチョラ Ver" KITCHORA_VERSION);

// The content of the scrolling client; reports mouse releases on its own
// background, not on the controls lying on it.
class ClientArea : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void(Qt::MouseButton, QPoint)> onMouseUp;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (childAt(e->position().toPoint()))
            e->ignore();
        else
            e->accept();
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (childAt(e->position().toPoint()) || !onMouseUp) {
            e->ignore();
            return;
        }
        e->accept();
        onMouseUp(e->button(), e->position().toPoint());
    }
};

// Runs the action when the scope ends, also when an error passes through.
template <typename F> class AtScopeEnd {
public:
    explicit AtScopeEnd(F f) : m_f(std::move(f)) {}
    ~AtScopeEnd() { m_f(); }
    AtScopeEnd(const AtScopeEnd &) = delete;
    AtScopeEnd &operator=(const AtScopeEnd &) = delete;

private:
    F m_f;
};

} // namespace

TFormMain::TFormMain(Dialogs &dialogs, Desktop &desktop, const LaunchPlace &place, QWidget *parent)
    : QWidget(parent), folders(AppFolders::under(place.appFolder)), settings(colours, desktop),
      startup(folders, settings, desktop), m_dialogs(dialogs), m_desktop(desktop), m_place(place)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(Caption);
    setWindowIcon(QIcon(QPixmap::fromImage(Icons::appIcon(64))));
    setAcceptDrops(true);

    scrollBox = new QScrollArea(this);
    scrollBox->setFrameShape(QFrame::NoFrame);
    scrollBox->setWidgetResizable(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scrollBox);

    auto *client = new ClientArea;
    client->setObjectName(QStringLiteral("Client"));
    client->setAutoFillBackground(true);
    client->onMouseUp = [this](Qt::MouseButton b, QPoint p) { RunUserAction(m_dialogs, [&] { FormMouseUp(b, p); }); };
    clientWidget = client;
    scrollBox->setWidget(clientWidget);
    scrollBox->viewport()->setAutoFillBackground(true);

    tabStrip = new PictureBox(clientWidget);
    tabStrip->setObjectName(QStringLiteral("tabStrip"));
    tabStrip->setAttribute(Qt::WA_TranslucentBackground);

    searchEdit = new QLineEdit(clientWidget);
    searchEdit->setObjectName(QStringLiteral("searchEdit"));
    searchEdit->setFrame(false);
    searchEdit->setFont(ToQFont(FontSpec()));
    searchEdit->hide();

    savedNotice = new QLabel(QStringLiteral("保存しました"), clientWidget);
    savedNotice->setObjectName(QStringLiteral("savedNotice"));
    savedNotice->setAutoFillBackground(true);
    {
        QPalette p = savedNotice->palette();
        p.setColor(QPalette::Window, ResolveColour(0x8E5B00));
        p.setColor(QPalette::WindowText, Qt::white);
        savedNotice->setPalette(p);
        FontSpec f;
        f.HEIGHT = -13;
        f.COLOR = Colours::clWhite;
        savedNotice->setFont(ToQFont(f));
        savedNotice->adjustSize();
    }
    savedNotice->hide();

    photoBoxTimer = new QTimer(this);
    photoBoxTimer->setObjectName(QStringLiteral("photoBoxTimer"));
    photoBoxTimer->setInterval(1000);
    connect(photoBoxTimer, &QTimer::timeout, this, &TFormMain::photoBoxTimeout);
    noticeTimer = new QTimer(this);
    noticeTimer->setObjectName(QStringLiteral("noticeTimer"));
    noticeTimer->setInterval(1000);
    connect(noticeTimer, &QTimer::timeout, this, &TFormMain::noticeTimeout);

    // The areas, each given the others it calls.
    wiring = std::make_unique<WindowWiring>(
        clientWidget, TabBarWidgets{tabStrip, searchEdit, savedNotice, noticeTimer, scrollBox->viewport()},
        photoBoxTimer, folders, colours, dialogs, desktop);
    page = &wiring->page;
    recipeSettings = &wiring->settings;
    index = &wiring->index;
    store = &wiring->store;
    archive = &wiring->archive;
    output = &wiring->output;
    tabs = &wiring->tabs;
    list = &wiring->list;
    chooser = &wiring->chooser;
    connect(tabs, &TabBar::toolSwitchRequested, this, [this](bool on) { editor->TOOLCOLORSET(on); });
    connect(tabs, &TabBar::importRequested, this,
            [this](const QString &path) { RunUserAction(m_dialogs, [&] { intake->importArchive(path, false); }); });
    connect(tabs, &TabBar::exportRequested, this, [this](const QString &path, bool mealMaster) {
        RunUserAction(m_dialogs, [&] { intake->otherPrograms.exportNotebook(path, mealMaster); });
    });
    connect(tabs, &TabBar::helpRequested, this, [this] { help->OPENONLINEHELP(); });
    connect(tabs, &TabBar::printPreviewRequested, this,
            [this] { RunUserAction(m_dialogs, [this] { ShowPrintPreview(*page, m_dialogs); }); });
    pagePanel = page->pagePanel();
    listPanel = list->listPanel;
    themePanel = chooser->themePanel;
    FontSpec pageFont;
    pageFont.HEIGHT = -15;
    pagePanel->setFont(ToQFont(pageFont));
    indexRebuild = std::make_unique<BackgroundRebuild>(*index, folders);
    indexRebuild->finished = [this] { indexRebuilt(); };
    indexRebuild->failed = [this](const QString &message) { indexRebuildFailed(message); };
    help = std::make_unique<OnlineHelp>(dialogs, desktop, place.executable);

    editor = std::make_unique<PageEditor>(*page, *store, dialogs, folders);
    connect(editor.get(), &PageEditor::toolSwitched, this, [this](bool on) { tabs->setToolOn(on); });
    connect(editor.get(), &PageEditor::tabStripChanged, this, [this] { tabs->DRAWTAB(); });
    connect(editor.get(), &PageEditor::savedNoticeOutdated, savedNotice, &QWidget::hide);
    connect(editor.get(), &PageEditor::scrollRequested, this, &TFormMain::scrollBy);
    price = std::make_unique<PriceTotal>(*page);
    plan = new PlanView(clientWidget, *tabs, *list, folders, dialogs, desktop);
    intake = std::make_unique<FileIntake>(this, *wiring, *editor, folders, startup.scratch, dialogs, desktop);
    shortcuts = new WindowShortcuts(this, *tabs, *list);
    setMinimumSize(minimumClientSize());
    // The notice lies over everything else.
    savedNotice->raise();

    // Drops and the geometry of the client's controls are watched for the
    // whole window, whichever control is under the pointer.
    qApp->installEventFilter(this);
}

TFormMain::~TFormMain()
{
    qApp->removeEventFilter(this);
}

QSize TFormMain::minimumClientSize() const
{
    // The strip whole, with its margin on either side, beside the scroll bar
    // the page brings; the page and the list scroll inside.
    const int bar = scrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollBox);
    return QSize(TabBar::STRIPWIDTH + 2 * 5 + bar, MINCLIENTHEIGHT);
}

QSize TFormMain::clientSize() const
{
    return scrollBox->viewport()->size();
}

void TFormMain::applyBackColour()
{
    for (QWidget *w : {static_cast<QWidget *>(clientWidget), scrollBox->viewport()}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, ResolveColour(colours.BACKCOLOR));
        w->setPalette(p);
    }
}

void TFormMain::applyBounds()
{
    move(settings.BOUNDS.topLeft());
    resize(settings.BOUNDS.size());
}

void TFormMain::readBounds()
{
    settings.BOUNDS = QRect(pos(), size());
}

void TFormMain::FormCreate()
{
    // 1. An archive named on the command line.
    intake->DROPUPFILENAME = FileIntake::startArgument(m_place.arguments);

    // 2. Colours.
    colours = AppColours();

    // 3. Painting.
    scrollBox->verticalScrollBar()->setSingleStep(20);
    FontSpec drawFont;
    drawFont.HEIGHT = -15;
    drawFont.BOLD = false;
    tabStrip->setFont(ToQFont(drawFont));
    page->pageBackground()->setFont(ToQFont(drawFont));
    list->listImage->setFont(ToQFont(drawFont));
    chooser->themeImage->setFont(ToQFont(drawFont));
    listPanel->hide();
    pagePanel->hide();
    themePanel->hide();
    noticeTimer->stop();
    savedNotice->hide();

    // 4. Folders and the run-lock.
    startup.takeFolders();

    // 5.-7. The start-up settings, the first run, the window's place.
    startup.readSettings(QSize(CLIENTWIDTH, CLIENTHEIGHT));
    applyBounds();

    // 8. Caption and background.
    setWindowTitle(Caption);
    applyBackColour();

    // 9. The run-lock file's line.
    startup.writeRunFile();

    // 11. The view: the page when an archive is to be opened.
    tabs->setView(intake->DROPUPFILENAME.isEmpty() ? View::List : View::Page);
    tabs->DESIGNTAB();
    tabs->DRAWTAB();

    // 12. A new, empty recipe on the page.
    store->CURDEFAULTTHEME = 0;
    store->DEFAULTRECIPE();

    // 13. The search.
    searchEdit->clear();
    VeDividiMenu &menu = index->RECIPEMENU;
    menu.SEARCHTYPE = SearchType::NamePart;
    menu.SEARCHTEXT.clear();
    list->clearRowMarks();

    // 14. Dragging the lower headings moves the dividers.
    for (PictureBox *img : {page->sectionImage(2), page->sectionImage(3), page->sectionImage(4)})
        img->setCursor(Qt::SplitVCursor);

    // 15. With the rebuild behind the list, the list of the last run's
    // index is read here, so that the layout when the window is shown draws
    // it and the window's first paint shows it; the rebuild starts at the
    // activation. An index that cannot be read is left to that rebuild.
    // What the last read kept beside the index gives the first screen
    // without reading the whole index; the rest is read behind it on the
    // rebuild's worker, or at once when the list needs a row further down
    // first.
    if (!startup.DUPLICATIONRUN && tabs->view() == View::List && QFileInfo(folders.INDEXFILENAME).isFile()) {
        try {
            if (!index->openFirstRows())
                index->OPENINDEX(menu.SEARCHTEXT);
            m_listRead = true;
        } catch (const KitchoraError &) {
        }
    }

    photoBoxTimer->start();
    m_created = true;
    updateClientExtent();
}

bool TFormMain::startWindow()
{
    FormCreate();
    if (startup.DUPLICATIONRUN) {
        // Only the warning: no empty window behind it.
        FormActivate();
        return false;
    }
    show();
    raise();
    activateWindow();
    return true;
}

void TFormMain::indexRebuilt()
{
    if (m_closed)
        return;
    m_indexErrorShown = false;
    try {
        // An index file the list was read from and the rebuild left as it
        // was needs no second read; a list never drawn is drawn whole.
        if (tabs->view() == View::List && !m_listShown) {
            list->refresh();
            m_listShown = true;
        } else if (tabs->view() == View::List && !index->listingCurrent()) {
            list->refreshInPlace();
        }
    } catch (const KitchoraError &e) {
        indexRebuildFailed(e.message());
        return;
    }
    tellIndexState();
}

void TFormMain::tellIndexState()
{
    // Recipes left out of the list for a settings file that cannot be
    // read: said once, and again only when that changes.
    const QString unreadable = index->unreadableMessage();
    if (unreadable != m_unreadableShown) {
        m_unreadableShown = unreadable;
        if (!unreadable.isEmpty())
            m_dialogs.message(MessageKind::Warning, unreadable, MessageButtons::Ok);
    }
    // An index that cannot be written: said once while it stays so.
    const QString unwritten = index->unwrittenMessage();
    if (unwritten.isEmpty()) {
        m_unwrittenShown = false;
    } else if (!m_unwrittenShown) {
        m_unwrittenShown = true;
        m_dialogs.message(MessageKind::Warning, unwritten, MessageButtons::Ok);
    }
}

void TFormMain::indexRebuildFailed(const QString &message)
{
    // Said once, as long as it keeps failing.
    if (m_closed || m_indexErrorShown)
        return;
    m_indexErrorShown = true;
    m_dialogs.message(MessageKind::Error, message, MessageButtons::Ok);
}

QString TFormMain::duplicateRunWarning() const
{
    // The program named as it is called on this system.
    QString program = QFileInfo(m_place.executable).fileName();
    if (program.isEmpty())
        program = QStringLiteral("kitchora");
    return QStringLiteral("キッチョラは、既に起動しています。\n\r"
                          "二重起動するとレシピファイルが破損するときがあります。\n\r"
                          "但し、二重起動でないのにもかかわらず、このメッセージが出る場合は、"
                          "%1と同じフォルダにある「 Kitchora.run 」 ファイルを削除して起動して下さい。")
        .arg(program);
}

void TFormMain::FormActivate()
{
    // Activation comes back while a dialog of this handler closes; the
    // once-only steps are guarded, the rest needs no second pass.
    if (m_activating || m_closed)
        return;
    m_activating = true;
    AtScopeEnd done([this] { m_activating = false; });

    // 1. A second copy: warn, and leave the running copy's files alone.
    if (startup.DUPLICATIONRUN) {
        m_dialogs.message(MessageKind::Warning, duplicateRunWarning(), MessageButtons::Ok);
        startup.RUNFILENAME.clear();
        close();
        return;
    }

    // 2. The index from the folders as they are now, and the list from it.
    // The rebuild runs on a worker and the list shows the last run's index
    // meanwhile; the result comes in through indexRebuilt(). With no index
    // to show (the first start, an index deleted or unreadable) there is
    // nothing to show meanwhile: the activation takes the rebuild's result
    // before it goes on, so the list is there before any dialog.
    if (!m_listShown && tabs->view() == View::List && QFileInfo(folders.INDEXFILENAME).isFile()) {
        try {
            list->refresh();
            m_listShown = true;
        } catch (const KitchoraError &) {
            // An index that cannot be read: the rebuild writes it anew.
        }
    }
    indexRebuild->start();
    if (!m_listShown && tabs->view() == View::List)
        indexRebuild->waitUntilDone();
    // From now on a recipe that arrives or goes while the window runs (a
    // sync tool, a file manager, kitchora-tool) is listed without a click.
    if (!m_dataWatcher) {
        m_dataWatcher = new DataFolderWatcher(folders.DATA_FOLDER, folders.INDEXFILENAME, this);
        connect(m_dataWatcher, &DataFolderWatcher::changed, this, [this] {
            if (!m_closed)
                indexRebuild->start();
        });
    }

    // A settings file that could not be read: said once, before the
    // agreement that its loss brings back.
    if (!startup.settingsNotice.isEmpty()) {
        const QString notice = startup.settingsNotice;
        startup.settingsNotice.clear();
        m_dialogs.message(MessageKind::Warning, notice, MessageButtons::Ok);
    }

    // 3. The agreement, until it is accepted.
    if (startup.STARTUPDLG) {
        if (!agreementDialog) {
            agreementDialog = new TFormDlg(this);
            agreementDialog->hide();
        }
        agreementDialog->DLGCANCEL = true;
        // The list drawn in step 2 is on the screen before the dialog.
        if (isVisible())
            repaint();
        m_dialogs.showModal(*agreementDialog);
        if (agreementDialog->DLGCANCEL) {
            settings.APPMODE = AppMode::AgreementPending;
            settings.ICONDLGSTARTUP = true;
            close();
            return;
        }
        startup.STARTUPDLG = false;
    }

    // TEMP is a symbolic link: said once, when the start is through.
    if (!startup.tempNotice.isEmpty()) {
        const QString notice = startup.tempNotice;
        startup.tempNotice.clear();
        m_dialogs.message(MessageKind::Warning, notice, MessageButtons::Ok);
    }

    // A page kept when the last run had to end without asking.
    if (!m_recoveryOffered) {
        m_recoveryOffered = true;
        offerRecovery();
    }

    // 4. An archive named on the command line. The name is taken first, so
    // that an archive that cannot be opened is tried once, not at every
    // activation. A page taken back just now is asked about first, as
    // for a dropped archive.
    if (!intake->DROPUPFILENAME.isEmpty()) {
        const QString archiveFile = intake->DROPUPFILENAME;
        intake->DROPUPFILENAME.clear();
        // The page view was chosen for the recipe to come; when none came
        // (an error, a cancel, a page without a recipe, a backup), the
        // window goes on as a plain start does, with the list.
        if (page->isChanged())
            intake->FormDropFiles({archiveFile});
        else
            RunUserAction(m_dialogs, [&] { intake->importArchive(archiveFile, false); });
        showListInsteadOfBlankPage();
    }

    // 5. The shortcut offer.
    if (settings.ICONDLGVISIBLE) {
        settings.ICONDLGVISIBLE = false;
        if (!shortcutOffer) {
            shortcutOffer = new TFormIcon(m_dialogs, m_desktop, m_place.executable, this);
            shortcutOffer->hide();
        }
        m_dialogs.showModal(*shortcutOffer);
        settings.ICONDLGSTARTUP = !shortcutOffer->dontAskAgainBox->isChecked();
    }
}

void TFormMain::showListInsteadOfBlankPage()
{
    if (tabs->view() != View::Page || !pagePanel->isHidden())
        return;
    // As a click on the list's tab shows it.
    tabs->commands().click(Command::ShowList);
    m_listShown = true;
}

void TFormMain::FormResize()
{
    if (!m_created)
        return;
    tabs->DESIGNTAB();
    tabs->DRAWTAB();
    if (tabs->view() == View::List) {
        list->DESIGNMENU();
        list->DRAWMENU2();
        // The list read at the start is now drawn.
        if (m_listRead)
            m_listShown = true;
    }
    updateClientExtent();
}

void TFormMain::FormDropFiles(const QStringList &FILENAMES)
{
    intake->FormDropFiles(FILENAMES);
}

bool TFormMain::FormCloseQuery()
{
    // A refused second start saves nothing.
    if (startup.RUNFILENAME.isEmpty() || !startup.runLock.held())
        return true;
    if (store->saveIfWanted() == RecipeStore::SaveOutcome::Refused)
        return false;
    readBounds();
    // The settings must not keep the window open: an error writing them is
    // shown and the close goes on.
    try {
        settings.SAVESTARTUPFILE(folders.APP_PATH + QStringLiteral("StartUp.ini"));
    } catch (const KitchoraError &e) {
        m_dialogs.message(MessageKind::Error, e.message(), MessageButtons::Ok);
    }
    return true;
}

QString TFormMain::recoveryFolder() const
{
    return folders.APP_PATH + QStringLiteral("RECOVERY");
}

namespace {

// Removes the recipe copies in FOLDER and the folder.
void RemoveCopies(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        RecipeStore::removeRecipeFolder(dir.filePath(name));
    QDir().rmdir(folder);
}

} // namespace

void TFormMain::removeRecovery()
{
    RemoveCopies(recoveryFolder());
    m_recoveryWritten = false;
}

void TFormMain::keepForSessionEnd()
{
    // A refused second start keeps nothing.
    if (startup.RUNFILENAME.isEmpty() || !startup.runLock.held() || m_closed)
        return;
    // Nothing may be asked here: what fails is told on standard error, and
    // the rest is still done.
    try {
        if (page->isChanged()) {
            // Kept, not saved: a save would write over the stored recipe
            // changes the user may not want, and a page without a dish name
            // cannot be saved at all. The next start offers it back.
            // Written beside the copy kept before, which goes only once
            // the new one is whole: a write that fails (a full disk at
            // logout) leaves the earlier copy.
            const QString id = page->held().CURRECIPEDIR;
            const QString name = RecipeStore::isPlainName(id) ? id : QStringLiteral("new");
            const QString staged = recoveryFolder() + QStringLiteral(".new");
            RemoveCopies(staged);
            try {
                store->saveCopy(staged + QLatin1Char('/') + name);
            } catch (const KitchoraError &) {
                RemoveCopies(staged);
                throw;
            }
            removeRecovery();
            if (!QDir().rename(staged, recoveryFolder()))
                throw FileError(QStringLiteral("ファイルを書き込めません: %1")
                                    .arg(recoveryFolder() + QStringLiteral(" (%1)").arg(staged)));
            m_recoveryWritten = true;
        } else if (m_recoveryWritten) {
            removeRecovery(); // saved or given up since it was kept
        }
    } catch (const KitchoraError &e) {
        qWarning().noquote() << e.message();
    }
    readBounds();
    // An agreement still open counts as not accepted, as when declined.
    const AppMode mode = settings.APPMODE;
    const bool offer = settings.ICONDLGSTARTUP;
    if (startup.STARTUPDLG) {
        settings.APPMODE = AppMode::AgreementPending;
        settings.ICONDLGSTARTUP = true;
    }
    try {
        settings.SAVESTARTUPFILE(folders.APP_PATH + QStringLiteral("StartUp.ini"));
    } catch (const KitchoraError &e) {
        qWarning().noquote() << e.message();
    }
    settings.APPMODE = mode;
    settings.ICONDLGSTARTUP = offer;
}

void TFormMain::closeWithoutAsking()
{
    if (m_closed)
        return;
    keepForSessionEnd();
    m_closedWithoutAsking = true;
    FormClose();
    m_closed = true;
    // Dialogs open meanwhile end as cancelled (a question as "No"): their
    // callers go on without writing anything the user did not choose.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
            dialog->reject();
    close();
}

void TFormMain::offerRecovery()
{
    const QString folder = recoveryFolder();
    const QStringList kept = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    if (kept.isEmpty()) {
        QDir().rmdir(folder);
        return;
    }
    const QString recipe = folder + QLatin1Char('/') + kept.first();
    QString keyword;
    QString title;
    try {
        title = RecipeSettings::GETTITLEONINIFILE(recipe + QLatin1Char('/') + RecipeFiles::Settings, keyword);
    } catch (const KitchoraError &) {
    }
    if (title.isEmpty())
        title = QStringLiteral("(料理の名前なし)");
    const QString question = QStringLiteral("前回キッチョラが終了したとき、保存されていないレシピ「%1」がありました。\n"
                                            "このレシピを開きますか？\n"
                                            "「いいえ」を選ぶと、このレシピの変更は破棄されます。")
                                 .arg(title);
    if (m_dialogs.message(MessageKind::Confirmation, question, MessageButtons::YesNo) == MessageResult::Yes &&
        store->OPENRECIPE(recipe)) {
        // Shown as it was left: a stored recipe that is still there takes
        // the changes when saved; any other becomes a new recipe.
        Recipe shown = page->recipe();
        const QString id = kept.first();
        shown.CURRECIPEDIR =
            RecipeStore::isPlainName(id) && id != QLatin1String("new") && QFileInfo(folders.DATA_FOLDER + id).isDir()
                ? id
                : QString();
        page->takeStored(shown);
        list->selectRow(-1);
        tabs->setView(View::Page);
        tabs->DESIGNTAB();
        tabs->DRAWTAB();
        page->DRAWRECIPE();
        page->setChanged(true);
    }
    // Taken back or given up: the page holds it now, or the user let it go.
    removeRecovery();
}

void TFormMain::FormClose()
{
    // The close asked about the changes: what the session's request kept
    // is now saved or given up.
    if (m_recoveryWritten && !m_closedWithoutAsking)
        removeRecovery();
    startup.end();
}

void TFormMain::photoBoxTimeout()
{
    if (!page->photoImage()->isEnabled()) {
        page->photoImage()->setEnabled(true);
        photoBoxTimer->stop();
    }
}

void TFormMain::noticeTimeout()
{
    savedNotice->hide();
    noticeTimer->stop();
}

void TFormMain::FormMouseUp(Qt::MouseButton Button, QPoint)
{
    if (Button != Qt::RightButton)
        return;
    const std::optional<TColor> chosen = m_dialogs.chooseColour(colours.BACKCOLOR, PageEditor::customColours());
    if (!chosen)
        return;
    colours.BACKCOLOR = *chosen;
    applyBackColour();
    tabs->DRAWTAB();
}

void TFormMain::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Run outside the activation event, so the handler's dialogs open
        // from the event loop.
        QMetaObject::invokeMethod(
            this,
            [this] {
            if (isActiveWindow())
                RunUserAction(m_dialogs, [this] { FormActivate(); });
            },
            Qt::QueuedConnection);
    }
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    bool closes = false;
    // A recipe that could not be saved keeps the window and its changes.
    RunUserAction(m_dialogs, [&] { closes = FormCloseQuery(); });
    if (!closes) {
        event->ignore();
        return;
    }
    FormClose();
    m_closed = true;
    event->accept();
}

bool TFormMain::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (watched->isWidgetType())
            return intake->handleFileDrag(static_cast<QWidget *>(watched), event);
        break;
    case QEvent::Wheel:
        // The window's own background scrolls as the page does.
        if (watched == scrollBox->viewport()) {
            const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
            RunUserAction(m_dialogs, [&] { editor->pageWheel(delta); });
            return true;
        }
        break;
    case QEvent::Resize:
        if (watched == scrollBox->viewport())
            RunUserAction(m_dialogs, [this] { FormResize(); });
        else if (watched->parent() == clientWidget)
            scheduleClientExtent();
        break;
    case QEvent::ScreenChangeInternal:
        // On a screen of another pixel ratio every surface is painted anew.
        if (watched == this && m_created) {
            RunUserAction(m_dialogs, [this] {
                FormResize();
                if (tabs->view() == View::Page && !pagePanel->isHidden())
                    page->DRAWRECIPE();
                if (chooser->isOpen())
                    chooser->DRAWTHEMESELBOX();
            });
        }
        break;
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched->parent() == clientWidget)
            scheduleClientExtent();
        break;
    default:
        break;
    }
    return false;
}

void TFormMain::scrollBy(int dy)
{
    QScrollBar *bar = scrollBox->verticalScrollBar();
    bar->setValue(bar->value() + dy);
}

void TFormMain::scheduleClientExtent()
{
    if (m_extentPending)
        return;
    m_extentPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
        m_extentPending = false;
        updateClientExtent();
        },
        Qt::QueuedConnection);
}

void TFormMain::updateClientExtent()
{
    // The client covers the visible area and every shown control, so the
    // window scrolls when it is smaller than its content.
    QSize extent = clientSize();
    for (QObject *o : clientWidget->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isHidden())
            continue;
        extent = extent.expandedTo(QSize(w->geometry().right() + 1, w->geometry().bottom() + 1));
    }
    if (clientWidget->size() != extent)
        clientWidget->resize(extent);
}
