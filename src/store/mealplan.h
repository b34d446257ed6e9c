#pragma once
// The meal plan: which recipes are planned for which meal of which day, kept
// as one plain text file per week in the data folder ("Kondate/2026-W51.txt",
// UTF-8 with CR LF, written by the atomic replace). One line per planned
// dish, tab-separated:
//
//     2026-12-14<TAB>夕<TAB>20261201123456<TAB>1.5<TAB>ぶり大根
//
// date, meal (朝, 昼, 夕, その他), recipe ID, multiplier and the dish name
// when it was planned, which stays shown when the recipe is deleted later.
// A shopping-list item checked off is a line "済<TAB>name". A line that
// cannot be read (a hand edit gone wrong, a date of another week) is named
// when the week is loaded and written back as it was at the next save, so
// nothing in the file is ever lost.
#include "recipe/shoppinglist.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class Meal { Breakfast, Lunch, Dinner, Other };

struct PlannedRecipe {
    QDate date;
    Meal meal = Meal::Dinner;
    QString id;
    Fraction times{1, 1};
    QString title; // the dish name when it was planned
    friend bool operator==(const PlannedRecipe &, const PlannedRecipe &) = default;
};

struct WeekPlan {
    QDate monday;
    QList<PlannedRecipe> dishes; // in file order
    QStringList checked;         // shopping items checked off, by name
    QStringList kept;            // lines not read, to be written back as they were
};

class MealPlanStore {
public:
    // The folder inside the data folder that holds the weeks.
    static QString folderName() { return QStringLiteral("Kondate"); }
    // The meal's caption: "朝", "昼", "夕", "その他".
    static QString mealName(Meal meal);
    // The Monday of the week `day` lies in.
    static QDate mondayOf(const QDate &day);
    // The file name of that week: ISO year and week, "2026-W51.txt".
    static QString weekFileName(const QDate &day);
    // The Monday of the week whose file is named FILE ("2026-W51.txt");
    // nothing for any other name.
    static std::optional<QDate> weekOfFileName(const QString &file);
    // Adds to INTO what OTHER holds beyond it: its dishes not planned there
    // already, its checked items and its unread lines. True when anything
    // was added.
    static bool merge(WeekPlan &into, const WeekPlan &other);
    // A multiplier may be 1/2 to 20.
    static bool validTimes(const Fraction &times);

    explicit MealPlanStore(const QString &dataFolder);

    // The week `day` lies in; empty when there is no file yet. Each line
    // that cannot be read is named in `skipped` ("3 行目: …"). Throws
    // FileError when the file is there but cannot be read.
    WeekPlan week(const QDate &day, QStringList *skipped = nullptr) const;
    // Writes the week (its file goes when it holds nothing). Throws
    // FileError when it cannot be written; the file is then as it was.
    void save(const WeekPlan &plan) const;
    // The dishes planned from `from` to `to`, both included, in date and
    // meal order.
    QList<PlannedRecipe> dishes(const QDate &from, const QDate &to, QStringList *skipped = nullptr) const;

private:
    QString weekPath(const QDate &day) const;
    QString m_folder;
};
