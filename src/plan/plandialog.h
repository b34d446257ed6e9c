#pragma once
// The small dialog that asks on which day and for which meal a recipe is
// planned: the proposed day and meal preset, "追加" and "キャンセル".
#include "store/mealplan.h"

#include <QDate>
#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;

class PlanDialog : public QDialog {
    Q_OBJECT
public:
    PlanDialog(const QString &title, const QDate &day, Meal meal, QWidget *parent = nullptr);

    QDate day() const;
    Meal meal() const;

    QDateEdit *dateEdit() const { return m_date; }
    QComboBox *mealBox() const { return m_meal; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QDateEdit *m_date = nullptr;
    QComboBox *m_meal = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_cancel = nullptr;
};
