#pragma once
// The window's keys: the window takes the keys of the strip's command table
// (each key triggers the action its button triggers, with the questions and
// checks of the command), and the recipe list takes its own:
//   Ctrl+S save, Ctrl+N new recipe (then the cursor in the dish name),
//   Ctrl+O open a recipe file, Ctrl+E save the recipe to a file, Ctrl+P
//   print, Ctrl+Shift+P print preview, F1 help, Ctrl+F the search entry,
//   Ctrl+1 / Ctrl+2 / Ctrl+3 the list, the page and the meal plan, Ctrl+Tab
//   the next of them, Ctrl+M the page's recipe or the list's highlighted
//   row to the plan, Escape closes the theme chooser and the hint boxes.
#include <QList>
#include <QObject>

class QAction;
class QWidget;
class RecipeList;
class RecipeListKeys;
class TabBar;

class WindowShortcuts : public QObject {
    Q_OBJECT
public:
    WindowShortcuts(QWidget *window, TabBar &tabs, RecipeList &list);
    ~WindowShortcuts() override;

    // The actions whose keys the window takes, for the window's help and for tests.
    QList<QAction *> shortcuts() const { return m_actions; }

private:
    RecipeListKeys *m_listKeys = nullptr;
    QList<QAction *> m_actions;
};
