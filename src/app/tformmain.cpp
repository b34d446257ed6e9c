#include "tformmain.h"

#include "appfolder.h"
#include "onlinehelp.h"
#include "tformdlg.h"
#include "tformicon.h"

#include "common/desktop.h"
#include "common/dialogs.h"
#include "common/errors.h"
#include "common/font.h"
#include "common/icons.h"
#include "common/picturebox.h"
#include "page/recipepage.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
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
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString Caption = QStringLiteral("キッチョラ Ver1.0.2.1");

// The colours the colour dialog offers as its custom colours.
const QList<TColor> CustomColours = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080, 0xC0C0C0, 0x0000FF,
    0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0,
};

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

void PaintWhite(QWidget *w)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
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
    : QWidget(parent), settings(colours, desktop), m_dialogs(dialogs), m_desktop(desktop), m_place(place)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(Caption);
    setWindowIcon(QIcon(QPixmap::fromImage(Icons::appIcon(64))));
    setAcceptDrops(true);
    showModal = [](QDialog &d) { d.exec(); };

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

    Image5 = new PictureBox(Client);
    Image5->setObjectName(QStringLiteral("Image5"));
    Image5->setAttribute(Qt::WA_TranslucentBackground);

    Edit4 = new QLineEdit(Client);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setFrame(false);
    Edit4->hide();

    Panel0 = new QWidget(Client);
    Panel0->setObjectName(QStringLiteral("Panel0"));
    PaintWhite(Panel0);

    page = new RecipePage(Client);
    Panel1 = page->Panel1;
    page->Panel0 = Panel0;
    FontSpec pageFont;
    pageFont.HEIGHT = -15;
    Panel1->setFont(ToQFont(pageFont));

    Panel2 = new QFrame(Client);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::Box);
    Panel2->setLineWidth(1);
    PaintWhite(Panel2);

    Label1 = new QLabel(QStringLiteral("保存しました"), Client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAutoFillBackground(true);
    {
        QPalette p = Label1->palette();
        p.setColor(QPalette::Window, ResolveColour(0x8E5B00));
        p.setColor(QPalette::WindowText, Qt::white);
        Label1->setPalette(p);
        FontSpec f;
        f.HEIGHT = -13;
        f.COLOR = Colours::clWhite;
        Label1->setFont(ToQFont(f));
        Label1->adjustSize();
    }
    Label1->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFormMain::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, &TFormMain::Timer2Timer);

    help = new OnlineHelp(dialogs, desktop, place.executable);

    FormIcon = new TFormIcon(desktop, place.executable, this);
    FormIcon->hide();
    FormDlg = new TFormDlg(this);
    FormDlg->hide();

    // Drops and the geometry of the client's controls are watched for the
    // whole window, whichever control is under the pointer.
    qApp->installEventFilter(this);
}

