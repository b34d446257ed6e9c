#include "recipelist.h"

#include "store/textsearch.h"

#include "tabbar.h"

#include "common/appstate.h"
#include "common/canvas.h"
#include "common/desktop.h"
#include "common/dialogs.h"
#include "common/errors.h"
#include "common/picture.h"
#include "common/recipefiles.h"
#include "common/textfile.h"
#include "common/useraction.h"
#include "page/recipepage.h"
#include "store/recipeindex.h"
#include "store/recipestore.h"
#include "widgets/picturebox.h"

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

using namespace Colours;

const QString RecipeList::RECIPEMIMETYPE = QStringLiteral("application/x-kitchora-recipe");

QMimeData *RecipeList::recipeMimeData(const DraggedRecipe &recipe)
{
    auto *data = new QMimeData;
    data->setData(RECIPEMIMETYPE, (recipe.dir + QLatin1Char('\n') + recipe.title).toUtf8());
    data->setText(recipe.title);
    return data;
}

std::optional<DraggedRecipe> RecipeList::draggedRecipe(const QMimeData *data)
{
    if (!data || !data->hasFormat(RECIPEMIMETYPE))
        return std::nullopt;
    const QString text = QString::fromUtf8(data->data(RECIPEMIMETYPE));
    const qsizetype cut = text.indexOf(QLatin1Char('\n'));
    const QString dir = cut < 0 ? text : text.left(cut);
    if (dir.isEmpty())
        return std::nullopt;
    return DraggedRecipe{dir, cut < 0 ? QString() : text.mid(cut + 1)};
}

RecipeList::RecipeList(TabBar &tabs, QWidget *parent, QTimer *photoBoxTimer, RecipePage &page, RecipeStore &store,
                       RecipeIndex &index, AppColours &colours, const AppFolders &folders, Dialogs &dialogs,
                       Desktop &desktop)
    : QObject(parent), RECIPEMENU(index.RECIPEMENU), m_tabs(tabs), m_photoBoxTimer(photoBoxTimer), m_page(page),
      m_store(store), m_index(index), m_colours(colours), m_folders(folders), m_dialogs(dialogs), m_desktop(desktop)
{
    listPanel = new QLabel(parent);
    listPanel->setObjectName(QStringLiteral("listPanel"));
    listPanel->setAlignment(Qt::AlignCenter);
    listPanel->setAutoFillBackground(true);
    QPalette white = listPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    listPanel->setPalette(white);
    listPanel->setFont(ToQFont(FontSpec()));
    listPanel->hide();

    listScrollBar = new QScrollBar(Qt::Vertical, listPanel);
    listScrollBar->setObjectName(QStringLiteral("listScrollBar"));
    listScrollBar->setFocusPolicy(Qt::NoFocus);
    listScrollBar->setSingleStep(1);
    listScrollBar->setPageStep(1);
    listScrollBar->resize(SCROLLBARWIDTH, 100);
    listScrollBar->hide();
    connect(listScrollBar, &QScrollBar::valueChanged, this,
            [this] { RunUserAction(m_dialogs, [this] { listScrolled(); }); });

    listImage = new PictureBox(listPanel);
    listImage->setObjectName(QStringLiteral("listImage"));
    listImage->hide();
    connect(listImage, &PictureBox::mouseMoved, this, [this](QPoint p) { listImageMouseMove({p.x(), p.y()}); });
    connect(listImage, &PictureBox::mouseLeft, this, [this] { listImageMouseLeave(); });
    // A click on a row (or Enter on it) and the wheel are where a user's
    // action starts: an error ends it in an error box.
    connect(listImage, &PictureBox::mouseReleased, this, [this](Qt::MouseButton b, QPoint p) {
        if (std::exchange(m_dragged, false))
            return; // the end of a drag, not a click
        RunUserAction(m_dialogs, [&] { listImageMouseUp(b, {p.x(), p.y()}); });
    });
    connect(listImage, &PictureBox::wheelTurned, this,
            [this](int delta) { RunUserAction(m_dialogs, [&] { listImageMouseWheel(delta); }); });

    // The focus mark follows the keyboard focus.
    listImage->installEventFilter(this);
    if (QLineEdit *edit = m_tabs.searchEdit())
        edit->installEventFilter(this);
    m_tabs.attach(this);
    // The list gives way to the page whenever the page is drawn.
    // Its focus goes with it, rather than on to the next entry of the page,
    // which would take it with all its text selected and scrolled to the end.
    connect(&m_page, &RecipePage::pageShown, this, [this] {
        m_focusOnDraw = false;
        listImage->clearFocus();
        listPanel->hide();
    });
}

