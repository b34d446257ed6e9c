#include "recipelist.h"

#include "tabbar.h"

#include "common/appstate.h"
#include "common/canvas.h"
#include "common/desktop.h"
#include "common/dialogs.h"
#include "common/errors.h"
#include "common/picture.h"
#include "common/picturebox.h"
#include "common/recipefiles.h"
#include "common/textfile.h"
#include "page/recipepage.h"
#include "store/recipeindex.h"
#include "store/recipestore.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

using namespace Colours;

RecipeList::RecipeList(TabBar &tabs, QWidget *parent, QTimer *Timer1, RecipePage &page, RecipeStore &store,
                       RecipeIndex &index, AppColours &colours, const AppFolders &folders, Dialogs &dialogs,
                       Desktop &desktop)
    : QObject(parent), RECIPEMENU(index.RECIPEMENU), m_tabs(tabs), m_timer1(Timer1), m_page(page),
      m_store(store), m_index(index), m_colours(colours), m_folders(folders), m_dialogs(dialogs),
      m_desktop(desktop)
{
    Panel0 = new QLabel(parent);
    Panel0->setObjectName(QStringLiteral("Panel0"));
    Panel0->setAlignment(Qt::AlignCenter);
    Panel0->setAutoFillBackground(true);
    QPalette white = Panel0->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    Panel0->setPalette(white);
    Panel0->setFont(ToQFont(FontSpec()));
    Panel0->hide();

    ScrollBar1 = new QScrollBar(Qt::Vertical, Panel0);
    ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
    ScrollBar1->setFocusPolicy(Qt::NoFocus);
    ScrollBar1->setSingleStep(1);
    ScrollBar1->setPageStep(1);
    ScrollBar1->resize(SCROLLBARWIDTH, 100);
    ScrollBar1->hide();
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ScrollBar1Change(); });

    Image2 = new PictureBox(Panel0);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->hide();
    Image2->onMouseMove = [this](QPoint p) { Image2MouseMove({p.x(), p.y()}); };
    Image2->onMouseLeave = [this] { Image2MouseLeave(); };
    Image2->onMouseUp = [this](Qt::MouseButton b, QPoint p) { Image2MouseUp(b, {p.x(), p.y()}); };
    Image2->onWheel = [this](int delta, QPoint) { return Image2MouseWheel(delta); };

    if (QLineEdit *edit = m_tabs.Edit4())
        edit->installEventFilter(this);
    m_tabs.attach(this);
    m_page.Panel0 = Panel0;
}

RecipeList::~RecipeList()
{
    m_tabs.attach(static_cast<RecipeList *>(nullptr));
    if (m_page.Panel0 == Panel0)
        m_page.Panel0 = nullptr;
}

QFont RecipeList::nameFont()
{
    FontSpec f;
    f.HEIGHT = -15;
    f.BOLD = true;
    return ToQFont(f);
}

QFont RecipeList::descriptionFont()
{
    FontSpec f;
    f.HEIGHT = -14;
    return ToQFont(f);
}

void RecipeList::DESIGNMENU()
{
    if (RECIPEMENU.COUNT > 0) {
        const qint32 H = Panel0->height();
        const qint32 W = Panel0->width();
        const qint32 sbw = ScrollBar1->width();
        ScrollBar1->setGeometry(W - sbw, 0, sbw, H);
        const qint32 N = H / ROWPITCH + 1;
        {
            // The layout always starts at the first row; the draw that follows
            // paints it, so the position reset needs no draw of its own.
            const QSignalBlocker quiet(ScrollBar1);
            if (H >= RECIPEMENU.COUNT * ROWPITCH) {
                ScrollBar1->hide();
            } else {
                ScrollBar1->setValue(0);
                ScrollBar1->setRange(0, RECIPEMENU.COUNT - N + 1);
                ScrollBar1->show();
            }
            RECIPEMENU.TOPROW = 0;
        }
        const qint32 width = ScrollBar1->isHidden() ? W - 10 : W - sbw - 10;
        Image2->setGeometry(5, 0, qMax(0, width), N * ROWPITCH);
    }
    Panel0->show();
    m_page.Panel1->hide();
}

