/*
 * Turns the ingredient lines of planned dishes into a shopping list. ReadIngredientLine strips
 * prices, bullets and bracketed notes from a line, and SplitAmount splits what is left into a name
 * and an amount with a unit, or a word such as 少々. MakeShoppingList merges lines whose folded name
 * and unit kind (or word) agree. It sums their amounts in the kind's base unit and their prices
 * scaled by each dish's times, then writes the sums in the first line's unit. All sums are exact
 * fractions on 64-bit integers; an overflow turns a sum into nullopt, and it stays unknown from
 * then on.
 */
#include "recipe/shoppinglist.h"

#include "recipe/pricetotal.h"
#include "recipe/textquery.h"

#include <QHash>
#include <QRegularExpression>

#include <numeric>
#include <optional>

namespace {

// ---- Exact numbers ------------------------------------------------------

// Arithmetic that says when it overflows.
std::optional<qint64> Times(qint64 a, qint64 b)
{
    // Uses the GCC/Clang overflow builtins, so a product that would wrap comes back as nullopt and
    // never as a wrong number.
    qint64 r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        return std::nullopt;
    return r;
}

std::optional<qint64> Plus(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_add_overflow(a, b, &r))
        return std::nullopt;
    return r;
}

// Fractions here are never negative and always have a positive denominator. A zero numerator
// reduces to 0/1, because gcd(0, d) is d.
std::optional<Fraction> Reduced(qint64 num, qint64 den)
{
    if (den <= 0 || num < 0)
        return std::nullopt;
    const qint64 g = std::gcd(num, den);
    return Fraction{num / g, den / g};
}

// a/b + c/d is (ad + cb)/bd, reduced. For example, 1/2 + 1/3 gives 3 + 2 over 6, which is 5/6. An
// overflow in any of the three products or in the sum gives nullopt.
std::optional<Fraction> Add(const Fraction &a, const Fraction &b)
{
    const auto left = Times(a.num, b.den);
    const auto right = Times(b.num, a.den);
    const auto den = Times(a.den, b.den);
    const auto num = left && right ? Plus(*left, *right) : std::nullopt;
    if (!num || !den)
        return std::nullopt;
    return Reduced(*num, *den);
}

std::optional<Fraction> Multiply(const Fraction &a, const Fraction &b)
{
    // Crosswise first, which keeps the products small.
    const qint64 g1 = std::gcd(a.num, b.den);
    const qint64 g2 = std::gcd(b.num, a.den);
    // Cancels crosswise before multiplying. For 2/3 × 3/4, g1 = gcd(2,4) = 2 and g2 = gcd(3,3) =
    // 3, so the result is (1·1)/(1·2) = 1/2. A gcd is zero only when both of its arguments are
    // zero, which the guards cover.
    const auto num = Times(g1 ? a.num / g1 : 0, g2 ? b.num / g2 : 0);
    const auto den = Times(g2 ? a.den / g2 : a.den, g1 ? b.den / g1 : b.den);
    if (!num || !den)
        return std::nullopt;
    return Reduced(*num, *den);
}

