/*
 * Settings text is read in layers: ParseBoolean tries ParseNumber, which tries ParseInteger before
 * a decimal double. Each Parse function returns false without writing *value, and the TextTo
 * functions turn that false into a ConversionError.
 */
#include "numbers.h"

#include "errors.h"

#include <cmath>

bool ParseInteger(const QString &text, qint32 *value)
{
    if (text.isEmpty())
        return false;
    if (text.startsWith(QLatin1Char('$'))) {
        const QString digits = text.mid(1);
        if (digits.isEmpty() || digits.size() > 8)
            return false;
        bool ok = false;
        // Up to eight hex digits fit a quint32, and the cast wraps, so "$FFFFFFFF" gives -1 and
        // "$80000000" gives the smallest qint32.
        const quint32 v = digits.toUInt(&ok, 16);
        if (!ok)
            return false;
        *value = static_cast<qint32>(v);
        return true;
    }
    // Only a leading sign and digits pass, so blanks that toInt would skip are refused; a lone "-"
    // passes here but fails in toInt.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool sign = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'));
        if (!sign && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    }
    bool ok = false;
    const qint32 v = text.toInt(&ok, 10);
    if (!ok)
        return false;
    *value = v;
    return true;
}

bool ParseNumber(const QString &text, qint32 *value)
{
    if (ParseInteger(text, value))
        return true;
    if (text.isEmpty() || text.at(0).isSpace())
        return false;
    bool ok = false;
    const double d = text.toDouble(&ok);
    // The bounds keep the truncated value inside qint32: -2147483648.9 passes and gives
    // -2147483648, while 2147483648.0 is refused.
    if (!ok || !std::isfinite(d) || d >= 2147483648.0 || d <= -2147483649.0)
        return false;
    *value = static_cast<qint32>(std::trunc(d));
    return true;
}

bool ParseBoolean(const QString &text, bool *value)
{
    qint32 n = 0;
    // Numbers are cut toward zero first, so "0.4" reads as false and "-1" as true.
    if (ParseNumber(text, &n)) {
        *value = n != 0;
        return true;
    }
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
        *value = true;
        return true;
    }
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        *value = false;
        return true;
    }
    return false;
}

qint32 TextToInteger(const QString &text)
{
    qint32 v = 0;
    if (!ParseInteger(text, &v))
        throw ConversionError(QStringLiteral("\"%1\" は整数ではありません").arg(text));
    return v;
}

bool TextToBoolean(const QString &text)
{
    bool v = false;
    if (!ParseBoolean(text, &v))
        throw ConversionError(QStringLiteral("\"%1\" は真偽値ではありません").arg(text));
    return v;
}