RecipeList::~RecipeList()
{
    m_tabs.attach(static_cast<RecipeList *>(nullptr));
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
    const bool appearing = listPanel->isHidden();
    if (RECIPEMENU.COUNT > 0) {
        const qint32 H = listPanel->height();
        const qint32 W = listPanel->width();
        const qint32 sbw = listScrollBar->width();
        listScrollBar->setGeometry(W - sbw, 0, sbw, H);
        const qint32 N = H / ROWPITCH + 1;
        {
            // The layout always starts at the first row; the draw that follows
            // paints it, so the position reset needs no draw of its own.
            const QSignalBlocker quiet(listScrollBar);
            if (H >= RECIPEMENU.COUNT * ROWPITCH) {
                listScrollBar->hide();
            } else {
                listScrollBar->setValue(0);
                listScrollBar->setRange(0, RECIPEMENU.COUNT - N + 1);
                listScrollBar->show();
            }
            m_view.TOPROW = 0;
        }
        // Rows of another result: no row is hit before the draw.
        m_view.BOX.fill(TRect(), RECIPEMENU.COUNT);
        const qint32 width = listScrollBar->isHidden() ? W - 10 : W - sbw - 10;
        listImage->setGeometry(5, 0, qMax(0, width), N * ROWPITCH);
    }
    listPanel->show();
    m_page.pagePanel()->hide();
    // The list takes the keys when it comes into view (not when a search
    // lays it out again under the search entry), as soon as it has a row;
    // asked after the page has handed its focus on as it hid.
    if (appearing)
        m_focusOnDraw = true;
}