// "3", "1.5", "1/2", "1と1/2", "1 1/2", "½", "1½" with ASCII digits.
std::optional<Fraction> ParseNumber(const QString &text)
{
    // There are three alternatives: a decimal (groups 1 and 2), an optional whole number with a
    // fraction (groups 3 to 5), and an optional whole number with a vulgar fraction sign (groups 6
    // and 7). The digit limits keep every value well inside qint64.
    static const QRegularExpression number(QStringLiteral(
        "^(?:(\\d{1,9})(?:\\.(\\d{1,6}))?|(?:(\\d{1,9})(?:と| +))?(\\d{1,9})/(\\d{1,9})|(\\d{1,9})?([½⅓⅔¼¾]))$"));
    const auto m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // For a decimal, the denominator is 10 to the number of decimals. "1.05" gives den 100 and
    // 1·100 + 5 = 105, which reduces to 21/20.
    if (m.capturedLength(1) > 0) {
        const QString decimals = m.captured(2);
        qint64 den = 1;
        for (qsizetype i = 0; i < decimals.size(); ++i)
            den *= 10;
        const auto scaled = Times(m.captured(1).toLongLong(), den);
        const auto num = scaled ? Plus(*scaled, decimals.toLongLong()) : std::nullopt;
        return num ? Reduced(*num, den) : std::nullopt;
    }
    // For a fraction, the result is whole·den + numerator over den. "1と1/2" gives 3/2, and an
    // absent whole reads as 0. A zero denominator is rejected by Reduced, and improper fractions
    // such as 7/2 are accepted.
    if (m.capturedLength(5) > 0) {
        const qint64 whole = m.captured(3).toLongLong();
        const qint64 den = m.captured(5).toLongLong();
        const auto scaled = Times(whole, den);
        const auto num = scaled ? Plus(*scaled, m.captured(4).toLongLong()) : std::nullopt;
        return num ? Reduced(*num, den) : std::nullopt;
    }
    static const QHash<QChar, Fraction> vulgar{{QChar(u'½'), {1, 2}},
                                               {QChar(u'⅓'), {1, 3}},
                                               {QChar(u'⅔'), {2, 3}},
                                               {QChar(u'¼'), {1, 4}},
                                               {QChar(u'¾'), {3, 4}}};
    // "1½" gives 1/1 + 1/2 = 3/2; "½" alone reads its empty whole as 0.
    const Fraction part = vulgar.value(m.captured(7).at(0));
    return Add(Fraction{m.captured(6).toLongLong(), 1}, part);
}

// ---- Units ----------------------------------------------------------------

struct UnitSpelling {
    // spelling is what the text is matched against, name is what the list writes, and kind is what
    // amounts merge and sum under.
    const char16_t *spelling;
    const char16_t *name;
    const char16_t *kind;
    // The number of base units of the kind in one unit. For example, kg counts 1000 in g and L
    // counts 1000 in ml.
    qint64 scale;
};

// Written after the number.
constexpr UnitSpelling kAfter[] = {
    {u"kg", u"kg", u"g", 1000},     {u"g", u"g", u"g", 1},       {u"ml", u"ml", u"ml", 1},
    {u"mL", u"ml", u"ml", 1},       {u"cc", u"cc", u"ml", 1},    {u"L", u"L", u"ml", 1000},
    {u"l", u"L", u"ml", 1000},      {u"個", u"個", u"個", 1},    {u"本", u"本", u"本", 1},
    {u"枚", u"枚", u"枚", 1},       {u"片", u"片", u"片", 1},    {u"束", u"束", u"束", 1},
    {u"袋", u"袋", u"袋", 1},       {u"缶", u"缶", u"缶", 1},    {u"パック", u"パック", u"パック", 1},
    {u"切れ", u"切れ", u"切れ", 1}, {u"玉", u"玉", u"玉", 1},    {u"カップ", u"カップ", u"カップ", 1},
    {u"cups", u"cup", u"cup", 1},   {u"cup", u"cup", u"cup", 1}, {u"tbsp", u"tbsp", u"tbsp", 1},
    {u"tsp", u"tsp", u"tsp", 1},    {u"oz", u"oz", u"oz", 1},    {u"lbs", u"lb", u"lb", 1},
    {u"lb", u"lb", u"lb", 1},
};

// Written before the number.
constexpr UnitSpelling kBefore[] = {
    {u"大さじ", u"大さじ", u"大さじ", 1},
    {u"小さじ", u"小さじ", u"小さじ", 1},
    {u"カップ", u"カップ", u"カップ", 1},
};

IngredientUnit UnitOf(const UnitSpelling &u, bool before)
{
    return {QString::fromUtf16(u.name), before, QString::fromUtf16(u.kind), u.scale};
}

// The spellings are regex-escaped and joined as alternatives in table order.
QString Alternatives(const UnitSpelling *begin, const UnitSpelling *end)
{
    QStringList out;
    for (const UnitSpelling *u = begin; u != end; ++u)
        out << QRegularExpression::escape(QString::fromUtf16(u->spelling));
    return out.join(QLatin1Char('|'));
}