TFormMain::~TFormMain()
{
    qApp->removeEventFilter(this);
    delete help;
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

void TFormMain::FormCreate()
{
    // 1. An archive named on the command line.
    DROPUPFILENAME.clear();
    if (!m_place.arguments.isEmpty()) {
        DROPUPFILENAME = m_place.arguments.first();
        if (Extension(DROPUPFILENAME) != QLatin1String(".kch"))
            DROPUPFILENAME.clear();
    }

    // 2. Colours.
    colours = AppColours();

    // 3. Painting.
    ScrollBox->verticalScrollBar()->setSingleStep(20);
    FontSpec drawFont;
    drawFont.HEIGHT = -15;
    drawFont.BOLD = false;
    Image5->setFont(ToQFont(drawFont));
    page->Image4->setFont(ToQFont(drawFont));
    Panel0->hide();
    Panel1->hide();
    Panel2->hide();
    Timer2->stop();
    Label1->hide();

    // 4. Folders. The lock is looked at before TEMP is emptied, so that a
    // refused second start leaves the running copy's TEMP alone.
    folders = AppFolders::under(m_place.appFolder);
    if (!QDir().mkpath(folders.DATA_FOLDER))
        throw FileError(QStringLiteral("フォルダ「%1」を作成できません。").arg(folders.DATA_FOLDER));
    RUNFILENEME = folders.APP_PATH + QStringLiteral("Kitchora.run");
    DOUPLICATIONRUN = QFileInfo::exists(RUNFILENEME);
    if (QFileInfo(folders.TEMP_FOLDER).isDir()) {
        if (!DOUPLICATIONRUN)
            EmptyFolder(folders.TEMP_FOLDER);
    } else if (!QDir().mkpath(folders.TEMP_FOLDER)) {
        throw FileError(QStringLiteral("フォルダ「%1」を作成できません。").arg(folders.TEMP_FOLDER));
    }

    // 5. Defaults before the settings are read: 800 x 1080, top-centre.
    STARTUPDLG = 0;
    settings.ICONDLGVISIBLE = true;
    const QRect area = m_desktop.workArea();
    settings.BOUNDS = QRect(area.left() + (area.width() - CLIENTWIDTH) / 2, area.top(), CLIENTWIDTH, CLIENTHEIGHT);

    // 6. The start-up settings.
    settings.APPMODE = settings.OPENSTARTUPFILE(folders.APP_PATH + QStringLiteral("StartUp.ini"));
    // Unless the offer is shown and answered in this run, the next start
    // does what this one was told.
    settings.ICONDLGSTARTUP = settings.ICONDLGVISIBLE;

    // 7. First run, or an agreement never accepted.
    if (settings.APPMODE == 0) {
        placeFirstRun();
        STARTUPDLG = 1;
        settings.APPMODE = 1;
    }
    applyBounds();

    // 8. Caption and background.
    setWindowTitle(Caption);
    applyBackColour();

    // 9. Run-lock.
    if (!DOUPLICATIONRUN)
        StartupSettings::SAVERUNNINGFILE(RUNFILENEME);

    // 11. The view: the page when an archive is to be opened.
    SELECTTAB = DROPUPFILENAME.isEmpty() ? 0 : 1;

    // 13. The search entry.
    Edit4->clear();

    // 14. Dragging the lower headings moves the dividers.
    for (PictureBox *img : {page->SectionImage2, page->SectionImage3, page->SectionImage4})
        img->setCursor(Qt::SplitVCursor);

    Timer1->start();
    m_created = true;
    updateClientExtent();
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
    if (DOUPLICATIONRUN) {
        m_dialogs.message(MessageKind::Warning,
                          QStringLiteral("キッチョラは、既に起動しています。\n\r"
                                         "二重起動するとレシピファイルが破損するときがあります。\n\r"
                                         "但し、二重起動でないのにもかかわらず、このメッセージが出る場合は、"
                                         "Kitchora.exeと同じフォルダにある「 Kitchora.run 」 ファイルを削除して起動して下さい。"),
                          MessageButtons::Ok);
        RUNFILENEME.clear();
        close();
        return;
    }

    // 3. The agreement, until it is accepted.
    if (STARTUPDLG > 0) {
        FormDlg->DLGCANCEL = true;
        showModal(*FormDlg);
        if (FormDlg->DLGCANCEL) {
            settings.APPMODE = 0;
            settings.ICONDLGSTARTUP = true;
            close();
            return;
        }
        STARTUPDLG = 0;
    }

    // 5. The shortcut offer.
    if (settings.ICONDLGVISIBLE) {
        settings.ICONDLGVISIBLE = false;
        showModal(*FormIcon);
        settings.ICONDLGSTARTUP = !FormIcon->CheckBox1->isChecked();
    }
}

void TFormMain::FormResize()
{
    if (!m_created)
        return;
    updateClientExtent();
}

bool TFormMain::importArchive(const QString &, bool)
{
    return false;
}

void TFormMain::FormDropFiles(const QStringList &FILENAMES)
{
    if (FILENAMES.isEmpty())
        return;
    DROPUPFILENAME = FILENAMES.first();
    AtScopeEnd clear([this] { DROPUPFILENAME.clear(); });
    const QString ext = Extension(DROPUPFILENAME);

    if (ext == QLatin1String(".kch")) {
        if (SELECTTAB == 0)
            SELECTTAB = 1;
        return;
    }
    if (ext.compare(QLatin1String(".jpg"), Qt::CaseInsensitive) == 0)
        return;
    m_dialogs.message(MessageKind::Information, QStringLiteral("開けるファイルは、キッチョラファイル(*.kch)です"),
                      MessageButtons::Ok);
}

void TFormMain::FormCloseQuery()
{
    if (RUNFILENEME.isEmpty())
        return;
    readBounds();
    // The settings must not keep the window open: an error writing them is
    // shown and the close goes on.
    try {
        settings.SAVESTARTUPFILE(folders.APP_PATH + QStringLiteral("StartUp.ini"));
    } catch (const KitchoraError &e) {
        m_dialogs.message(MessageKind::Error, e.message(), MessageButtons::Ok);
    }
}

void TFormMain::FormClose()
{
    if (!RUNFILENEME.isEmpty() && QFileInfo::exists(RUNFILENEME))
        QFile::remove(RUNFILENEME);
}

void TFormMain::Timer1Timer()
{
    if (!page->Image1->isEnabled()) {
        page->Image1->setEnabled(true);
        Timer1->stop();
    }
}

void TFormMain::Timer2Timer()
{
    Label1->hide();
    Timer2->stop();
}

void TFormMain::FormMouseUp(Qt::MouseButton Button, QPoint)
{
    if (Button != Qt::RightButton)
        return;
    const std::optional<TColor> chosen = m_dialogs.chooseColour(colours.BACKCOLOR, CustomColours);
    if (!chosen)
        return;
    colours.BACKCOLOR = *chosen;
    applyBackColour();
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
        FormCloseQuery();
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
    const QMimeData *data = drag->mimeData();
    if (!data || !data->hasUrls())
        return false;
    QStringList files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    if (files.isEmpty())
        return false;
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    if (event->type() == QEvent::Drop)
        FormDropFiles(files);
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
    case QEvent::Resize:
        if (watched == ScrollBox->viewport())
            FormResize();
        else if (watched->parent() == Client)
            scheduleClientExtent();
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