void RecipeList::DRAWMENU2()
{
    // At the start the list may hold only its first rows (see
    // RecipeIndex::openFirstRows): rows further down need the whole list.
    const qint32 lastShown = m_view.TOPROW + listImage->height() / ROWPITCH;
    if (RECIPEMENU.COUNT > RECIPEMENU.NAME.size() && lastShown >= RECIPEMENU.NAME.size()) {
        const qint32 count = RECIPEMENU.COUNT;
        m_index.OPENINDEX(RECIPEMENU.SEARCHTEXT);
        if (RECIPEMENU.COUNT != count)
            DESIGNMENU(); // the index changed meanwhile: laid out anew
    }
    if (RECIPEMENU.COUNT < 1) {
        listImage->hide();
        listPanel->setText(QStringLiteral("レシピが見つかりません"));
        return;
    }
    const QScopedValueRollback drawing(m_drawing, true);
    if (m_focusOnDraw) {
        // Shown before the picture is set: a hidden widget takes no focus.
        // The picture below is drawn with the focus already here.
        m_focusOnDraw = false;
        listImage->show();
        listImage->setFocus(Qt::OtherFocusReason);
    }
    // The row the keys act on carries the focus mark: the highlighted row,
    // or the first shown one when none is.
    qint32 focusRow = -1;
    if (listImage->hasFocus()) {
        const bool none = m_view.SELINDEX < 0 || m_view.SELINDEX >= RECIPEMENU.COUNT;
        focusRow = none ? m_view.TOPROW : m_view.SELINDEX;
    }
    const QColor markColour = listImage->palette().color(QPalette::Highlight);
    const TColor mark = RGB(markColour.red(), markColour.green(), markColour.blue());
    const qint32 width = listImage->width();
    const qint32 height = listImage->height();
    // 32-bit RGB without alpha: QPainter's fast path, and the picture is only
    // ever shown.
    const qreal ratio = SurfaceRatio(listImage);
    QImage picture(SurfaceSize(ratio, qMax(1, width), qMax(1, height)), QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    if (m_view.BOX.size() < RECIPEMENU.COUNT)
        m_view.BOX.resize(RECIPEMENU.COUNT);
    if (m_texts.size() > TEXTCACHELIMIT)
        m_texts.clear();
    {
        Canvas c(&picture);
        qint32 T = 0;
        for (qint32 I = m_view.TOPROW; I < RECIPEMENU.COUNT; ++I) {
            if (height < T)
                break;
            m_view.BOX[I] = {0, T, width, T + ROWPITCH};
            m_view.BOTTOMROW = I;
            // The row that starts on the bottom edge is laid out but not seen:
            // its files are not read.
            if (T < height) {
                TColor colour = m_colours.MENUCOLOR;
                if (I == m_view.MOVINDEX)
                    colour = m_colours.MOVECOLOR;
                else if (I == m_view.SELINDEX)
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
                const Description line = description(I);
                drawText(c, 52, T + 21, line.text, false, I == m_view.MOVINDEX ? clBlack : clGray, line.bold);
                if (I == focusRow) {
                    // Two pixels round the row's box, inside it.
                    c.fillRect({2, T, width - 2, T + 2}, mark);
                    c.fillRect({2, T + ROWHEIGHT - 2, width - 2, T + ROWHEIGHT}, mark);
                    c.fillRect({0, T + 2, 2, T + ROWHEIGHT - 2}, mark);
                    c.fillRect({width - 2, T + 2, width, T + ROWHEIGHT - 2}, mark);
                }
            }
            T += ROWPITCH;
        }
    }
    listImage->setPicture(picture);
    listImage->show();
    listPanel->setText(QString());
}

void RecipeList::drawText(Canvas &c, int x, int y, const QString &text, bool isName, TColor colour,
                          const QList<MatchSpan> &bold)
{
    if (text.isEmpty())
        return;
    const qreal ratio = c.painter().device()->devicePixelRatioF();
    QString key = QString::number(isName) + QLatin1Char(':') + QString::number(colour) + QLatin1Char(':') +
                  QString::number(ratio) + QLatin1Char(':');
    for (const MatchSpan &s : bold)
        key += QString::number(s.start) + QLatin1Char('+') + QString::number(s.length) + QLatin1Char(',');
    key += QLatin1Char(':') + text;
    auto it = m_texts.find(key);
    if (it == m_texts.end()) {
        // Rendered once onto a transparent strip with a small margin for
        // glyphs that reach left of their origin; the plain and the bold
        // stretches one after another.
        const QFont font = isName ? nameFont() : descriptionFont();
        QFont boldFont = font;
        boldFont.setBold(true);
        struct Piece {
            QString text;
            bool bold;
        };
        QList<Piece> pieces;
        qsizetype at = 0;
        for (const MatchSpan &s : bold) {
            if (s.start > at)
                pieces.append({text.mid(at, s.start - at), false});
            pieces.append({text.mid(s.start, s.length), true});
            at = s.start + s.length;
        }
        if (at < text.size())
            pieces.append({text.mid(at), false});
        const QFontMetrics metrics(font);
        const QFontMetrics boldMetrics(boldFont);
        int width = 0;
        for (const Piece &p : std::as_const(pieces))
            width += (p.bold ? boldMetrics : metrics).horizontalAdvance(p.text);
        const QSize logical(width + 2 * TEXTMARGIN, std::max(metrics.height(), boldMetrics.height()));
        QImage strip(SurfaceSize(ratio, logical.width(), logical.height()), QImage::Format_ARGB32_Premultiplied);
        strip.setDevicePixelRatio(ratio);
        strip.fill(Qt::transparent);
        {
            QPainter p(&strip);
            p.setPen(ResolveColour(colour));
            int left = TEXTMARGIN;
            for (const Piece &piece : std::as_const(pieces)) {
                p.setFont(piece.bold ? boldFont : font);
                p.drawText(left, metrics.ascent(), piece.text);
                left += (piece.bold ? boldMetrics : metrics).horizontalAdvance(piece.text);
            }
        }
        it = m_texts.insert(key, strip);
    }
    c.draw(x - TEXTMARGIN, y, *it);
}

RecipeList::Description RecipeList::description(qint32 row) const
{
    const QString folder = m_folders.DATA_FOLDER + RECIPEMENU.RECIPEDIR.value(row) + QLatin1Char('/');
    if (RECIPEMENU.SEARCHTYPE == SearchType::Text) {
        const TextQuery query(RECIPEMENU.SEARCHTEXT);
        if (!query.isEmpty()) {
            const QStringList lines =
                StoredSearchLines(folder, RECIPEMENU.NAME.value(row), RECIPEMENU.KEYWORD.value(row));
            const LineMatch match = query.firstMatchingLine(lines);
            if (match.line >= 0)
                return {lines.at(match.line), match.spans};
        }
    }
    return {RecipeStore::OPENRECIPECAP(folder + RecipeFiles::memo(1)), {}};
}

qint32 RecipeList::rowAt(const TPoint &P) const
{
    for (qint32 I = m_view.TOPROW; I <= m_view.BOTTOMROW && I < m_view.BOX.size(); ++I)
        if (PTINRECT(m_view.BOX[I], P))
            return I;
    return -1;
}

void RecipeList::listImageMouseMove(const TPoint &P)
{
    const qint32 row = rowAt(P);
    if (row != m_view.MOVINDEX) {
        m_view.MOVINDEX = row;
        DRAWMENU2();
    }
}

void RecipeList::listImageMouseLeave()
{
    if (m_view.MOVINDEX == -1)
        return;
    m_view.MOVINDEX = -1;
    if (m_tabs.view() == View::List)
        DRAWMENU2();
}

void RecipeList::listImageMouseUp(Qt::MouseButton Button, const TPoint &P)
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
    m_view.SELINDEX = row;
    if (!openFolder(RECIPEMENU.RECIPEDIR.value(row))) {
        // The folder has gone since the list was read: stay on the list and
        // show what is there now.
        m_index.RESETINDEXFILE(m_folders.INDEXFILENAME);
        refresh();
    }
}