// Compares the whole spelling exactly, case included. It returns nullptr when no entry spells it
// that way.
const UnitSpelling *FindUnit(const UnitSpelling *begin, const UnitSpelling *end, const QString &spelling)
{
    for (const UnitSpelling *u = begin; u != end; ++u)
        if (spelling == QString::fromUtf16(u->spelling))
            return u;
    return nullptr;
}

// ---- Reading a line -------------------------------------------------------

bool IsBlank(QChar c)
{
    // Every code unit up to 0x20 counts as blank, and so does the ideographic space.
    return c.unicode() <= 0x20 || c.unicode() == 0x3000;
}

QString Trimmed(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && IsBlank(s.at(b)))
        ++b;
    while (e > b && IsBlank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

// Digits, point, slash and blanks in their ASCII forms; tildes as one.
QString Narrowed(const QString &line)
{
    // Full-width digits, slash and point become ASCII, and the ideographic space becomes a space.
    // The full-width tilde and the wave dash both become "~", so HasRange and the number patterns
    // only need the ASCII forms.
    QString out = line;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            c = QChar(char16_t(u'0' + (u - 0xFF10)));
        else if (u == 0xFF0F)
            c = QLatin1Char('/');
        else if (u == 0xFF0E)
            c = QLatin1Char('.');
        else if (u == 0x3000)
            c = QLatin1Char(' ');
        else if (u == 0xFF5E || u == 0x301C)
            c = QLatin1Char('~');
    }
    return out;
}

// The line without its "@" prices ("@350", "＠３５０円").
QString WithoutPrices(const QString &line)
{
    // This removes an "@" or "＠", optional blanks, digits of either width and an optional 円. For
    // example, "鶏肉 300g @298円" becomes "鶏肉 300g ".
    static const QRegularExpression price(QStringLiteral("[@＠]\\s*[0-9０-９]+\\s*円?"));
    QString out = line;
    out.remove(price);
    return out;
}

bool IsLeadingMark(QChar c)
{
    // These are the bullets and blanks that are stripped from the start of a line before it is
    // read.
    static const QString marks = QStringLiteral("♥♡★☆●○◎◇◆□■▪▫・･*＊※•·►▶▷-‐－+＋");
    return IsBlank(c) || marks.contains(c);
}

// The text without a note in brackets at its end: "(乱切り)", "（みじん切り）".
QString WithoutNote(const QString &text)
{
    static const QString closers = QStringLiteral(")）]］】〕>＞");
    static const QString openers = QStringLiteral("(（[［【〔<＜");
    const QString t = Trimmed(text);
    if (t.isEmpty())
        return t;
    // closers and openers pair up by index, so the closer found at the end picks its own opener.
    // The last such opener is where the note starts.
    const qsizetype which = closers.indexOf(t.back());
    if (which < 0)
        return t;
    const qsizetype open = t.lastIndexOf(openers.at(which));
    // If the opener is missing or at position 0, the bracket is the whole text rather than a note,
    // so the text is kept as it is.
    if (open <= 0)
        return t;
    return Trimmed(t.left(open));
}

// hasNumber and word are never both set. With neither set, only a name was found.
struct Amount {
    bool hasNumber = false;
    Fraction number;
    IngredientUnit unit;
    QString word;
};

const QString &NumberPattern()
{
    // This accepts the same shapes as ParseNumber but with no digit limits. A number too long for
    // ParseNumber therefore still matches here, and SplitAmount then gives nullopt, which leaves
    // the line unread.
    static const QString n = QStringLiteral("(?:\\d+(?:\\.\\d+)?(?:と\\d+/\\d+| \\d+/\\d+)?|\\d+/\\d+|\\d*[½⅓⅔¼¾])");
    return n;
}

