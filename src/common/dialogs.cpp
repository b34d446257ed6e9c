/*
 * Folds \n\r, \r\n and a lone \r into one \n each; the pairs go first so none is doubled.
 */
#include "dialogs.h"

QString NormaliseLineBreaks(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}
