/*
 * Asks for the day and the meal of a recipe being planned: the title in bold, a date field with a
 * calendar, a meal list, and buttons that accept or reject the dialog. After it closes, day() and
 * meal() read the choice from the widgets.
 */
#include "plandialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The order of the meal list; item i holds kMeals[i].
constexpr Meal kMeals[] = {Meal::Breakfast, Meal::Lunch, Meal::Dinner, Meal::Other};

} // namespace

PlanDialog::PlanDialog(const QString &title, const QDate &day, Meal meal, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PlanDialog"));
    setWindowTitle(QStringLiteral("献立に追加"));

    auto *name = new QLabel(title, this);
    name->setObjectName(QStringLiteral("planTitle"));
    // Plain text, so a title with markup characters shows as typed.
    name->setTextFormat(Qt::PlainText);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);

    m_date = new QDateEdit(day, this);
    m_date->setObjectName(QStringLiteral("planDate"));
    m_date->setCalendarPopup(true);
    // The day of the week in Japanese, whatever the desktop's language.
    m_date->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    // Year/month/day with the short weekday name from the Japanese locale.
    m_date->setDisplayFormat(QStringLiteral("yyyy/MM/dd (ddd)"));

    m_meal = new QComboBox(this);
    m_meal->setObjectName(QStringLiteral("planMeal"));
    for (Meal m : kMeals)
        m_meal->addItem(MealPlanStore::mealName(m), static_cast<int>(m));
    // Presets by position, which picks the right item as long as each Meal's value equals its
    // position in kMeals.
    m_meal->setCurrentIndex(static_cast<int>(meal));

    m_add = new QPushButton(QStringLiteral("追加"), this);
    m_add->setObjectName(QStringLiteral("addButton"));
    // Default button: Enter in the dialog accepts.
    m_add->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_add, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("日付"), m_date);
    form->addRow(QStringLiteral("食事"), m_meal);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_add);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

QDate PlanDialog::day() const
{
    return m_date->date();
}

Meal PlanDialog::meal() const
{
    // The data of the chosen item, not its position.
    return static_cast<Meal>(m_meal->currentData().toInt());
}