// name + amount at the end ("鶏もも肉 300g", "しょうゆ大さじ1と1/2", "塩 少々"),
// or amount first ("2 cups flour").
std::optional<std::pair<QString, Amount>> SplitAmount(const QString &text)
{
    static const QRegularExpression before(
        QStringLiteral("^(.*?)\\s*(%1)\\s*(%2)$")
            .arg(Alternatives(std::begin(kBefore), std::end(kBefore)), NumberPattern()));
    static const QRegularExpression after(
        QStringLiteral("^(.*?)\\s*(%1)\\s*(%2)?\\.?$")
            .arg(NumberPattern(), Alternatives(std::begin(kAfter), std::end(kAfter))));
    static const QRegularExpression word(QStringLiteral("^(.*?)\\s*(少々|適量|適宜|お好みで)$"));
    static const QRegularExpression leading(
        QStringLiteral("^(%1)\\s*(%2)?\\.?\\s+(.+)$")
            .arg(NumberPattern(), Alternatives(std::begin(kAfter), std::end(kAfter))),
        QRegularExpression::CaseInsensitiveOption);

    Amount a;
    // The order matters. A closing word comes first, then a unit written before the number, then a
    // number and unit at the end, and last a number at the start. Because of this, "水カップ2" is read
    // by the before pattern and "水2カップ" by the after pattern.
    if (const auto m = word.match(text); m.hasMatch()) {
        a.word = m.captured(2);
        return std::pair{Trimmed(m.captured(1)), a};
    }
    // "しょうゆ大さじ1と1/2" gives the name しょうゆ, the unit 大さじ and the number 3/2.
    if (const auto m = before.match(text); m.hasMatch()) {
        const auto n = ParseNumber(m.captured(3));
        if (!n)
            return std::nullopt;
        a.hasNumber = true;
        a.number = *n;
        // The regex alternatives are exactly the spellings in kBefore, so FindUnit finds the one
        // that was captured.
        a.unit = UnitOf(*FindUnit(std::begin(kBefore), std::end(kBefore), m.captured(2)), true);
        return std::pair{Trimmed(m.captured(1)), a};
    }
    // Without a name, the amount is not at the end. "300g" alone therefore falls through to the
    // leading pattern.
    if (const auto m = after.match(text); m.hasMatch() && !Trimmed(m.captured(1)).isEmpty()) {
        const auto n = ParseNumber(m.captured(2));
        if (!n)
            return std::nullopt;
        a.hasNumber = true;
        a.number = *n;
        if (m.capturedLength(3) > 0)
            a.unit = UnitOf(*FindUnit(std::begin(kAfter), std::end(kAfter), m.captured(3)), false);
        return std::pair{Trimmed(m.captured(1)), a};
    }
    // This pattern is case-insensitive. "2 Cups flour" gives the number 2, the unit "Cups" (found
    // as "cups" and written as cup), and the name flour.
    if (const auto m = leading.match(text); m.hasMatch()) {
        const auto n = ParseNumber(m.captured(1));
        if (!n)
            return std::nullopt;
        a.hasNumber = true;
        a.number = *n;
        if (m.capturedLength(2) > 0) {
            // The lowercased spelling is tried first and then the spelling as written. A spelling
            // found by neither leaves the line unread.
            const UnitSpelling *u = FindUnit(std::begin(kAfter), std::end(kAfter), m.captured(2).toLower());
            if (!u)
                u = FindUnit(std::begin(kAfter), std::end(kAfter), m.captured(2));
            if (!u)
                return std::nullopt;
            a.unit = UnitOf(*u, false);
        }
        return std::pair{Trimmed(m.captured(3)), a};
    }
    // When nothing matches, the whole text is the name with no amount. Such a line still counts as
    // read and merges only with others of the same name.
    return std::pair{text, a};
}

bool HasRange(const QString &text)
{
    // This finds a range between digits, such as "2~3" or "1-2". Such a line is not read, since no
    // single amount can be summed.
    static const QRegularExpression range(QStringLiteral("\\d\\s*[~〜-]\\s*\\d"));
    return range.match(text).hasMatch();
}

// ---- Writing amounts and prices -------------------------------------------