bool RecipeList::openRecipe(const QString &dir)
{
    m_view.SELINDEX = -1;
    return openFolder(dir);
}

bool RecipeList::openFolder(const QString &dir)
{
    const View from = m_tabs.view();
    m_page.photoImage()->setEnabled(false);
    m_tabs.setView(View::Page);
    m_tabs.DESIGNTAB();
    bool opened = false;
    try {
        opened = m_store.OPENRECIPE(m_folders.DATA_FOLDER + dir);
        if (opened) {
            m_page.setRecipeId(dir);
            m_page.DRAWRECIPE();
            m_page.setChanged(false);
        }
    } catch (...) {
        // The recipe could not be read (the store leaves the page as it
        // was): back to the view it was opened from, the photo box enabled
        // again, and the error goes on to be shown.
        backTo(from);
        throw;
    }
    if (!opened) {
        backTo(from);
        return false;
    }
    m_tabs.DRAWTAB();
    m_desktop.processEvents();
    if (m_photoBoxTimer)
        m_photoBoxTimer->start(1000);
    return true;
}

void RecipeList::backTo(View view)
{
    m_page.photoImage()->setEnabled(true);
    m_view.SELINDEX = -1;
    m_tabs.setView(view);
    m_tabs.DESIGNTAB();
    m_tabs.DRAWTAB();
}

