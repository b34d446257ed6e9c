#include "themechooser.h"

#include "tabbar.h"

#include "common/canvas.h"
#include "common/picture.h"
#include "common/picturebox.h"
#include "page/recipepage.h"
#include "store/recipestore.h"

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
    Panel2 = new QFrame(parent);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel2->setLineWidth(1);
    Panel2->setAutoFillBackground(true);
    QPalette white = Panel2->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    Panel2->setPalette(white);
    Panel2->hide();

    Image3 = new PictureBox(Panel2);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->onMouseMove = [this](QPoint p) { Image3MouseMove({p.x(), p.y()}); };
    Image3->onMouseLeave = [this] { Image3MouseLeave(); };
    Image3->onMouseUp = [this](Qt::MouseButton b, QPoint p) { Image3MouseUp(b, {p.x(), p.y()}); };
    Image3->onWheel = [this](int, QPoint) { return Image3MouseWheel(); };

    m_tabs.attach(this);
}

ThemeChooser::~ThemeChooser()
{
    if (m_watching)
        qApp->removeEventFilter(this);
    m_tabs.attach(static_cast<ThemeChooser *>(nullptr));
}

QString ThemeChooser::themeName(qint32 index)
{
    if (index < 0 || index >= THEMECOUNT)
        return QString();
    return QString::fromUtf16(THEMES[index].name);
}

FontSpec ThemeChooser::image3Font()
{
    return FontSpec(); // "メイリオ", -15
}

void ThemeChooser::DESIGNTHEMASELBOX()
{
    QImage probe = NewPicture(1, 1);
    qint32 width = 0;
    {
        Canvas c(&probe);
        c.setFont(image3Font());
        // The longest caption without its closing bracket.
        width = c.textWidth(QStringLiteral("グリーン系（背景白")) + 20;
    }
    const TRect &anchor = m_tabs.SWBOX.BOX.value(8);
    const PictureBox *image5 = m_tabs.Image5();
    THEMASELBOX.COUNT = THEMECOUNT;
    Panel2->setGeometry(image5->x() + anchor.RIGHT - width, image5->y() + anchor.BOTTOM, width,
                        THEMASELBOX.COUNT * ENTRYHEIGHT);
    Image3->setGeometry(Panel2->contentsRect());

    THEMASELBOX.BOX = QVector<TRect>(THEMECOUNT);
    THEMASELBOX.CAP = QStringList(THEMECOUNT, QString());
    THEMASELBOX.COLOR = QVector<TColor>(THEMECOUNT);
    THEMASELBOX.FONTCOLOR = QVector<TColor>(THEMECOUNT);
    for (qint32 i = 0; i < THEMECOUNT; ++i) {
        const qint32 T = ENTRYHEIGHT * i;
        THEMASELBOX.CAP[i] = themeName(i);
        THEMASELBOX.BOX[i] = {0, T, Image3->width(), T + ENTRYHEIGHT};
        THEMASELBOX.COLOR[i] = THEMES[i].colour;
        THEMASELBOX.FONTCOLOR[i] = THEMES[i].fontColour;
    }
    THEMASELBOX.MOVEITEM = -1;
}

void ThemeChooser::DRAWTHEMASELBOX()
{
    Panel2->show();
    Panel2->raise();
    if (!m_watching) {
        qApp->installEventFilter(this);
        m_watching = true;
    }
    QImage picture = NewPicture(qMax(1, Image3->width()), qMax(1, Image3->height()));
    {
        Canvas c(&picture);
        c.setFont(image3Font());
        for (qint32 i = 0; i < THEMASELBOX.COUNT; ++i) {
            const TRect &b = THEMASELBOX.BOX[i];
            if (i == THEMASELBOX.MOVEITEM) {
                c.fillRect(b, THEMASELBOX.COLOR[i]);
                c.setTextColour(THEMASELBOX.FONTCOLOR[i]);
            } else {
                c.fillRect(b, clWhite);
                c.setTextColour(clBlack);
            }
            c.textOut(b.LEFT + 2, b.TOP, THEMASELBOX.CAP[i]);
        }
    }
    Image3->setPicture(picture);
}

qint32 ThemeChooser::entryAt(const TPoint &P) const
{
    for (qint32 i = 0; i < THEMASELBOX.COUNT; ++i)
        if (PTINRECT(THEMASELBOX.BOX[i], P))
            return i;
    return -1;
}

void ThemeChooser::Image3MouseMove(const TPoint &P)
{
    const qint32 entry = entryAt(P);
    if (entry != THEMASELBOX.MOVEITEM) {
        THEMASELBOX.MOVEITEM = entry;
        DRAWTHEMASELBOX();
    }
}

void ThemeChooser::Image3MouseLeave()
{
    close();
}

void ThemeChooser::Image3MouseUp(Qt::MouseButton, const TPoint &P)
{
    const qint32 entry = entryAt(P);
    if (entry < 0)
        return;
    m_store.CURDEFAULTTHEMA = entry;
    m_store.DEFAULTRECIPE();
    m_page.DRAWRECIPE();
}

bool ThemeChooser::isOpen() const
{
    return !Panel2->isHidden();
}

void ThemeChooser::close()
{
    const bool wasOpen = isOpen();
    Panel2->hide();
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
        if (!Panel2->rect().contains(Panel2->mapFromGlobal(at)))
            close();
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
