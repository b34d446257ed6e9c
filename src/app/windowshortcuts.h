#pragma once
// The window's keys. Each command key runs what its button on the strip
// runs, through the strip's own click handler, so the questions and checks
// of the command come with it:
//   Ctrl+S save, Ctrl+N new recipe (then the cursor in the dish name),
//   Ctrl+O open a recipe file, Ctrl+E save the recipe to a file, Ctrl+P
//   print, Ctrl+Shift+P print preview, F1 help, Ctrl+F the search entry,
//   Ctrl+1 / Ctrl+2 the list and the page view, Ctrl+Tab the other view,
//   Escape closes the theme chooser and the hint boxes.
#include "navigation/tabbar.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <functional>

class QShortcut;
class QWidget;
class RecipeList;
class RecipeListKeys;
class RecipePage;
class TabBar;
class ThemeChooser;
struct TRect;

class WindowShortcuts : public QObject {
    Q_OBJECT
public:
    WindowShortcuts(QWidget *window, TabBar &tabs, RecipeList &list, ThemeChooser &chooser, RecipePage &page);
    ~WindowShortcuts() override;

    // The print preview the print command's Shift variant shows; unset: none.
    std::function<void()> printPreview;

    // The key bindings, for the window's help and for tests.
    QList<QShortcut *> shortcuts() const { return m_shortcuts; }

    // The command behind each key.
    void pageCommand(PageCommand command, bool fromListView);
    void newRecipe();
    void findRecipe();
    void showView(View view);
    void help();
    void escape();

private:
    void bind(const QKeySequence &key, std::function<void()> action);
    void click(const TRect &box);

    QWidget *m_window;
    TabBar &m_tabs;
    RecipeList &m_list;
    ThemeChooser &m_chooser;
    RecipePage &m_page;
    RecipeListKeys *m_listKeys = nullptr;
    QList<QShortcut *> m_shortcuts;
};
