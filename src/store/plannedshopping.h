#pragma once
// The planned dishes of a range of days as the shopping list takes them:
// each planned recipe's ingredient block read from its folder, with the
// day it is planned for and the title it has now. The command-line tool and
// the window read the plan through here, so both list the same items and
// count the same totals.
#include "store/mealplan.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct ShoppingDish {
    QDate date;
    Meal meal = Meal::Dinner;
    QString title; // the recipe's title now (the one it was planned with when it has none)
    PlannedDish dish;
};

// What one day's dishes cost; nothing when it is past what the list can count.
struct DayTotal {
    QDate date;
    std::optional<Fraction> total;
};

struct PlannedShopping {
    QDate from;
    QDate to;
    QList<ShoppingDish> dishes; // in date and meal order; deleted recipes are not among them
    QStringList warnings;       // plan lines skipped and planned recipes deleted since, one line each

    QList<PlannedDish> plannedDishes() const;
    // The dishes' price total (each one's "@合計" times its multiplier).
    std::optional<Fraction> total() const;
    // The same for each day that has dishes, in date order.
    QList<DayTotal> dayTotals() const;
    // The title of the dish ID; empty when no dish has it.
    QString titleOf(const QString &id) const;
    // The Mondays of the weeks holding the dishes.
    QList<QDate> weeks() const;
};

// Reads the plan of FROM to TO, both included, and the ingredient blocks of
// its recipes from DATAFOLDER. Throws FileError when a plan file or an
// ingredient block is there but cannot be read.
PlannedShopping ReadPlannedShopping(const QString &dataFolder, const QDate &from, const QDate &to);
