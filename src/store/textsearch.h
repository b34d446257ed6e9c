#pragma once
// Searching inside stored recipes by reading them: every recipe's dish
// name, keyword and four text blocks, as the page shows them, matched
// against a query of words.
#include "recipe/textquery.h"

#include <QString>
#include <QStringList>

// The lines a search looks through of the stored recipe in FOLDER: TITLE
// and KEYWORD (as the index has them), then the lines of its four text
// files, decoded as the page decodes them. A text file that is missing or
// cannot be read adds nothing.
QStringList StoredSearchLines(const QString &folder, const QString &title, const QString &keyword);
