// The price total over any text: the normalised line keeps one character per
// UTF-16 code unit, and the total equals the sum worked out from the rule
// itself with 128-bit integers whenever the prices fit them.
#include "fuzzsupport.h"

#include "page/pricetotal.h"
#include "page/recipepage.h"
#include "recipe/pricetotal.h"

#include <QWidget>

#include <cstring>

namespace {

QString decimal(unsigned __int128 v)
{
    QString out;
    do {
        out.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    } while (v);
    return out;
}

// The rule: "@" starts a price, digits extend it, anything else ends it; an
// "@" ending a line carries over to the digits starting the next one.
bool referenceTotal(const QStringList &lines, unsigned __int128 &total)
{
    total = 0;
    bool sw = false;
    QString txt;
    auto add = [&]() {
        QString digits = txt;
        while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
            digits.remove(0, 1);
        if (digits.size() > 30)
            return false;
        unsigned __int128 v = 0;
        for (const QChar c : digits)
            v = v * 10 + (c.unicode() - '0');
        total += v;
        txt.clear();
        return true;
    };
    for (const QString &line : lines) {
        for (const QChar c : line) {
            const char16_t u = c.unicode();
            const bool digit = (u >= u'0' && u <= u'9') || (u >= 0xFF10 && u <= 0xFF19);
            const bool at = u == u'@' || u == 0xFF20;
            if (sw) {
                if (digit) {
                    txt.append(QChar(u >= 0xFF10 ? u'0' + (u - 0xFF10) : u));
                } else {
                    if (!txt.isEmpty() && !add())
                        return false;
                    sw = false;
                }
            }
            if (at) {
                sw = true;
                txt.clear();
            }
        }
        if (!txt.isEmpty()) {
            if (!add())
                return false;
            sw = false;
        }
    }
    return total < (unsigned __int128)(1) << 120;
}

struct Rig {
    QWidget window;
    RecipePage page{&window};
    PriceTotal total{page};
};

// Made before the first input, so that libFuzzer's leak check per input
// does not take it for a leak.
Rig &TheRig()
{
    static Rig *rig = new Rig;
    return *rig;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv);
    TheRig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // Even first byte: the rest is UTF-8; odd: raw UTF-16 code units, so
    // full-width digits and lone surrogates come up often.
    QString text;
    if (data[0] % 2 == 0)
        text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    else {
        text = QString(qsizetype((size - 1) / 2), Qt::Uninitialized);
        std::memcpy(text.data(), data + 1, size_t(text.size()) * 2);
    }
    const QStringList lines = text.split(QLatin1Char('\n'));

    for (const QString &line : lines) {
        const QString n = IngredientPrices::WIDENUMTOSHORTNUM(line);
        FUZZ_CHECK(n.size() == line.size());
        for (qsizetype i = 0; i < n.size(); ++i) {
            const char16_t u = line.at(i).unicode();
            const QChar c = n.at(i);
            if ((u >= u'0' && u <= u'9') || u == u'@')
                FUZZ_CHECK(c == QChar(u));
            else if (u >= 0xFF10 && u <= 0xFF19)
                FUZZ_CHECK(c == QChar(u'0' + (u - 0xFF10)));
            else if (u == 0xFF20)
                FUZZ_CHECK(c == QLatin1Char('@'));
            else
                FUZZ_CHECK(c == QLatin1Char(' '));
        }
    }

    const QString total = IngredientPrices::TOTAL(lines);
    FUZZ_CHECK(!total.isEmpty() && (total == QLatin1String("0") || !total.startsWith(QLatin1Char('0'))));
    unsigned __int128 expected = 0;
    if (referenceTotal(lines, expected))
        FUZZ_CHECK(total == decimal(expected));

    // The click shows the same total for the ingredients block (one input in
    // sixteen: the text block is slow to fill).
    if (data[0] % 32 >= 2)
        return 0;
    Rig *rig = &TheRig();
    rig->page.ingredientsMemo()->setLines(lines);
    rig->total.TotalLabelClick();
    FUZZ_CHECK(rig->page.totalLabel()->text() ==
               QStringLiteral("@合計=") + IngredientPrices::TOTAL(rig->page.ingredientsMemo()->lines()));
    return 0;
}