void RecipeList::DRAWMENU2()
{
    if (RECIPEMENU.COUNT < 1) {
        Image2->hide();
        Panel0->setText(QStringLiteral("レシピが見つかりません"));
        return;
    }
    const qint32 width = Image2->width();
    const qint32 height = Image2->height();
    // 32-bit RGB without alpha: QPainter's fast path, and the picture is only
    // ever shown.
    QImage picture(qMax(1, width), qMax(1, height), QImage::Format_RGB32);
    picture.fill(Qt::white);
    if (RECIPEMENU.BOX.size() < RECIPEMENU.COUNT)
        RECIPEMENU.BOX.resize(RECIPEMENU.COUNT);
    if (m_texts.size() > TEXTCACHELIMIT)
        m_texts.clear();
    {
        Canvas c(&picture);
        qint32 T = 0;
        for (qint32 I = RECIPEMENU.TOPROW; I < RECIPEMENU.COUNT; ++I) {
            if (height < T)
                break;
            RECIPEMENU.BOX[I] = {0, T, width, T + ROWPITCH};
            RECIPEMENU.BOTTOMROW = I;
            // The row that starts on the bottom edge is laid out but not seen:
            // its files are not read.
            if (T < height) {
                TColor colour = m_colours.MENUCOLOR;
                if (I == RECIPEMENU.MOVINDEX)
                    colour = m_colours.MOVECOLOR;
                else if (I == RECIPEMENU.SELINDEX)
                    colour = m_colours.SELECTCOLOR;
                // The row box, 50 high with 6 x 6 rounded corners, drawn in
                // solid lines: the rounding takes two pixels off each end of
                // the first and the last line and one off the lines next to
                // them, as the rounded boxes of the strip look.
                c.fillRect({2, T, width - 2, T + 1}, colour);
                c.fillRect({1, T + 1, width - 1, T + 2}, colour);
                c.fillRect({0, T + 2, width, T + ROWHEIGHT - 2}, colour);
                c.fillRect({1, T + ROWHEIGHT - 2, width - 1, T + ROWHEIGHT - 1}, colour);
                c.fillRect({2, T + ROWHEIGHT - 1, width - 2, T + ROWHEIGHT}, colour);

                const QString folder = m_folders.DATA_FOLDER + RECIPEMENU.RECIPEDIR.value(I) + QLatin1Char('/');
                const QString thumbnail = folder + RecipeFiles::Thumbnail;
                if (QFileInfo::exists(thumbnail)) {
                    // A damaged thumbnail leaves the row without a picture
                    // rather than the whole list undrawable.
                    try {
                        c.draw(2, T + 1, DecodeBmp(ReadRegularFile(thumbnail, ReadLimit::Thumbnail)));
                    } catch (const KitchoraError &) {
                    }
                }
                drawText(c, 52, T + 1, RECIPEMENU.NAME.value(I), true, clBlack);
                const QString line = RecipeStore::OPENRECIPECAP(folder + RecipeFiles::memo(1));
                drawText(c, 52, T + 21, line, false, I == RECIPEMENU.MOVINDEX ? clBlack : clGray);
            }
            T += ROWPITCH;
        }
    }
    Image2->setPicture(picture);
    Image2->show();
    Panel0->setText(QString());
}

void RecipeList::drawText(Canvas &c, int x, int y, const QString &text, bool isName, TColor colour)
{
    if (text.isEmpty())
        return;
    const QString key = QString::number(isName) + QLatin1Char(':') + QString::number(colour) + QLatin1Char(':') + text;
    auto it = m_texts.find(key);
    if (it == m_texts.end()) {
        // Rendered once onto a transparent strip with a small margin for
        // glyphs that reach left of their origin.
        const QFont font = isName ? nameFont() : descriptionFont();
        const QFontMetrics metrics(font);
        QImage strip(metrics.horizontalAdvance(text) + 2 * TEXTMARGIN, metrics.height(),
                     QImage::Format_ARGB32_Premultiplied);
        strip.fill(Qt::transparent);
        {
            QPainter p(&strip);
            p.setFont(font);
            p.setPen(ResolveColour(colour));
            p.drawText(TEXTMARGIN, metrics.ascent(), text);
        }
        it = m_texts.insert(key, strip);
    }
    c.draw(x - TEXTMARGIN, y, *it);
}

