#pragma once
// The colour-theme chooser: a pop-up list of the ten theme names (themePanel with
// the picture themeImage) below the theme command of the page view's strip.
// Hovering shows an entry in its theme's colours; a click with any button
// makes that theme current and puts a fresh recipe in it on the page. It
// closes when the pointer leaves it, on a click elsewhere and on Escape.
#include "common/boxsets.h"
#include "common/font.h"
#include "common/geometry.h"

#include <QObject>
#include <QString>

class PictureBox;
class QFrame;
class QWidget;
class RecipePage;
class RecipeStore;
class TabBar;

class ThemeChooser : public QObject {
    Q_OBJECT
public:
    static constexpr qint32 ENTRYHEIGHT = 22;
    static constexpr qint32 THEMECOUNT = 10;

    // Builds themePanel and themeImage inside `parent` (the window's content), hidden.
    // Registers with the tab bar.
    ThemeChooser(TabBar &tabs, QWidget *parent, RecipePage &page, RecipeStore &store);
    ~ThemeChooser() override;

    QFrame *themePanel = nullptr;
    PictureBox *themeImage = nullptr;
    MyBoxSet THEMESELBOX;

    // The theme names in the order of the theme index.
    static QString themeName(qint32 index);
    static FontSpec entryFont();

    void DESIGNTHEMESELBOX();
    void DRAWTHEMESELBOX();

    void themeImageMouseMove(const TPoint &P);
    void themeImageMouseLeave();
    void themeImageMouseUp(Qt::MouseButton Button, const TPoint &P);
    // The wheel does nothing here, and does not reach the window either.
    bool themeImageMouseWheel() { return true; }

    bool isOpen() const;
    // Hides the pop-up.
    void close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qint32 entryAt(const TPoint &P) const;

    TabBar &m_tabs;
    RecipePage &m_page;
    RecipeStore &m_store;
    bool m_watching = false;
};