// Exact decimals for tenths, halves and the like; a fraction otherwise.
QString DecimalText(const Fraction &f)
{
    qint64 den = f.den;
    int places = 0;
    // Each pass removes one factor of 10, 2 or 5 and counts one decimal place, so the place count
    // ends as the larger of the powers of 2 and 5. For example, den 4 takes 2 places and den 20
    // takes 2 places.
    while (den % 10 == 0 || den % 2 == 0 || den % 5 == 0) {
        if (den % 10 == 0)
            den /= 10;
        else if (den % 2 == 0)
            den /= 2;
        else
            den /= 5;
        ++places;
    }
    // If a factor other than 2 or 5 remains, or more than 6 places are needed, the result is empty
    // and FractionText writes a fraction instead.
    if (den != 1 || places > 6)
        return QString();
    qint64 scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    // f.num / f.den == scaled / scale exactly; den divides scale.
    const auto scaled = Times(f.num, scale / f.den);
    if (!scaled)
        return QString();
    const QString digits = QString::number(*scaled / scale);
    const qint64 rest = *scaled % scale;
    if (rest == 0)
        return digits;
    // The padding keeps leading zeros: 1/20 gives scaled 5 over 100, so "05" and then "0.05". 3/2
    // gives 15 over 10, so "1.5".
    QString decimals = QString::number(rest).rightJustified(places, QLatin1Char('0'));
    while (decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    return digits + QLatin1Char('.') + decimals;
}

QString AmountText(const IngredientLine &first, const std::optional<Fraction> &total, const QString &word)
{
    // A word such as 少々 stands for the amount, and an unknown total writes no amount. The unit
    // goes on the side it was written on, so 3/2 大さじ becomes "大さじ1.5".
    if (!word.isEmpty())
        return word;
    if (!total)
        return QString();
    const QString number = FractionText(*total);
    if (first.unit.name.isEmpty())
        return number;
    return first.unit.before ? first.unit.name + number : number + first.unit.name;
}

} // namespace

// Starts from 0/1, so an empty plan totals 0. Each dish adds its price total scaled by its times.
std::optional<Fraction> PlannedTotal(const QList<PlannedDish> &dishes)
{
    std::optional<Fraction> total = Fraction{0, 1};
    for (const PlannedDish &d : dishes) {
        bool ok = false;
        const qint64 yen = IngredientPrices::TOTAL(d.ingredients).toLongLong(&ok);
        // TOTAL returns "0" when a dish has no prices. A total too long for qint64 fails
        // toLongLong and makes the plan's total nullopt for good.
        const auto times = ok ? Multiply(Fraction{yen, 1}, d.times) : std::nullopt;
        total = times && total ? Add(*total, *times) : std::nullopt;
    }
    return total;
}

// 1/3 gives "1/3" and 7/3 gives "2と1/3", while denominators built only from 2 and 5 come out as
// decimals.
QString FractionText(const Fraction &f)
{
    const QString decimal = DecimalText(f);
    if (!decimal.isEmpty())
        return decimal;
    const qint64 whole = f.num / f.den;
    const QString part = QStringLiteral("%1/%2").arg(f.num % f.den).arg(f.den);
    return whole > 0 ? QString::number(whole) + QStringLiteral("と") + part : part;
}

// For example, "・鶏もも肉 300g @298" gives the price "298", the name 鶏もも肉, the number 300 and the unit
// g.
IngredientLine ReadIngredientLine(const QString &line)
{
    IngredientLine r;
    r.text = line;
    // A price is read only where "@" is directly followed by a digit. TOTAL then sums every such
    // price in the line.
    const bool priced = line.contains(QRegularExpression(QStringLiteral("[@＠][0-9０-９]")));
    if (priced)
        r.price = IngredientPrices::TOTAL({line});
    QString rest = Narrowed(WithoutPrices(line));
    // The price is removed first and the bullets second, so a line such as "@120 ・玉ねぎ" still
    // reaches its name.
    qsizetype lead = 0;
    while (lead < rest.size() && IsLeadingMark(rest.at(lead)))
        ++lead;
    rest = WithoutNote(rest.mid(lead));
    // The note is removed both here and from the split name at 1052. "にんじん 1本（乱切り）" loses its note
    // here, while "鶏肉(皮なし) 200g" loses it only after the split.
    if (rest.isEmpty() || HasRange(rest))
        return r;
    const auto split = SplitAmount(rest);
    if (!split || split->first.isEmpty())
        return r;
    // A read line always has a non-empty name.
    r.name = WithoutNote(split->first);
    if (r.name.isEmpty())
        return r;
    r.read = true;
    r.hasAmount = split->second.hasNumber;
    r.amount = split->second.number;
    r.unit = split->second.unit;
    r.word = split->second.word;
    return r;
}

