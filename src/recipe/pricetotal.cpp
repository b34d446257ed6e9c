#include "pricetotal.h"

#include <algorithm>

namespace {

// Adds two decimal digit strings (no sign, leading zeros allowed).
QString AddDecimal(const QString &a, const QString &b)
{
    QString out;
    int carry = 0;
    qsizetype i = a.size() - 1;
    qsizetype j = b.size() - 1;
    while (i >= 0 || j >= 0 || carry) {
        const int d = (i >= 0 ? a[i--].unicode() - '0' : 0) + (j >= 0 ? b[j--].unicode() - '0' : 0) + carry;
        out.append(QChar(u'0' + d % 10));
        carry = d / 10;
    }
    // Leading zeros of the operands ("@0030") end up at the back here.
    while (out.size() > 1 && out.endsWith(QLatin1Char('0')))
        out.chop(1);
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace

QString IngredientPrices::WIDENUMTOSHORTNUM(const QString &LINE)
{
    QString out(LINE.size(), QLatin1Char(' '));
    for (qsizetype i = 0; i < LINE.size(); ++i) {
        const char16_t c = LINE[i].unicode();
        if ((c >= u'0' && c <= u'9') || c == u'@')
            out[i] = QChar(c);
        else if (c >= 0xFF10 && c <= 0xFF19)
            out[i] = QChar(u'0' + (c - 0xFF10));
        else if (c == 0xFF20)
            out[i] = QLatin1Char('@');
    }
    return out;
}

QString IngredientPrices::TOTAL(const QStringList &lines)
{
    QString total = QStringLiteral("0");
    bool SW = false;
    QString TXT;
    for (const QString &line : lines) {
        for (const QChar T : WIDENUMTOSHORTNUM(line)) {
            if (SW) {
                if (T >= QLatin1Char('0') && T <= QLatin1Char('9')) {
                    TXT.append(T);
                } else {
                    if (!TXT.isEmpty()) {
                        total = AddDecimal(total, TXT);
                        TXT.clear();
                    }
                    SW = false;
                }
            }
            if (T == QLatin1Char('@')) {
                SW = true;
                TXT.clear();
            }
        }
        // A price ends with its line; an "@" at the very end of a line takes
        // the digits that start the next one.
        if (!TXT.isEmpty()) {
            total = AddDecimal(total, TXT);
            TXT.clear();
            SW = false;
        }
    }
    return total;
}
