#pragma once
// Reading numbers out of settings text.
#include <QString>
#include <QtGlobal>

// A signed decimal integer, or "$" followed by hexadecimal digits (either
// case; eight digits wrap into the sign as a 32-bit value). Nothing else, not
// even blanks or an empty text.
bool ParseInteger(const QString &text, qint32 *value);

// A decimal number with optional sign, fraction and exponent, cut toward zero
// ("799.9" gives 799, "-3.5" gives -3). Integers in the "$" form are taken too.
bool ParseNumber(const QString &text, qint32 *value);

// A boolean: a number is true when it is not zero; otherwise "true" or
// "false" in any letter case.
bool ParseBoolean(const QString &text, bool *value);

// The same three, throwing ConversionError that names the text.
qint32 TextToInteger(const QString &text);
bool TextToBoolean(const QString &text);
