/*
 * Shows a pop-up list of colour themes under the tab bar's theme command and applies the one
 * clicked. DESIGNTHEMESELBOX sizes the panel and fills THEMESELBOX with a box, caption and hover
 * colours for each theme, and it must run before drawing or hit tests use them. DRAWTHEMESELBOX
 * shows the panel, installs an application-wide event filter and paints the entries. close() hides
 * the panel, removes the filter and lets the strip redraw its hint.
 */
#include "themechooser.h"

#include "tabbar.h"

#include "common/canvas.h"
#include "common/picture.h"
#include "common/useraction.h"
#include "page/recipepage.h"
#include "store/recipestore.h"
#include "widgets/picturebox.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>

using namespace Colours;

namespace {

struct Theme {
    const char16_t *name;
    TColor colour;     // background while hovered
    TColor fontColour; // text while hovered
};

// The position of an entry here is the theme number: it is the value a click stores in
// CURDEFAULTTHEME, and themeName reads the same order.
const Theme THEMES[ThemeChooser::THEMECOUNT] = {
    {u"無彩色", RGB(240, 240, 240), clBlack},
    {u"カラフル", RGB(240, 240, 240), clBlack},
    {u"ブルー系（背景白）", RGB(217, 225, 234), clBlack},
    {u"ブルー系", RGB(217, 225, 234), clNavy},
    {u"ベージュ（背景白）", RGB(241, 237, 224), clBlack},
    {u"ベージュ", RGB(241, 237, 224), clOlive},
    {u"グリーン系（背景白）", RGB(207, 228, 192), clBlack},
    {u"グリーン系", RGB(207, 228, 192), clOlive},
    {u"オレンジ系（背景白）", RGB(244, 213, 176), clBlack},
    {u"オレンジ系", RGB(244, 213, 176), clOlive},
};

} // namespace

ThemeChooser::ThemeChooser(TabBar &tabs, QWidget *parent, RecipePage &page, RecipeStore &store)
    : QObject(parent), m_tabs(tabs), m_page(page), m_store(store)
{
    themePanel = new QFrame(parent);
    themePanel->setObjectName(QStringLiteral("themePanel"));
    themePanel->setFrameStyle(QFrame::Box | QFrame::Plain);
    themePanel->setLineWidth(1);
    themePanel->setAutoFillBackground(true);
    QPalette white = themePanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    themePanel->setPalette(white);
    themePanel->hide();

    themeImage = new PictureBox(themePanel);
    themeImage->setObjectName(QStringLiteral("themeImage"));
    connect(themeImage, &PictureBox::mouseMoved, this, [this](QPoint p) { themeImageMouseMove({p.x(), p.y()}); });
    connect(themeImage, &PictureBox::mouseLeft, this, [this] { themeImageMouseLeave(); });
    connect(themeImage, &PictureBox::mouseReleased, this, [this](Qt::MouseButton b, QPoint p) {
        // Only the release goes through RunUserAction with the tab bar's dialogs, since it is the
        // one handler that changes the store and the page.
        RunUserAction(m_tabs.dialogs(), [&] { themeImageMouseUp(b, {p.x(), p.y()}); });
    });
    connect(themeImage, &PictureBox::wheelTurned, this, [this] { themeImageMouseWheel(); });

    m_tabs.attach(this);
}

ThemeChooser::~ThemeChooser()
{
    if (m_watching)
        qApp->removeEventFilter(this);
    // The cast selects the ThemeChooser overload of attach, which a bare nullptr would leave
    // ambiguous beside the RecipeList one. The tab bar then keeps no pointer to a destroyed
    // chooser.
    m_tabs.attach(static_cast<ThemeChooser *>(nullptr));
}

QString ThemeChooser::themeName(qint32 index)
{
    if (index < 0 || index >= THEMECOUNT)
        return QString();
    return QString::fromUtf16(THEMES[index].name);
}

FontSpec ThemeChooser::entryFont()
{
    return FontSpec(); // "メイリオ", -15
}

