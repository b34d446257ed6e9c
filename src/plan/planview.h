#pragma once
// The meal plan of the window's third tab: a week at a time, Monday first,
// today marked; each day has the meals 朝, 昼, 夕 and その他, and each meal
// the dishes planned for it, each with how many times it is made (×0.5 to
// ×20, changed on the dish itself).
//
// A recipe comes in dragged from a row of the list (over the plan's tab,
// which opens the plan) onto a meal, or through
// TabBar::planRequested (the page's recipe, the list's highlighted row) with
// a small dialog for the day and the meal. A dish is moved by dragging it to
// another meal, removed with Delete (or its × button) and opened on the page
// by a click. Every change reads the week's file afresh, changes it and
// writes it at once: the shopping list writes its checked items into the
// same file, so a copy held here is never written back.
#include "navigation/tabbar.h"
#include "store/mealplan.h"

#include <QDate>
#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class Desktop;
class Dialogs;
class QDoubleSpinBox;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QFocusEvent;
class QKeyEvent;
class QLabel;
class QMimeData;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;
class QToolButton;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class RecipeList;
class ShoppingListView;
struct AppFolders;
class MealCell;
class PlannedDishItem;

class PlanView : public QWidget {
    Q_OBJECT
public:
    // The MIME type of a planned dish dragged to another meal: the week's
    // Monday and the dish's place in the week, "2026-12-14\t3".
    static const QString DISHMIMETYPE;

    // Builds the view inside `parent` (the window's content), hidden; the
    // tab bar lays it out and shows it in the plan view.
    PlanView(QWidget *parent, TabBar &tabs, RecipeList &list, const AppFolders &folders, Dialogs &dialogs,
             Desktop &desktop);
    ~PlanView() override;

    // The Monday of the week shown.
    QDate week() const { return m_monday; }
    // Shows the week DAY lies in.
    void showWeek(const QDate &day);
    void previousWeek();
    void nextWeek();
    void thisWeek();
    // Reads the shown week's file again and shows it.
    void reload();

    // The changes, each read, made and written at once. A dish is named by
    // its place in the week as last shown and checked against the file:
    // one changed meanwhile is shown afresh and left alone.
    void add(const QDate &day, Meal meal, const QString &recipeDir, const QString &title);
    void move(qsizetype dish, const QDate &day, Meal meal);
    void remove(qsizetype dish);
    void setTimes(qsizetype dish, const Fraction &times);
    // Opens the dish's recipe on the page, once the page's changes are settled.
    void open(qsizetype dish);
    // Asks for the day and the meal (today's 夕 proposed) and adds the recipe there.
    void askAndAdd(const QString &recipeDir, const QString &title);

    // The week as last read, and the dishes of one meal in it (their places).
    const WeekPlan &shown() const { return m_shown; }
    QList<qsizetype> dishesOf(const QDate &day, Meal meal) const;
    // The caption a planned dish shows: the recipe's title now, or its
    // title when planned, marked, for a recipe deleted since.
    QString captionOf(const PlannedRecipe &dish) const;

    // Where the tests and the window find the parts.
    MealCell *cell(int dayOfWeek, Meal meal) const; // dayOfWeek 1 (Monday) .. 7
    PlannedDishItem *dishItem(qsizetype dish) const;
    ShoppingListView *shoppingList() const { return m_shopping; }

    // "(削除されたレシピ)"
    static QString deletedMark();

protected:
    // A recipe dragged from the list over the plan's tab opens the plan, so
    // that it can be dropped on a meal.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void fill();
    // A week read for a change; the lines it skipped are said once.
    WeekPlan readWeek(const QDate &day);
    void tellSkipped(const QDate &monday, const QStringList &skipped);
    // The dish at place DISH of the file's week, if it is still the dish shown there; -1 otherwise.
    qsizetype find(const WeekPlan &plan, qsizetype dish);
    void write(const WeekPlan &plan);
    void focusDish(const QDate &day, Meal meal, qsizetype nth);
    QDate today() const;

    TabBar &m_tabs;
    QPointer<TabBar> m_tabsAlive;
    QPointer<QWidget> m_strip; // the tab strip, which takes the drags over the plan's tab
    RecipeList &m_list;
    const AppFolders &m_folders;
    Dialogs &m_dialogs;
    Desktop &m_desktop;
    MealPlanStore m_store;

    QDate m_monday;
    WeekPlan m_shown;
    // What the dishes on the screen show, one line each after the week's Monday.
    QStringList m_filled;
    // What was said of each week's unreadable lines, so that it is said once.
    QHash<QDate, QStringList> m_told;

    QPushButton *m_previous = nullptr;
    QPushButton *m_this = nullptr;
    QPushButton *m_next = nullptr;
    QPushButton *m_shoppingButton = nullptr;
    QLabel *m_weekLabel = nullptr;
    QStackedWidget *m_stack = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_dayLabels[7] = {};
    MealCell *m_cells[7][4] = {};
    ShoppingListView *m_shopping = nullptr;
};

// One meal of one day: the dishes planned for it, one below the other; a
// recipe from the list or a planned dish is dropped here.
class MealCell : public QWidget {
    Q_OBJECT
public:
    MealCell(const QDate &day, Meal meal, QWidget *parent);
    QDate day() const { return m_day; }
    void setDay(const QDate &day) { m_day = day; }
    Meal meal() const { return m_meal; }
    // The dishes shown, top to bottom.
    QList<PlannedDishItem *> items() const;

signals:
    void recipeDropped(const QString &recipeDir, const QString &title);
    void dishDropped(const QDate &monday, qsizetype dish);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool accepts(const QMimeData *mime) const;
    QDate m_day;
    Meal m_meal;
    bool m_dropHere = false;
};

// A planned dish in its meal: its caption (a click opens it, a drag moves
// it) and its multiplier.
class PlannedDishItem : public QWidget {
    Q_OBJECT
public:
    PlannedDishItem(const QDate &monday, qsizetype dish, const QString &caption, const Fraction &times, bool deleted,
                    QWidget *parent);
    qsizetype dish() const { return m_dish; }
    QString caption() const;
    QDoubleSpinBox *timesBox() const { return m_times; }
    QToolButton *removeButton() const { return m_remove; }

signals:
    void openRequested();
    void removeRequested();
    void timesChanged(const Fraction &times);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QDate m_monday;
    QString m_full; // the caption whole; the label may show it shortened
    qsizetype m_dish;
    QLabel *m_caption = nullptr;
    QDoubleSpinBox *m_times = nullptr;
    QToolButton *m_remove = nullptr;
    QPoint m_pressedAt;
    bool m_pressed = false;
};
