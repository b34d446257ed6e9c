/*
 * Lets the recipe list be driven from the keyboard by filtering key presses on the list picture
 * and on the optional search entry. Arrow, page, Home and End keys move the list's selected row
 * through highlight(), which clamps the row, selects it and scrolls it into view. Enter replays a
 * left click at the centre of the selected row's box. A plain Down in the search entry moves the
 * focus into the list.
 */
#include "listkeys.h"

#include "common/useraction.h"

#include "recipelist.h"

#include "store/recipeindex.h"
#include "widgets/picturebox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

// Parented to the list picture, so the filter is deleted with the widget it watches.
RecipeListKeys::RecipeListKeys(RecipeList &list, QLineEdit *searchEdit)
    : QObject(list.listImage), m_list(list), m_searchEdit(searchEdit)
{
    m_list.listImage->setFocusPolicy(Qt::StrongFocus);
    m_list.listImage->installEventFilter(this);
    if (m_searchEdit)
        m_searchEdit->installEventFilter(this);
}

qint32 RecipeListKeys::wholeRows() const
{
    // A row is whole when its 50-pixel box lies inside the panel.
    const qint32 height = m_list.listPanel->height();
    // A panel exactly ROWHEIGHT high gives 0 / ROWPITCH + 1 = 1. A panel slightly shorter also
    // gives 1, because the quotient truncates toward zero. qMax covers panels short enough to make
    // the quotient negative.
    return qMax<qint32>(1, (height - RecipeList::ROWHEIGHT) / RecipeList::ROWPITCH + 1);
}

void RecipeListKeys::scrollIntoView(qint32 row)
{
    QScrollBar *bar = m_list.listScrollBar;
    // A hidden bar means every row fits, so there is nowhere to scroll.
    if (bar->isHidden())
        return;
    const qint32 top = m_list.view().TOPROW;
    // With top 10 and 5 whole rows, row 8 sets the top to 8, and row 15 sets it to 15 - 5 + 1 =
    // 11, making row 15 the last whole row shown.
    if (row < top)
        bar->setValue(row);
    else if (row >= top + wholeRows())
        bar->setValue(row - wholeRows() + 1);
}

void RecipeListKeys::highlight(qint32 row)
{
    // The row is clamped to the list: Page Up from row 2 with 5 whole rows lands on 0, not -3.
    row = qBound<qint32>(0, row, m_list.RECIPEMENU.COUNT - 1);
    m_list.selectRow(row);
    const qint32 top = m_list.view().TOPROW;
    scrollIntoView(row);
    // A scroll draws the list; otherwise the new highlight needs a draw.
    if (m_list.view().TOPROW == top)
        m_list.DRAWMENU2();
}

bool RecipeListKeys::keyPress(int key)
{
    const VeDividiMenu &menu = m_list.RECIPEMENU;
    const MenuView &view = m_list.view();
    if (menu.COUNT < 1)
        return false;
    const qint32 sel = view.SELINDEX;
    // When no row is highlighted, any moving key first highlights the top shown row instead of
    // stepping from it.
    const bool none = sel < 0 || sel >= menu.COUNT;
    switch (key) {
    case Qt::Key_Down:
        highlight(none ? view.TOPROW : sel + 1);
        return true;
    case Qt::Key_Up:
        highlight(none ? view.TOPROW : sel - 1);
        return true;
    case Qt::Key_PageDown:
        highlight(none ? view.TOPROW : sel + wholeRows());
        return true;
    case Qt::Key_PageUp:
        highlight(none ? view.TOPROW : sel - wholeRows());
        return true;
    case Qt::Key_Home:
        highlight(0);
        return true;
    case Qt::Key_End:
        highlight(menu.COUNT - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        if (none)
            return true;
        // Opened as a click on the row opens it, with the row in view.
        scrollIntoView(sel);
        // The click is sent only if the row lies within the laid-out rows and has a box; otherwise
        // the key is used and does nothing.
        if (sel < view.TOPROW || sel > view.BOTTOMROW || sel >= view.BOX.size())
            return true;
        const TRect &box = view.BOX[sel];
        RunUserAction(m_list.dialogs(), [&] {
            // The centre of the row's box is passed as if the left button had been released there,
            // so the row is found and opened exactly as a mouse click would be.
            m_list.listImageMouseUp(Qt::LeftButton, {box.LEFT + box.width() / 2, box.TOP + box.height() / 2});
        });
        return true;
    }
    default:
        return false;
    }
}

bool RecipeListKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (m_searchEdit && watched == m_searchEdit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const VeDividiMenu &menu = m_list.RECIPEMENU;
        const MenuView &view = m_list.view();
        // KeypadModifier is masked off so the keypad's Down counts too; Shift+Down and other
        // modified presses stay with the entry. Returning true keeps the entry from also handling
        // the key.
        if (key->key() == Qt::Key_Down && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            menu.COUNT > 0 && m_list.listImage->isVisible()) {
            // Focus first, so that the highlight is drawn with the mark.
            m_list.listImage->setFocus(Qt::TabFocusReason);
            if (view.SELINDEX < 0 || view.SELINDEX >= menu.COUNT)
                highlight(view.TOPROW);
            else
                scrollIntoView(view.SELINDEX);
            key->accept();
            return true;
        }
    }
    if (watched == m_list.listImage && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Unused keys and modified keys return false and go on to the picture as usual.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && keyPress(key->key())) {
            key->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
