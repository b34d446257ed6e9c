#pragma once
// The recipe list of the list view: listPanel holds the list picture listImage and
// the scroll bar listScrollBar. DESIGNMENU lays them out for the number of
// recipes; DRAWMENU2 paints the rows from TOPROW down to the picture's height
// (only those rows' thumbnails and first memo lines are read) from
// RECIPEMENU, the index's search result, and records their hit rectangles in
// the list's own view state (MenuView).
// The list picture takes the keyboard focus each time the list comes into
// view; while it has it, the row the keys act on is framed in the
// highlight colour.
#include "commands.h"

#include "common/geometry.h"

#include "common/colour.h"
#include "recipe/textquery.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QVector>

#include <optional>

class Canvas;
class Desktop;
class Dialogs;
class PictureBox;
class QLabel;
class QMimeData;
class QScrollBar;
class QTimer;
class QWidget;
class RecipeIndex;
class RecipePage;
class RecipeStore;
class TabBar;
struct AppColours;
struct AppFolders;
struct VeDividiMenu;

// A recipe dragged from a row of the list: its folder (its ID) and its title.
struct DraggedRecipe {
    QString dir;
    QString title;
};

// What the list shows of the search result: each drawn row's hit rectangle
// (by row), the first row shown, the last row drawn, the selected row (the
// highlighted one, drawn in the selection colour) and the row under the
// pointer; -1 for none.
struct MenuView {
    QVector<TRect> BOX;
    qint32 TOPROW = 0;
    qint32 BOTTOMROW = 0;
    qint32 SELINDEX = -1;
    qint32 MOVINDEX = -1;
};

class RecipeList : public QObject {
    Q_OBJECT
public:
    static constexpr qint32 ROWPITCH = 52;
    static constexpr qint32 ROWHEIGHT = 50;
    static constexpr qint32 SCROLLBARWIDTH = 18;
    // The MIME type a dragged row carries: "ID\nTITLE" in UTF-8.
    static const QString RECIPEMIMETYPE;
    static QMimeData *recipeMimeData(const DraggedRecipe &recipe);
    // The recipe a drag carries; none for anything else.
    static std::optional<DraggedRecipe> draggedRecipe(const QMimeData *data);

    // Builds listPanel with its scroll bar and picture inside `parent` (the
    // window's content), hidden. photoBoxTimer re-enables the photo box after a
    // recipe was opened from the list. Registers with the tab bar.
    RecipeList(TabBar &tabs, QWidget *parent, QTimer *photoBoxTimer, RecipePage &page, RecipeStore &store,
               RecipeIndex &index, AppColours &colours, const AppFolders &folders, Dialogs &dialogs, Desktop &desktop);
    ~RecipeList() override;

    QLabel *listPanel = nullptr; // its text is the empty-list message
    QScrollBar *listScrollBar = nullptr;
    PictureBox *listImage = nullptr;
    // The index's search result, which the list shows.
    VeDividiMenu &RECIPEMENU;

    const MenuView &view() const { return m_view; }
    // Selects ROW (-1: none), shown at the next DRAWMENU2.
    void selectRow(qint32 row) { m_view.SELINDEX = row; }
    // No row selected and none under the pointer.
    void clearRowMarks()
    {
        m_view.SELINDEX = -1;
        m_view.MOVINDEX = -1;
    }

    void DESIGNMENU();
    void DRAWMENU2();

    void listImageMouseMove(const TPoint &P);
    void listImageMouseLeave();
    void listImageMouseUp(Qt::MouseButton Button, const TPoint &P);
    // Where opening a row shows its questions and errors.
    Dialogs &dialogs() const { return m_dialogs; }
    // Always handled, so the wheel never scrolls the window under the list.
    bool listImageMouseWheel(int WheelDelta);
    void listScrolled();
    void searchEditKeyUp(int Key);
    // Reads the index again; when it lists something else, lays out and
    // draws the list keeping the scroll position and the hovered row.
    // Returns whether the list changed.
    bool refreshInPlace();
    // Reads the index again for the search text, lays out and draws the list.
    void refresh();
    // Opens the recipe of folder DIR (its ID) on the page, as a click on its
    // row does, with no row highlighted. False when the folder has gone: the
    // view is then the one shown before. The page's changes must have been
    // settled (TabBar::leavePage).
    bool openRecipe(const QString &dir);

    // A row's description line as it is drawn: the first line of its first
    // memo, or after a search of the text the recipe's first line that
    // holds a word of it, with the words' stretches drawn in bold.
    struct Description {
        QString text;
        QList<MatchSpan> bold;
    };
    Description description(qint32 row) const;

    // The fonts of a row's name and of its description line.
    static QFont nameFont();
    static QFont descriptionFont();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend struct NavigationProbe; // the tests' view of the hit test

    // The row whose hit rectangle holds P, among the rows of the last draw; -1 for none.
    qint32 rowAt(const TPoint &P) const;

    // Draws a row's name (isName) or description with the cell's top-left
    // at (x, y). Blending glyphs costs far more than the rest of a row, and
    // a hover redraw paints the same texts again, so each text is rendered
    // once per colour and kept; the files behind the texts are still read at
    // every draw.
    // BOLD: the stretches of the text drawn in bold (a description line
    // only), ordered and apart.
    void drawText(Canvas &c, int x, int y, const QString &text, bool isName, TColor colour,
                  const QList<MatchSpan> &bold = {});
    static constexpr qsizetype TEXTCACHELIMIT = 400;
    static constexpr int TEXTMARGIN = 4;

    void openRow(qint32 row);
    bool openFolder(const QString &dir);
    void backTo(View view);
    // A row pressed and dragged away from where it was pressed starts a
    // drag of the recipe; the release that ends it opens nothing.
    bool dragFilter(QEvent *event);
    qint32 m_pressedRow = -1;
    QPoint m_pressedAt;
    bool m_dragged = false;

    // The list came into view: the next draw that shows a row gives it the
    // keyboard focus, unless the user went to the search entry meanwhile.
    bool m_focusOnDraw = false;
    bool m_drawing = false;

    MenuView m_view;
    TabBar &m_tabs;
    QTimer *m_photoBoxTimer;
    RecipePage &m_page;
    RecipeStore &m_store;
    RecipeIndex &m_index;
    AppColours &m_colours;
    const AppFolders &m_folders;
    Dialogs &m_dialogs;
    Desktop &m_desktop;
    QHash<QString, QImage> m_texts;
};