QList<ShoppingItem> MakeShoppingList(const QList<PlannedDish> &dishes)
{
    // total and price stay nullopt once an addition overflows. first is the line whose unit and
    // word decide how the merged amount is written.
    struct Merged {
        ShoppingItem item;
        IngredientLine first;
        std::optional<Fraction> total; // in the kind's base unit
        std::optional<Fraction> price;
        bool priced = false;
        bool overflow = false;
    };
    QList<Merged> merged;
    QHash<QString, qsizetype> byKey;
    for (const PlannedDish &dish : dishes) {
        for (const QString &text : dish.ingredients) {
            if (Trimmed(text).isEmpty())
                continue;
            const IngredientLine line = ReadIngredientLine(text);
            // What merges: the folded name with the unit's kind, or the
            // word; a line not read stands alone.
            QString key;
            if (line.read) {
                // The measure tells the key's groups apart: "#" with the unit kind for amounts,
                // "~" with the word, and "-" for a name alone. 200g and 1kg of one name therefore
                // merge, while 2個 and 少々 of that name stay apart.
                const QString measure = line.hasAmount        ? QStringLiteral("#") + line.unit.kind
                                        : line.word.isEmpty() ? QStringLiteral("-")
                                                              : QStringLiteral("~") + line.word;
                // The NUL character keeps the folded name and the measure apart, so the end of a
                // name cannot pass for a measure.
                key = FoldedForSearch(line.name) + QChar(0) + measure;
            }
            // An unread line has an empty key, so it always starts an item of its own.
            qsizetype at = key.isEmpty() ? -1 : byKey.value(key, -1);
            if (at < 0) {
                Merged m;
                // An unread item keeps its trimmed original text as its name.
                m.item.name = line.read ? line.name : Trimmed(text);
                m.item.read = line.read;
                m.first = line;
                m.total = Fraction{0, 1};
                m.price = Fraction{0, 1};
                merged.append(m);
                at = merged.size() - 1;
                if (!key.isEmpty())
                    byKey.insert(key, at);
            }
            Merged &m = merged[at];
            // Each dish is listed once per item, in the order it is first met.
            if (!m.item.dishes.contains(dish.id))
                m.item.dishes << dish.id;
            // The key already makes every line under it either have an amount or have none. Only
            // the first line's unit, not this line's, matters for the written text.
            if (line.hasAmount && m.total) {
                const auto base = Multiply(line.amount, Fraction{line.unit.scale, 1});
                const auto times = base ? Multiply(*base, dish.times) : std::nullopt;
                m.total = times ? Add(*m.total, *times) : std::nullopt;
            }
            // An item counts as priced when any of its lines has a price. If any sum overflows,
            // the item's price is written as "?".
            if (!line.price.isEmpty()) {
                m.priced = true;
                bool ok = false;
                const qint64 yen = line.price.toLongLong(&ok);
                const auto times = ok ? Multiply(Fraction{yen, 1}, dish.times) : std::nullopt;
                m.price = times && m.price ? Add(*m.price, *times) : std::nullopt;
            }
        }
    }
    QList<ShoppingItem> items;
    items.reserve(merged.size());
    for (Merged &m : merged) {
        if (m.item.read) {
            std::optional<Fraction> shown;
            // The base-unit total is converted back into the first line's unit. For example, "豚肉
            // 1kg" and "豚肉 200g" with times 1 give 1200 g, which becomes 6/5 kg and is written
            // "1.2kg".
            if (m.first.hasAmount && m.total)
                shown = Multiply(*m.total, Fraction{1, m.first.unit.scale});
            m.item.amount = AmountText(m.first, shown, m.first.word);
        }
        if (m.priced)
            m.item.price = m.price ? FractionText(*m.price) : QStringLiteral("?");
        items << m.item;
    }
    return items;
}