void ThemeChooser::DESIGNTHEMESELBOX()
{
    QImage probe = NewPicture(1, 1);
    qint32 width = 0;
    {
        Canvas c(&probe);
        c.setFont(entryFont());
        // The longest caption without its closing bracket.
        width = c.textWidth(QStringLiteral("グリーン系（背景白")) + 20;
    }
    const TRect anchor = m_tabs.commandBox(PageCommand::ThemeChooser);
    const PictureBox *strip = m_tabs.tabStrip();
    THEMESELBOX.COUNT = THEMECOUNT;
    // The panel's right edge lines up with the command's right edge and its top with the command's
    // bottom, offset by the strip's position. With ten entries its height is 10 x 22 = 220.
    themePanel->setGeometry(strip->x() + anchor.RIGHT - width, strip->y() + anchor.BOTTOM, width,
                            THEMESELBOX.COUNT * ENTRYHEIGHT);
    themeImage->setGeometry(themePanel->contentsRect());

    THEMESELBOX.BOX = QVector<TRect>(THEMECOUNT);
    THEMESELBOX.CAP = QStringList(THEMECOUNT, QString());
    THEMESELBOX.COLOR = QVector<TColor>(THEMECOUNT);
    THEMESELBOX.FONTCOLOR = QVector<TColor>(THEMECOUNT);
    for (qint32 i = 0; i < THEMECOUNT; ++i) {
        const qint32 T = ENTRYHEIGHT * i;
        THEMESELBOX.CAP[i] = themeName(i);
        // Boxes are in themeImage's coordinates, stacked from the top. Entry 2 spans 44 to 66, so
        // entryAt finds it for a pointer at y 50.
        THEMESELBOX.BOX[i] = {0, T, themeImage->width(), T + ENTRYHEIGHT};
        THEMESELBOX.COLOR[i] = THEMES[i].colour;
        THEMESELBOX.FONTCOLOR[i] = THEMES[i].fontColour;
    }
    THEMESELBOX.MOVEITEM = -1;
}

void ThemeChooser::DRAWTHEMESELBOX()
{
    themePanel->show();
    themePanel->raise();
    // m_watching keeps the filter from being installed again on every hover redraw while the
    // pop-up stays open.
    if (!m_watching) {
        qApp->installEventFilter(this);
        m_watching = true;
    }
    QImage picture = NewSurface(SurfaceRatio(themeImage), qMax(1, themeImage->width()), qMax(1, themeImage->height()));
    {
        Canvas c(&picture);
        c.setFont(entryFont());
        for (qint32 i = 0; i < THEMESELBOX.COUNT; ++i) {
            const TRect &b = THEMESELBOX.BOX[i];
            if (i == THEMESELBOX.MOVEITEM) {
                c.fillRect(b, THEMESELBOX.COLOR[i]);
                c.setTextColour(THEMESELBOX.FONTCOLOR[i]);
            } else {
                c.fillRect(b, clWhite);
                c.setTextColour(clBlack);
            }
            c.textOut(b.LEFT + 2, b.TOP, THEMESELBOX.CAP[i]);
        }
    }
    themeImage->setPicture(picture);
}

qint32 ThemeChooser::entryAt(const TPoint &P) const
{
    for (qint32 i = 0; i < THEMESELBOX.COUNT; ++i)
        if (PTINRECT(THEMESELBOX.BOX[i], P))
            return i;
    return -1;
}

void ThemeChooser::themeImageMouseMove(const TPoint &P)
{
    const qint32 entry = entryAt(P);
    // Redrawing only when the hovered entry changes means moves within one entry do not repaint
    // the whole list.
    if (entry != THEMESELBOX.MOVEITEM) {
        THEMESELBOX.MOVEITEM = entry;
        DRAWTHEMESELBOX();
    }
}

void ThemeChooser::themeImageMouseLeave()
{
    close();
}

void ThemeChooser::themeImageMouseUp(Qt::MouseButton, const TPoint &P)
{
    const qint32 entry = entryAt(P);
    if (entry < 0)
        return;
    // The new theme index is set before DEFAULTRECIPE runs, and the page is redrawn after it. The
    // pop-up itself stays open for another choice.
    m_store.CURDEFAULTTHEME = entry;
    m_store.DEFAULTRECIPE();
    m_page.DRAWRECIPE();
}

bool ThemeChooser::isOpen() const
{
    return !themePanel->isHidden();
}

void ThemeChooser::close()
{
    // This is read before hiding, so the strip is redrawn only when the pop-up really closed, not
    // on repeated calls from leave, click and Escape.
    const bool wasOpen = isOpen();
    themePanel->hide();
    if (m_watching) {
        qApp->removeEventFilter(this);
        m_watching = false;
    }
    // The strip shows no hint while the chooser is open: the hint of the
    // button under the pointer comes back now.
    if (wasOpen)
        m_tabs.DRAWTAB();
}

bool ThemeChooser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        // Judged by where the button went down: an unhandled press inside
        // the pop-up travels on to the window behind it.
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        // A press in any widget outside the panel closes it. The event is not consumed, so that
        // press still reaches its target.
        if (!themePanel->rect().contains(themePanel->mapFromGlobal(at)))
            close();
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        // Escape is swallowed only while the filter is installed, which is exactly while the
        // pop-up is open.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
