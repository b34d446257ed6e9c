#pragma once
// The shopping list: the ingredient lines of the planned dishes read as
// name, amount and unit, multiplied by how many times each dish is made,
// and merged where the same thing is bought twice. Pure: lines in, items
// out.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// An exact non-negative number: numerator / denominator, kept reduced.
struct Fraction {
    qint64 num = 0;
    qint64 den = 1;
    friend bool operator==(const Fraction &, const Fraction &) = default;
};

// How an amount is measured. Amounts merge within one kind: grams with
// kilograms, millilitres with cc and litres; every spoon, cup and count unit
// only with itself.
struct IngredientUnit {
    QString name;        // as written for the merged amount: "g", "大さじ", "個", "cup"
    bool before = false; // written before the number ("大さじ2"), not after ("300g")
    QString kind;        // what merges: "g", "ml", or the unit itself
    qint64 scale = 1;    // how many of the kind's base one of this unit is (kg: 1000)
};

struct IngredientLine {
    QString text; // the line as it stands
    QString name; // without leading marks, a note in brackets at the end, amount and price
    // Read: a name and an amount with its unit, or a name and a word that
    // stands for an amount ("少々"), or a name alone. A range ("2〜3個") or a
    // line without a name is not read and is listed as it stands.
    bool read = false;
    bool hasAmount = false;
    Fraction amount;
    IngredientUnit unit; // empty name: a bare count ("卵 2")
    QString word;        // "少々", "適量", "適宜", "お好みで"
    // The line's "@" price as the price total reads it; empty when none.
    QString price;
};

IngredientLine ReadIngredientLine(const QString &line);

// One planned dish as the list takes it.
struct PlannedDish {
    QString id;
    QStringList ingredients; // the ingredient block's lines
    Fraction times{1, 1};    // the multiplier
};

struct ShoppingItem {
    QString name;       // the first line's name, or the whole line when it was not read
    QString amount;     // as written for the merged unit: "300g", "大さじ3", "少々", or empty
    QString price;      // the merged price in yen, exact ("525", "262.5"); empty when none
    QStringList dishes; // the IDs of the dishes it comes from, each once, in plan order
    bool read = true;
};

// The list for the dishes, in the order each item is first met.
QList<ShoppingItem> MakeShoppingList(const QList<PlannedDish> &dishes);

// What the dishes cost: each dish's own price total (the "@合計" rule)
// times its multiplier, exactly; nothing when it is past what the list can
// count.
std::optional<Fraction> PlannedTotal(const QList<PlannedDish> &dishes);

// A fraction as the list writes it: "3", "1.5", "1/3", "1と1/3".
QString FractionText(const Fraction &f);