void RecipeList::refresh()
{
    m_index.OPENINDEX(RECIPEMENU.SEARCHTEXT);
    DESIGNMENU();
    DRAWMENU2();
}

bool RecipeList::refreshInPlace()
{
    // The rows held (only the first ones at the start, before the whole
    // index was read; none beyond them were drawn).
    const qint32 count = RECIPEMENU.COUNT;
    const QStringList names = RECIPEMENU.NAME.mid(0, count);
    const QStringList dirs = RECIPEMENU.RECIPEDIR.mid(0, count);
    const QStringList keywords = RECIPEMENU.KEYWORD.mid(0, count);
    const qsizetype held = names.size();
    const qint32 top = m_view.TOPROW;
    const qint32 hover = m_view.MOVINDEX;
    m_index.OPENINDEX(RECIPEMENU.SEARCHTEXT);
    if (RECIPEMENU.COUNT == count && RECIPEMENU.NAME.mid(0, held) == names &&
        RECIPEMENU.RECIPEDIR.mid(0, held) == dirs && RECIPEMENU.KEYWORD.mid(0, held) == keywords) {
        // The list on the screen is still right: so is what was drawn.
        return false;
    }
    DESIGNMENU();
    if (!listScrollBar->isHidden()) {
        const QSignalBlocker quiet(listScrollBar);
        listScrollBar->setValue(qBound(listScrollBar->minimum(), top, listScrollBar->maximum()));
        m_view.TOPROW = listScrollBar->value();
    }
    m_view.MOVINDEX = hover < RECIPEMENU.COUNT ? hover : -1;
    DRAWMENU2();
    return true;
}

bool RecipeList::listImageMouseWheel(int WheelDelta)
{
    if (!listScrollBar->isHidden()) {
        if (WheelDelta > 0)
            listScrollBar->setValue(listScrollBar->value() - 1);
        else if (WheelDelta < 0)
            listScrollBar->setValue(listScrollBar->value() + 1);
    }
    return true;
}

void RecipeList::listScrolled()
{
    m_view.TOPROW = listScrollBar->value();
    DRAWMENU2();
}

void RecipeList::searchEditKeyUp(int Key)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return;
    m_tabs.search();
}

bool RecipeList::dragFilter(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *e = static_cast<QMouseEvent *>(event);
        m_dragged = false;
        m_pressedAt = e->position().toPoint();
        m_pressedRow = e->button() == Qt::LeftButton ? rowAt({m_pressedAt.x(), m_pressedAt.y()}) : -1;
        return false;
    }
    case QEvent::MouseMove: {
        const auto *e = static_cast<QMouseEvent *>(event);
        if (m_pressedRow < 0 || !(e->buttons() & Qt::LeftButton) ||
            (e->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
            return false;
        const qint32 row = std::exchange(m_pressedRow, -1);
        if (row >= RECIPEMENU.COUNT)
            return false;
        m_dragged = true;
        auto *drag = new QDrag(listImage);
        drag->setMimeData(recipeMimeData({RECIPEMENU.RECIPEDIR.value(row), RECIPEMENU.NAME.value(row)}));
        drag->exec(Qt::CopyAction);
        return true;
    }
    default:
        return false;
    }
}

bool RecipeList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == listImage && dragFilter(event))
        return true;
    if (watched == listImage && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // A draw in progress reads the focus itself.
        if (!m_drawing && listImage->isVisible() && RECIPEMENU.COUNT > 0)
            DRAWMENU2();
        return false;
    }
    if (watched == m_tabs.searchEdit() && m_focusOnDraw) {
        // The user went to the search entry before the list had a row to
        // show: the keys stay there.
        if (event->type() == QEvent::KeyPress)
            m_focusOnDraw = false;
        else if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                reason == Qt::ShortcutFocusReason)
                m_focusOnDraw = false;
        }
    }
    if (watched == m_tabs.searchEdit() && event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->isAutoRepeat())
            searchEditKeyUp(key->key());
    }
    return QObject::eventFilter(watched, event);
}
