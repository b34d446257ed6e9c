/*
 * Turns the meal plan of a date range into input for the shopping list. ReadPlannedShopping takes
 * MealPlanStore's sorted dishes and drops those whose recipe folder is gone, with a warning. For
 * each remaining dish it reads the recipe's ingredient lines and current title. The
 * PlannedShopping members then regroup these dishes or sum them through PlannedTotal.
 */
#include "store/plannedshopping.h"

#include "common/errors.h"
#include "common/recipefiles.h"
#include "common/textfile.h"
#include "store/recipesettings.h"

#include <QDir>
#include <QFileInfo>

QList<PlannedDish> PlannedShopping::plannedDishes() const
{
    QList<PlannedDish> out;
    out.reserve(dishes.size());
    for (const ShoppingDish &d : dishes)
        out << d.dish;
    return out;
}

std::optional<Fraction> PlannedShopping::total() const
{
    return PlannedTotal(plannedDishes());
}

QList<DayTotal> PlannedShopping::dayTotals() const
{
    QList<DayTotal> out;
    // Groups runs of dishes that share a date. Each day appears only once as long as dishes stays
    // in date order, as ReadPlannedShopping leaves it.
    for (qsizetype i = 0; i < dishes.size();) {
        const QDate day = dishes[i].date;
        QList<PlannedDish> ofDay;
        for (; i < dishes.size() && dishes[i].date == day; ++i)
            ofDay << dishes[i].dish;
        out << DayTotal{day, PlannedTotal(ofDay)};
    }
    return out;
}

QString PlannedShopping::titleOf(const QString &id) const
{
    for (const ShoppingDish &d : dishes)
        if (d.dish.id == id)
            return d.title;
    return QString();
}

QList<QDate> PlannedShopping::weeks() const
{
    QList<QDate> out;
    for (const ShoppingDish &d : dishes) {
        const QDate monday = MealPlanStore::mondayOf(d.date);
        // Each Monday appears once, in the order of its first dish.
        if (!out.contains(monday))
            out << monday;
    }
    return out;
}

PlannedShopping ReadPlannedShopping(const QString &dataFolder, const QDate &from, const QDate &to)
{
    PlannedShopping out;
    out.from = from;
    out.to = to;
    const QDir data(dataFolder);
    const QList<PlannedRecipe> planned = MealPlanStore(dataFolder).dishes(from, to, &out.warnings);
    for (const PlannedRecipe &r : planned) {
        const QString folder = data.filePath(r.id);
        // The ID must pass isPlainName and name an existing folder; otherwise the dish is left
        // out, and the warning names it by its planned title.
        if (!RecipeFiles::isPlainName(r.id) || !QFileInfo(folder).isDir()) {
            out.warnings << QStringLiteral("削除されたレシピは買い物リストに入りません: %1 %2").arg(r.id, r.title);
            continue;
        }
        const QString memo = folder + QLatin1Char('/') + RecipeFiles::memo(3);
        ShoppingDish dish{r.date, r.meal, r.title, PlannedDish{r.id, QStringList(), r.times}};
        // When FileToRead returns false, the dish is still listed, with no ingredient lines.
        if (FileToRead(memo))
            dish.dish.ingredients = ReadTextLines(memo);
        const QString ini = folder + QLatin1Char('/') + RecipeFiles::Settings;
        if (FileToRead(ini)) {
            try {
                QString keyword;
                const QString title = RecipeSettings::GETTITLEONINIFILE(ini, keyword);
                // An empty title from the settings keeps the title the dish was planned with.
                if (!title.isEmpty())
                    dish.title = title;
            } catch (const KitchoraError &) {
                // The title the dish was planned with stands in.
            }
        }
        out.dishes << dish;
    }
    return out;
}
