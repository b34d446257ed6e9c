#include "tformmain.h"

#include "backgroundwork.h"
#include "common/appfolder.h"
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
#include "navigation/recipelist.h"
#include "navigation/tabbar.h"
#include "navigation/themechooser.h"
#include "navigation/windowwiring.h"
#include "output/pageoutput.h"
#include "page/pageediting.h"
#include "page/pricetotal.h"
#include "page/recipepage.h"
#include "store/backgroundrebuild.h"
#include "store/recipearchive.h"
#include "store/recipebackup.h"
#include "store/recipeindex.h"
#include "store/recipesettings.h"
#include "store/recipestore.h"
#include "webimport/webfetch.h"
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

// The text from the last "." on; empty when there is no ".".
QString Extension(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot);
}

// A saved web page (".html", ".htm") or a web address, as the address the
// web import reads; empty for anything else.
QUrl WebSource(const QString &text)
{
    const QUrl web = WebAddressFromText(text);
    if (!web.isEmpty())
        return web;
    const QString ext = Extension(text).toLower();
    if (ext == QLatin1String(".html") || ext == QLatin1String(".htm"))
        return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    return QUrl();
}

// What a drop of a file that does not open says: every kind that opens.
QString UnsupportedDropMessage()
{
    return QStringLiteral("開けるファイルは、キッチョラファイル(*.kch)、Webページ(*.html, *.htm)、"
                          "キッチョラのバックアップ(*.zip)です\n"
                          "写真(*.jpg)は、レシピの写真の上に落として下さい");
}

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
    : QWidget(parent), folders(AppFolders::under(place.appFolder)), settings(colours, desktop), m_dialogs(dialogs),
      m_desktop(desktop), m_place(place)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(Caption);
    setWindowIcon(QIcon(QPixmap::fromImage(Icons::appIcon(64))));
    setAcceptDrops(true);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setWidgetResizable(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ScrollBox);

    auto *client = new ClientArea;
    client->setObjectName(QStringLiteral("Client"));
    client->setAutoFillBackground(true);
    client->onMouseUp = [this](Qt::MouseButton b, QPoint p) { FormMouseUp(b, p); };
    Client = client;
    ScrollBox->setWidget(Client);
    ScrollBox->viewport()->setAutoFillBackground(true);

    tabStrip = new PictureBox(Client);
    tabStrip->setObjectName(QStringLiteral("tabStrip"));
    tabStrip->setAttribute(Qt::WA_TranslucentBackground);

    searchEdit = new QLineEdit(Client);
    searchEdit->setObjectName(QStringLiteral("searchEdit"));
    searchEdit->setFrame(false);
    searchEdit->setFont(ToQFont(FontSpec()));
    searchEdit->hide();

    savedNotice = new QLabel(QStringLiteral("保存しました"), Client);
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
    TabBarHooks commands;
    commands.TOOLCOLORSET = [this](bool on) { editor->TOOLCOLORSET(on); };
    commands.importArchive = [this](const QString &path) { importArchive(path, false); };
    commands.OPENONLINEHELP = [this] { help->OPENONLINEHELP(); };
    commands.printPreview = [this] { ShowPrintPreview(*page, m_dialogs); };
    commands.clientSize = [this] { return clientSize(); };
    wiring = std::make_unique<WindowWiring>(Client, TabBarWidgets{tabStrip, searchEdit, savedNotice, noticeTimer},
                                            photoBoxTimer, folders, colours, dialogs, desktop, commands);
    page = &wiring->page;
    recipeSettings = &wiring->settings;
    index = &wiring->index;
    store = &wiring->store;
    archive = &wiring->archive;
    output = &wiring->output;
    tabs = &wiring->tabs;
    list = &wiring->list;
    chooser = &wiring->chooser;
    pagePanel = page->pagePanel;
    listPanel = list->listPanel;
    themePanel = chooser->themePanel;
    FontSpec pageFont;
    pageFont.HEIGHT = -15;
    pagePanel->setFont(ToQFont(pageFont));
    indexRebuild = std::make_unique<BackgroundRebuild>(*index, folders);
    indexRebuild->finished = [this] { indexRebuilt(); };
    indexRebuild->failed = [this](const QString &message) { indexRebuildFailed(message); };
    help = std::make_unique<OnlineHelp>(dialogs, desktop, place.executable);

    PageEditorHooks editing;
    editing.OPENIMAGEJPG = [this](const QString &path) { store->OPENIMAGEJPG(path); };
    editing.OPENIMAGEBMP = [this](const QString &path) { store->OPENIMAGEBMP(path); };
    editing.showToolOn = [this](bool on) { tabs->setToolOn(on); };
    editing.DRAWTAB = [this] { tabs->DRAWTAB(); };
    editing.hideSavedNotice = [this] { savedNotice->hide(); };
    editing.pageViewShown = [this] { return tabs->SELECTTAB == View::Page; };
    editing.scrollWindowBy = [this](int dy) { scrollBy(dy); };
    editing.processEvents = [this] { m_desktop.processEvents(); };
    editor = std::make_unique<PageEditor>(*page, dialogs, folders, editing);
    price = std::make_unique<PriceTotal>(*page);
    shortcuts = new WindowShortcuts(this, *tabs, *list, *chooser, *page);
    shortcuts->printPreview = [this] { ShowPrintPreview(*page, m_dialogs); };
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
    const int bar = ScrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, ScrollBox);
    return QSize(TabBar::IMAGE5WIDTH + 2 * 5 + bar, MINCLIENTHEIGHT);
}

