#pragma once
// The recipe list of the list view: listPanel holds the list picture listImage and
// the scroll bar listScrollBar. DESIGNMENU lays them out for the number of
// recipes; DRAWMENU2 paints the rows from TOPROW down to the picture's height
// (only those rows' thumbnails and first memo lines are read) and records
// their hit rectangles in RECIPEMENU, the model the index search fills.
// The list picture takes the keyboard focus each time the list comes into
// view; while it has it, the row the keys act on is framed in the
// highlight colour.
#include "common/geometry.h"

#include "common/colour.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

class Canvas;
class Desktop;
class Dialogs;
class PictureBox;
class QLabel;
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

class RecipeList : public QObject {
    Q_OBJECT
public:
    static constexpr qint32 ROWPITCH = 52;
    static constexpr qint32 ROWHEIGHT = 50;
    static constexpr qint32 SCROLLBARWIDTH = 18;

    // Builds listPanel with its scroll bar and picture inside `parent` (the
    // window's content), hidden. photoBoxTimer re-enables the photo box after a
    // recipe was opened from the list. Registers with the tab bar.
    RecipeList(TabBar &tabs, QWidget *parent, QTimer *photoBoxTimer, RecipePage &page, RecipeStore &store,
               RecipeIndex &index, AppColours &colours, const AppFolders &folders, Dialogs &dialogs, Desktop &desktop);
    ~RecipeList() override;

    QLabel *listPanel = nullptr; // its text is the empty-list message
    QScrollBar *listScrollBar = nullptr;
    PictureBox *listImage = nullptr;
    VeDividiMenu &RECIPEMENU;

    void DESIGNMENU();
    void DRAWMENU2();

    void listImageMouseMove(const TPoint &P);
    void listImageMouseLeave();
    void listImageMouseUp(Qt::MouseButton Button, const TPoint &P);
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
    void drawText(Canvas &c, int x, int y, const QString &text, bool isName, TColor colour);
    static constexpr qsizetype TEXTCACHELIMIT = 400;
    static constexpr int TEXTMARGIN = 4;

    void openRow(qint32 row);
    void backToList();

    // The list came into view: the next draw that shows a row gives it the
    // keyboard focus, unless the user went to the search entry meanwhile.
    bool m_focusOnDraw = false;
    bool m_drawing = false;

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