qint32 RecipeList::rowAt(const TPoint &P) const
{
    for (qint32 I = RECIPEMENU.TOPROW; I <= RECIPEMENU.BOTTOMROW && I < RECIPEMENU.BOX.size(); ++I)
        if (PTINRECT(RECIPEMENU.BOX[I], P))
            return I;
    return -1;
}

void RecipeList::Image2MouseMove(const TPoint &P)
{
    const qint32 row = rowAt(P);
    if (row != RECIPEMENU.MOVINDEX) {
        RECIPEMENU.MOVINDEX = row;
        DRAWMENU2();
    }
}

void RecipeList::Image2MouseLeave()
{
    if (RECIPEMENU.MOVINDEX == -1)
        return;
    RECIPEMENU.MOVINDEX = -1;
    if (m_tabs.SELECTTAB == 0)
        DRAWMENU2();
}

void RecipeList::Image2MouseUp(Qt::MouseButton Button, const TPoint &P)
{
    if (RECIPEMENU.COUNT < 1)
        return;
    const qint32 row = rowAt(P);
    if (row < 0)
        return;
    if (Button == Qt::LeftButton) {
        openRow(row);
    } else if (Button == Qt::RightButton) {
        const auto colour = m_dialogs.chooseColour(m_colours.MENUCOLOR, {});
        if (colour) {
            m_colours.MENUCOLOR = *colour;
            DRAWMENU2();
        }
    }
}

void RecipeList::openRow(qint32 row)
{
    m_page.Image1->setEnabled(false);
    m_tabs.SELECTTAB = 1;
    m_tabs.DESIGNTAB();
    RECIPEMENU.SELINDEX = row;
    const QString dir = RECIPEMENU.RECIPEDIR.value(row);
    bool opened = false;
    try {
        opened = m_store.OPENRECIPE(m_folders.DATA_FOLDER + dir);
        if (opened) {
            m_page.CURRECIPEDIR = dir;
            m_page.DRAWRECIPE();
            m_page.DATACHANGED = 0;
        }
    } catch (...) {
        // The recipe could not be read (the store leaves the page as it
        // was): back to the list, the photo box enabled again, and the error
        // goes on to be shown.
        backToList();
        throw;
    }
    if (!opened) {
        // The folder has gone since the list was read: stay on the list and
        // show what is there now.
        backToList();
        m_index.RESETINDEXFILE(m_folders.INDEXFILENAME);
        refresh();
        return;
    }
    m_tabs.DRAWTAB();
    m_desktop.processEvents();
    if (m_timer1)
        m_timer1->start(1000);
}

void RecipeList::backToList()
{
    m_page.Image1->setEnabled(true);
    RECIPEMENU.SELINDEX = -1;
    m_tabs.SELECTTAB = 0;
    m_tabs.DESIGNTAB();
    m_tabs.DRAWTAB();
}

void RecipeList::refresh()
{
    m_index.OPENINDEX(RECIPEMENU.SARCHTEXT);
    DESIGNMENU();
    DRAWMENU2();
}

bool RecipeList::Image2MouseWheel(int WheelDelta)
{
    if (!ScrollBar1->isHidden()) {
        if (WheelDelta > 0)
            ScrollBar1->setValue(ScrollBar1->value() - 1);
        else if (WheelDelta < 0)
            ScrollBar1->setValue(ScrollBar1->value() + 1);
    }
    return true;
}

void RecipeList::ScrollBar1Change()
{
    RECIPEMENU.TOPROW = ScrollBar1->value();
    DRAWMENU2();
}

void RecipeList::Edit4KeyUp(int Key)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return;
    RECIPEMENU.SARCHTEXT = TrimBlanks(m_tabs.Edit4()->text(), TrailingFullWidthSpace::Drop);
    refresh();
}

bool RecipeList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tabs.Edit4() && event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat())
            Edit4KeyUp(key->key());
    }
    return QObject::eventFilter(watched, event);
}