QSize TFormMain::clientSize() const
{
    return ScrollBox->viewport()->size();
}

void TFormMain::applyBackColour()
{
    for (QWidget *w : {static_cast<QWidget *>(Client), ScrollBox->viewport()}) {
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

void TFormMain::placeFirstRun()
{
    const QRect area = m_desktop.workArea();
    const int h = area.height();
    QRect b = settings.BOUNDS;
    b.setHeight(h > 1080 ? 1080 : h - 40);
    b.moveTo(area.left() + (area.width() - b.width()) / 2, area.top());
    settings.BOUNDS = b;
}

bool TFormMain::boundsOnScreen() const
{
    // Enough of the window to see it and take hold of it.
    constexpr int UsableWidth = 200;
    constexpr int UsableHeight = 100;
    for (const QRect &area : m_desktop.screenAreas()) {
        const QRect shown = area.intersected(settings.BOUNDS);
        if (shown.width() >= qMin(UsableWidth, settings.BOUNDS.width()) &&
            shown.height() >= qMin(UsableHeight, settings.BOUNDS.height()))
            return true;
    }
    return false;
}

void TFormMain::FormCreate()
{
    // 1. An archive named on the command line.
    DROPUPFILENAME.clear();
    if (!m_place.arguments.isEmpty()) {
        DROPUPFILENAME = m_place.arguments.first();
        if (Extension(DROPUPFILENAME) != QLatin1String(".kch") && WebSource(DROPUPFILENAME).isEmpty())
            DROPUPFILENAME.clear();
    }

    // 2. Colours.
    colours = AppColours();

    // 3. Painting.
    ScrollBox->verticalScrollBar()->setSingleStep(20);
    FontSpec drawFont;
    drawFont.HEIGHT = -15;
    drawFont.BOLD = false;
    tabStrip->setFont(ToQFont(drawFont));
    page->pageBackground->setFont(ToQFont(drawFont));
    list->listImage->setFont(ToQFont(drawFont));
    chooser->themeImage->setFont(ToQFont(drawFont));
    listPanel->hide();
    pagePanel->hide();
    themePanel->hide();
    noticeTimer->stop();
    savedNotice->hide();

    // 4. Folders. The run-lock is taken before TEMP is emptied, so that a
    // refused second start leaves the running copy's files alone. A lock
    // file that no running copy holds is what a run that ended abnormally
    // left behind: this run takes it over.
    if (!QDir().mkpath(folders.DATA_FOLDER))
        throw FileError(QStringLiteral("フォルダ「%1」を作成できません。").arg(folders.DATA_FOLDER));
    RUNFILENAME = folders.APP_PATH + QStringLiteral("Kitchora.run");
    DUPLICATIONRUN = !runLock.take(RUNFILENAME);
    if (!DUPLICATIONRUN) {
        const QFileInfo temp(folders.TEMP_FOLDER);
        if (temp.isSymLink()) {
            // Emptying it would delete whatever the link points to: it stays
            // as it is, and archives are unpacked elsewhere.
            scratch.setParent(QDir::tempPath());
            m_tempNotice =
                QStringLiteral(
                    "作業用のフォルダ「%1」がシンボリックリンクになっているため、その中のファイルは削除しません。\n"
                    "レシピファイルを読み込むときは、代わりに「%2」の中に作業用のフォルダを作って使います。\n"
                    "「%1」をふつうのフォルダにすると、このメッセージは表示されなくなります。")
                    .arg(QDir::toNativeSeparators(folders.TEMP_FOLDER), QDir::toNativeSeparators(QDir::tempPath()));
        } else {
            // Scratch folders of processes still running (kitchora-tool)
            // stay.
            if (temp.isDir())
                EmptyFolder(folders.TEMP_FOLDER);
            else if (!QDir().mkpath(folders.TEMP_FOLDER))
                throw FileError(QStringLiteral("フォルダ「%1」を作成できません。").arg(folders.TEMP_FOLDER));
            scratch.setParent(folders.TEMP_FOLDER);
        }
    }

    // 5. Defaults before the settings are read: 800 x 1080, top-centre.
    STARTUPDLG = false;
    settings.ICONDLGVISIBLE = true;
    const QRect area = m_desktop.workArea();
    settings.BOUNDS = QRect(area.left() + (area.width() - CLIENTWIDTH) / 2, area.top(), CLIENTWIDTH, CLIENTHEIGHT);

    // 6. The start-up settings. A file that cannot be read (too large, no
    // file, no permission) must not stop every start: it is moved aside
    // and the start goes on with the defaults; the close writes a good one.
    // A refused second start leaves it to the running copy.
    const QString startupFile = folders.APP_PATH + QStringLiteral("StartUp.ini");
    try {
        settings.APPMODE = settings.OPENSTARTUPFILE(startupFile);
    } catch (const FileError &e) {
        settings.APPMODE = 0;
        if (!DUPLICATIONRUN) {
            const QString aside = StartupSettings::moveAside(startupFile);
            m_settingsNotice =
                QStringLiteral("起動時の設定ファイルを読めませんでした。\n%1\n").arg(e.message()) +
                (aside.isEmpty()
                     ? QStringLiteral("ファイルを別の名前に移すこともできませんでした。「%1」を確かめてください。\n")
                           .arg(QDir::toNativeSeparators(startupFile))
                     : QStringLiteral("このファイルは「%1」に移してあります。\n")
                           .arg(QDir::toNativeSeparators(aside))) +
                QStringLiteral("今回は最初の設定で起動します。ウィンドウの位置や色は、終了するときに新しい設定ファイル"
                               "に保存します。");
        }
    }
    // Unless the offer is shown and answered in this run, the next start
    // does what this one was told.
    settings.ICONDLGSTARTUP = settings.ICONDLGVISIBLE;

    // 7. First run, or an agreement never accepted.
    if (settings.APPMODE == 0) {
        placeFirstRun();
        STARTUPDLG = true;
        settings.APPMODE = 1;
    } else if (!boundsOnScreen()) {
        // Saved on a screen that is no longer there: where a first run puts it.
        placeFirstRun();
    }
    applyBounds();

    // 8. Caption and background.
    setWindowTitle(Caption);
    applyBackColour();

    // 9. The run-lock file's line, written into the file this run holds.
    // Nobody reads it: the lock is what counts, so a full disk that cannot
    // take the line still opens the notebook (to delete recipes, say).
    if (!DUPLICATIONRUN) {
        try {
            StartupSettings::SAVERUNNINGFILE(RUNFILENAME);
        } catch (const FileError &) {
        }
    }

    // 11. The view: the page when an archive is to be opened.
    tabs->SELECTTAB = DROPUPFILENAME.isEmpty() ? View::List : View::Page;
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
    for (PictureBox *img : {page->SectionImage2, page->SectionImage3, page->SectionImage4})
        img->setCursor(Qt::SplitVCursor);

    // 15. With the rebuild behind the list, the list of the last run's
    // index is read here, so that the layout when the window is shown draws
    // it and the window's first paint shows it; the rebuild starts at the
    // activation. An index that cannot be read is left to that rebuild.
    // What the last read kept beside the index gives the first screen
    // without reading the whole index; the rest is read behind it on the
    // rebuild's worker, or at once when the list needs a row further down
    // first.
    if (backgroundIndex && !DUPLICATIONRUN && tabs->SELECTTAB == View::List &&
        QFileInfo(folders.INDEXFILENAME).isFile()) {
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
    if (DUPLICATIONRUN) {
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
        // was needs no second read.
        if (tabs->SELECTTAB == View::List && !(m_listShown && index->listingCurrent())) {
            list->refreshInPlace();
            m_listShown = true;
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
    if (DUPLICATIONRUN) {
        m_dialogs.message(MessageKind::Warning, duplicateRunWarning(), MessageButtons::Ok);
        RUNFILENAME.clear();
        close();
        return;
    }

    // 2. The index from the folders as they are now, and the list from it.
    // Closing an error box activates the window again: a failure that stays
    // is shown once, not at every activation, and the start goes on.
    // With an index to show, the rebuild runs on a worker and the list
    // shows that index meanwhile (at the start, the last run's); the
    // result comes in through indexRebuilt().
    if (backgroundIndex && QFileInfo(folders.INDEXFILENAME).isFile()) {
        try {
            if (!m_listShown && tabs->SELECTTAB == View::List) {
                index->OPENINDEX(index->RECIPEMENU.SEARCHTEXT);
                list->DESIGNMENU();
                list->DRAWMENU2();
                m_listShown = true;
            }
        } catch (const KitchoraError &) {
            // An index that cannot be read: the rebuild writes it anew.
        }
        indexRebuild->start();
    } else
        try {
            index->RESETINDEXFILE(folders.INDEXFILENAME);
            if (tabs->SELECTTAB == View::List) {
                index->OPENINDEX(index->RECIPEMENU.SEARCHTEXT);
                list->DESIGNMENU();
                list->DRAWMENU2();
                m_listShown = true;
            }
            m_indexErrorShown = false;
            tellIndexState();
        } catch (const KitchoraError &e) {
            if (!m_indexErrorShown) {
                m_indexErrorShown = true;
                m_dialogs.message(MessageKind::Error, e.message(), MessageButtons::Ok);
            }
        }

    // A settings file that could not be read: said once, before the
    // agreement that its loss brings back.
    if (!m_settingsNotice.isEmpty()) {
        const QString notice = m_settingsNotice;
        m_settingsNotice.clear();
        m_dialogs.message(MessageKind::Warning, notice, MessageButtons::Ok);
    }

    // 3. The agreement, until it is accepted.
    if (STARTUPDLG) {
        if (!FormDlg) {
            FormDlg = new TFormDlg(this);
            FormDlg->hide();
        }
        FormDlg->DLGCANCEL = true;
        // The list drawn in step 2 is on the screen before the dialog.
        if (isVisible())
            repaint();
        m_dialogs.showModal(*FormDlg);
        if (FormDlg->DLGCANCEL) {
            settings.APPMODE = 0;
            settings.ICONDLGSTARTUP = true;
            close();
            return;
        }
        STARTUPDLG = false;
    }

    // TEMP is a symbolic link: said once, when the start is through.
    if (!m_tempNotice.isEmpty()) {
        const QString notice = m_tempNotice;
        m_tempNotice.clear();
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
    if (!DROPUPFILENAME.isEmpty()) {
        const QString archiveFile = DROPUPFILENAME;
        DROPUPFILENAME.clear();
        // The page view was chosen for the recipe to come; when none came
        // (an error, a cancel, a page without a recipe, a backup), the
        // window goes on as a plain start does, with the list.
        try {
            if (page->DATACHANGED)
                FormDropFiles({archiveFile});
            else
                importArchive(archiveFile, false);
        } catch (const KitchoraError &) {
            showListInsteadOfBlankPage();
            throw;
        }
        showListInsteadOfBlankPage();
    }

    // 5. The shortcut offer.
    if (settings.ICONDLGVISIBLE) {
        settings.ICONDLGVISIBLE = false;
        if (!FormIcon) {
            FormIcon = new TFormIcon(m_desktop, m_place.executable, this);
            FormIcon->hide();
        }
        m_dialogs.showModal(*FormIcon);
        settings.ICONDLGSTARTUP = !FormIcon->dontAskAgainBox->isChecked();
    }
}

void TFormMain::showListInsteadOfBlankPage()
{
    if (tabs->SELECTTAB != View::Page || !pagePanel->isHidden())
        return;
    // As a click on the list's tab shows it.
    const TRect tab = tabs->MYTAB[ItemIndex(View::List)].BOX;
    tabs->tabStripMouseUp(Qt::LeftButton, {tab.LEFT + tab.width() / 2, tab.TOP + tab.height() / 2});
    m_listShown = true;
}

void TFormMain::FormResize()
{
    if (!m_created)
        return;
    tabs->DESIGNTAB();
    tabs->DRAWTAB();
    if (tabs->SELECTTAB == View::List) {
        list->DESIGNMENU();
        list->DRAWMENU2();
        // The list read at the start is now drawn.
        if (m_listRead)
            m_listShown = true;
    }
    updateClientExtent();
}

bool TFormMain::importArchive(const QString &FILENAME, bool redrawTabs)
{
    if (const QUrl web = WebSource(FILENAME); !web.isEmpty()) {
        const std::optional<WebImport> got = fetchWebRecipe(web);
        if (!got)
            return false;
        showWebRecipe(*got, redrawTabs);
        return true;
    }
    if (restoreBackup(FILENAME))
        return true;
    std::function<void()> beforeDraw;
    if (redrawTabs)
        beforeDraw = [this] { tabs->DRAWTAB(); };
    return !ImportRecipeArchive(FILENAME, scratch.path(), *store, *page, m_desktop, beforeDraw).isEmpty();
}

namespace {

QString RestoreStageText(RestoreStage stage)
{
    switch (stage) {
    case RestoreStage::Reading:
        return QStringLiteral("バックアップの目次を読んでいます...");
    case RestoreStage::Unpacking:
        return QStringLiteral("バックアップのファイルを展開しています...");
    case RestoreStage::Adding:
        return QStringLiteral("バックアップからレシピを追加しています...");
    case RestoreStage::Removing:
        return QStringLiteral("中止しています。追加しなかったレシピの展開したファイルを削除しています...");
    }
    return QString();
}

} // namespace

bool TFormMain::restoreBackup(const QString &FILENAME)
{
    if (!RecipeBackup::isBackup(FILENAME))
        return false;
    const QString question =
        QStringLiteral("バックアップ「%1」のレシピを追加しますか？\n"
                       "今あるレシピは書き換えません。同じ ID で内容の違うレシピは新しい ID で追加します。")
            .arg(QDir::toNativeSeparators(FILENAME));
    if (m_dialogs.message(MessageKind::Confirmation, question, MessageButtons::YesNo) != MessageResult::Yes)
        return true;
    RestoreSummary done;
    RecipeBackup backup(folders, m_desktop);
    std::exception_ptr failed;
    {
        const std::unique_ptr<ProgressDialog> progress =
            m_dialogs.progress(QStringLiteral("バックアップからレシピを追加しています..."));
        // The question goes and the progress shows before the archive's
        // table of contents is read, which takes seconds for a large one.
        m_desktop.processEvents();
        // Each stage says what it does; once a stop is removing what was
        // unpacked, there is nothing left to cancel. The restore runs on a
        // worker; each step is shown here before it goes on.
        std::optional<RestoreStage> shown;
        WorkerJob worker;
        const auto told = [&](RestoreStage stage, qint64 step, qint64 steps) {
            return worker.ask([&] {
                if (stage != shown) {
                    shown = stage;
                    progress->setText(RestoreStageText(stage), stage != RestoreStage::Removing);
                }
                return progress->update(step, steps);
            });
        };
        const QString scratchParent = scratch.parent().isEmpty() ? folders.TEMP_FOLDER : scratch.parent();
        try {
            worker.run([&] { backup.restoreFolders(FILENAME, scratchParent, done, told); });
        } catch (...) {
            failed = std::current_exception();
        }
    }
    // The index is rebuilt for the recipes added before an error, too.
    backup.rebuildIndexAfter(done, *index);
    if (failed)
        std::rethrow_exception(failed);
    // An index that could not be written may not be readable either: the
    // list stays as it is, and the report says why.
    if (done.indexError.isEmpty() && tabs->SELECTTAB == View::List) {
        index->OPENINDEX(index->RECIPEMENU.SEARCHTEXT);
        list->DESIGNMENU();
        list->DRAWMENU2();
    } else if (done.indexError.isEmpty() && done.added + done.renamed > 0 && !page->DATACHANGED) {
        // Opened from the page's strip: the list shows what came in, as a
        // click on its tab does; a page with changes stays where it is.
        const TRect tab = tabs->MYTAB[ItemIndex(View::List)].BOX;
        tabs->tabStripMouseUp(Qt::LeftButton, {tab.LEFT + tab.width() / 2, tab.TOP + tab.height() / 2});
    }
    QString report = QStringLiteral("%1 件のレシピを追加しました (新しい ID で追加 %2 件、同じ内容のため省略 %3 件)。")
                         .arg(done.added + done.renamed)
                         .arg(done.renamed)
                         .arg(done.skipped);
    if (done.cancelled)
        report = QStringLiteral("中止しました。それまでに追加したレシピは残っています。\n") + report;
    if (!done.refused.isEmpty())
        report += QStringLiteral("\nレシピのフォルダにできない名前のため取り込みませんでした: %1")
                      .arg(done.refused.join(QStringLiteral(", ")));
    if (!done.indexError.isEmpty())
        report +=
            QStringLiteral("\n一覧を作り直せませんでした。追加したレシピは、次に一覧を作り直すときに表示されます。\n") +
            done.indexError;
    m_dialogs.message(done.indexError.isEmpty() ? MessageKind::Information : MessageKind::Warning, report,
                      MessageButtons::Ok);
    return true;
}

void TFormMain::FormDropFiles(const QStringList &FILENAMES)
{
    if (FILENAMES.isEmpty())
        return;
    DROPUPFILENAME = FILENAMES.first();
    AtScopeEnd clear([this] { DROPUPFILENAME.clear(); });
    // The page or view the drop replaces; false when the user keeps the
    // changed page (a save refused for want of a dish name).
    auto settlePage = [this] {
        if (tabs->SELECTTAB == View::List) {
            tabs->SELECTTAB = View::Page;
            tabs->DESIGNTAB();
            tabs->DRAWTAB();
        } else if (page->DATACHANGED) {
            const RecipeStore::SaveOutcome saved = store->saveIfWanted();
            if (saved == RecipeStore::SaveOutcome::Refused)
                return false;
            if (saved == RecipeStore::SaveOutcome::Discarded) {
                store->DEFAULTRECIPE();
                tabs->DRAWTAB();
                page->DRAWRECIPE();
                list->selectRow(-1);
            }
            page->DATACHANGED = false;
        }
        return true;
    };

    // A web page: read first, so that a page without a recipe, a cancel or
    // an error leaves the window as it was.
    if (const QUrl web = WebSource(DROPUPFILENAME); !web.isEmpty()) {
        const std::optional<WebImport> got = fetchWebRecipe(web);
        if (!got || !settlePage())
            return;
        showWebRecipe(*got, true);
        return;
    }
    if (restoreBackup(DROPUPFILENAME))
        return;
    const QString ext = Extension(DROPUPFILENAME);

    if (ext == QLatin1String(".kch")) {
        if (!settlePage())
            return;
        m_desktop.processEvents();
        importArchive(DROPUPFILENAME, true);
        return;
    }
    if (ext.compare(QLatin1String(".jpg"), Qt::CaseInsensitive) == 0) {
        // Only over the photo, whichever view is shown; elsewhere ignored.
        const QRect photo(page->photoImage->mapToGlobal(QPoint(0, 0)), page->photoImage->size());
        if (photo.contains(m_desktop.cursorPos()))
            editor->replacePhoto(DROPUPFILENAME, false);
        return;
    }
    m_dialogs.message(MessageKind::Information, UnsupportedDropMessage(), MessageButtons::Ok);
}

std::optional<WebImport> TFormMain::fetchWebRecipe(const QUrl &address)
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

void TFormMain::showWebRecipe(const WebImport &got, bool redrawTabs)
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

bool TFormMain::FormCloseQuery()
{
    // A refused second start saves nothing.
    if (RUNFILENAME.isEmpty() || !runLock.held())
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
    if (RUNFILENAME.isEmpty() || !runLock.held() || m_closed)
        return;
    // Nothing may be asked here: what fails is told on standard error, and
    // the rest is still done.
    try {
        if (page->DATACHANGED) {
            // Kept, not saved: a save would write over the stored recipe
            // changes the user may not want, and a page without a dish name
            // cannot be saved at all. The next start offers it back.
            // Written beside the copy kept before, which goes only once
            // the new one is whole: a write that fails (a full disk at
            // logout) leaves the earlier copy.
            const QString id = page->CURRECIPEDIR;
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
    const qint32 mode = settings.APPMODE;
    const bool offer = settings.ICONDLGSTARTUP;
    if (STARTUPDLG) {
        settings.APPMODE = 0;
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
        tabs->SELECTTAB = View::Page;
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
    scratch.remove();
    // Removed while the lock is still held, then the lock goes; the file of
    // another running copy stays.
    if (runLock.held() && !RUNFILENAME.isEmpty() && QFileInfo::exists(RUNFILENAME))
        QFile::remove(RUNFILENAME);
    runLock.release();
}

void TFormMain::photoBoxTimeout()
{
    if (!page->photoImage->isEnabled()) {
        page->photoImage->setEnabled(true);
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
                FormActivate();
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
    try {
        if (!FormCloseQuery()) {
            event->ignore();
            return;
        }
    } catch (...) {
        // The recipe could not be saved: keep the window and its changes.
        event->ignore();
        throw;
    }
    FormClose();
    m_closed = true;
    event->accept();
}

bool TFormMain::handleFileDrag(QWidget *target, QEvent *event)
{
    if (!target || target->window() != this)
        return false;
    auto *drag = static_cast<QDropEvent *>(event);
    const QMimeData *mime = drag->mimeData();
    if (!mime || (!mime->hasUrls() && !mime->hasFormat(QStringLiteral("text/x-moz-url"))))
        return false;
    QStringList files;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    // A link dragged from a browser: its address.
    if (files.isEmpty()) {
        QStringList links;
        for (const QUrl &url : mime->urls())
            links << url.toString();
        if (mime->hasFormat(QStringLiteral("text/x-moz-url"))) {
            // UTF-16: the address, a line break, the link's title.
            const QByteArray moz = mime->data(QStringLiteral("text/x-moz-url"));
            links << QString::fromUtf16(reinterpret_cast<const char16_t *>(moz.constData()), moz.size() / 2)
                         .section(QLatin1Char('\n'), 0, 0);
        }
        for (const QString &link : std::as_const(links))
            if (!WebAddressFromText(link).isEmpty()) {
                files << link;
                break;
            }
    }
    if (files.isEmpty())
        return false;
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    if (event->type() == QEvent::Drop) {
        // A web page is read after the drop has ended: the page it came
        // from is not kept waiting while it loads.
        if (!WebSource(files.first()).isEmpty())
            QMetaObject::invokeMethod(
                this, [this, files] { FormDropFiles(files); }, Qt::QueuedConnection);
        else
            FormDropFiles(files);
    }
    return true;
}

bool TFormMain::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (watched->isWidgetType())
            return handleFileDrag(static_cast<QWidget *>(watched), event);
        break;
    case QEvent::Wheel:
        // The window's own background scrolls as the page does.
        if (watched == ScrollBox->viewport()) {
            editor->pageWheel(static_cast<QWheelEvent *>(event)->angleDelta().y());
            return true;
        }
        break;
    case QEvent::Resize:
        if (watched == ScrollBox->viewport())
            FormResize();
        else if (watched->parent() == Client)
            scheduleClientExtent();
        break;
    case QEvent::ScreenChangeInternal:
        // On a screen of another pixel ratio every surface is painted anew.
        if (watched == this && m_created) {
            FormResize();
            if (tabs->SELECTTAB == View::Page && !pagePanel->isHidden())
                page->DRAWRECIPE();
            if (chooser->isOpen())
                chooser->DRAWTHEMESELBOX();
        }
        break;
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched->parent() == Client)
            scheduleClientExtent();
        break;
    default:
        break;
    }
    return false;
}

void TFormMain::scrollBy(int dy)
{
    QScrollBar *bar = ScrollBox->verticalScrollBar();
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
    for (QObject *o : Client->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || w->isHidden())
            continue;
        extent = extent.expandedTo(QSize(w->geometry().right() + 1, w->geometry().bottom() + 1));
    }
    if (Client->size() != extent)
        Client->resize(extent);
}
