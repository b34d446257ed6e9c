#pragma once
// The shopping list of the meal plan: every ingredient of the dishes
// planned for a range of days (this week unless another range is chosen),
// merged into one list with what each costs, the days' totals and the
// whole range's. Items are ticked off as they are bought; the ticks are kept
// in the plan's files. The list prints on one sheet, saves as a text file
// and goes to the clipboard.
#include "output/shoppingsheet.h"
#include "recipe/shoppinglist.h"
#include "store/plannedshopping.h"

#include <QDate>
#include <QWidget>

#include <memory>

class Desktop;
class Dialogs;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class ShoppingListView : public QWidget {
    Q_OBJECT
public:
    // The clipboard and today's date come from the session's own desktop.
    explicit ShoppingListView(const QString &dataFolder, Dialogs &dialogs, QWidget *parent = nullptr);
    ShoppingListView(const QString &dataFolder, Dialogs &dialogs, Desktop &desktop, QWidget *parent = nullptr);
    ~ShoppingListView() override;

    // Shows the week (Monday to Sunday) that DAY lies in.
    void setWeek(const QDate &day);
    // Shows the days FROM to TO, both included.
    void setRange(const QDate &from, const QDate &to);
    QDate from() const { return m_plan.from; }
    QDate to() const { return m_plan.to; }
    // Reads the plan and the recipes again.
    void reload();

    // The list as it is printed, saved and copied.
    ShoppingSheet sheet() const;

    void print();
    void preview();
    void save();
    void copy();

private:
    void build();
    void fill();
    void rangeEdited(const QDateEdit *edited);
    void itemChanged(QTreeWidgetItem *row, int column);
    // Writes the item NAME as bought or not into each week of the list.
    void keepChecked(const QString &name, bool checked);
    bool checkedInPlan(const QString &name) const;
    void failed(const QString &what, const QString &why);

    QString m_dataFolder;
    Dialogs &m_dialogs;
    std::unique_ptr<Desktop> m_ownDesktop;
    Desktop &m_desktop;

    PlannedShopping m_plan;
    QList<ShoppingItem> m_items;
    QList<QStringList> m_checkedByWeek; // the ticked names of each of m_plan.weeks()
    QString m_error;                    // why the plan could not be read
    bool m_filling = false;

    QDateEdit *m_fromEdit = nullptr;
    QDateEdit *m_toEdit = nullptr;
    QTreeWidget *m_list = nullptr;
    QTreeWidget *m_days = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_notes = nullptr;
};
