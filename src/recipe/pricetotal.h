#pragma once
// The ingredient price total: "@" followed by a unit price in the
// ingredients text, added up exactly.
#include <QString>
#include <QStringList>

struct IngredientPrices {
    // One ASCII character per UTF-16 code unit of LINE: digits and "@" (also
    // their full-width forms) as themselves, everything else a blank.
    static QString WIDENUMTOSHORTNUM(const QString &LINE);
    // The sum of the prices in these lines, in decimal, exact for any number
    // of digits.
    static QString TOTAL(const QStringList &lines);
};
