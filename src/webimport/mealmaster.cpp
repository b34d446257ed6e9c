#include "webimport/mealmaster.h"

#include "common/errors.h"
#include "common/textfile.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <array>

namespace {

// The upper half of code page 437.
constexpr std::array<char16_t, 128> kCp437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// 0x80..0x9F as Windows writes them in a Latin-1 file (unused codes kept).
constexpr std::array<char16_t, 32> kWindowsC1 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The units of an ingredient line's unit column.
const QSet<QString> &Units()
{
    static const QSet<QString> units = [] {
        QSet<QString> u;
        for (const char *s : {"x",  "sm", "md", "lg", "cn", "pk", "pn", "dr", "ds", "ct", "bn", "sl",
                              "ea", "t",  "ts", "T",  "tb", "fl", "c",  "pt", "qt", "ga", "oz", "lb",
                              "ml", "cb", "cl", "dl", "l",  "mg", "cg", "dg", "g",  "kg", "in", "cm"})
            u.insert(QString::fromLatin1(s));
        return u;
    }();
    return units;
}

bool IsBlank(const QString &line)
{
    for (QChar c : line) {
        if (c.unicode() > 0x20)
            return false;
    }
    return true;
}

// The marker lines of the format: a recipe's header ("MMMMM----- Recipe
// via Meal-Master (tm) v8.05", "---------- Recipe via ..."), a section
// inside it ("MMMMM-----SAUCE-----", "-----SAUCE-----", a bare rule) and
// its end ("MMMMM", "-----").
struct Marker {
    enum Kind { None, Header, Section, End } kind = None;
    QString caption; // a section's
};

Marker ReadMarker(const QString &line)
{
    const QString t = TrimBlanks(line);
    if (t.compare(QStringLiteral("MMMMM"), Qt::CaseInsensitive) == 0 || t == QStringLiteral("-----"))
        return {Marker::End, {}};
    static const QRegularExpression rule(QStringLiteral("^(MMMMM-{3,}|-{5,})(.*)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = rule.match(t);
    if (!m.hasMatch())
        return {};
    const bool mmmmm = m.captured(1).startsWith(QLatin1Char('M'), Qt::CaseInsensitive);
    QString rest = TrimBlanks(m.captured(2));
    if (rest.isEmpty())
        return {Marker::Section, {}};
    if (rest.endsWith(QStringLiteral("---"))) {
        while (rest.endsWith(QLatin1Char('-')))
            rest.chop(1);
        return {Marker::Section, TrimBlanks(rest)};
    }
    if (mmmmm || rest.contains(QStringLiteral("meal-master"), Qt::CaseInsensitive) ||
        rest.contains(QStringLiteral("recipe"), Qt::CaseInsensitive))
        return {Marker::Header, {}};
    return {};
}

// One ingredient: the quantity (columns 1 to 7), the unit (9 and 10) and
// the text (from 12), or nothing when the line has not that shape.
struct Ingredient {
    QString quantity, unit, text;
};

std::optional<Ingredient> ReadIngredient(const QString &line)
{
    if (line.size() < 12 || line.at(7) != QLatin1Char(' ') || line.at(10) != QLatin1Char(' '))
        return std::nullopt;
    const QString quantity = TrimBlanks(line.left(7));
    for (QChar c : quantity) {
        if (!c.isDigit() && c != QLatin1Char('/') && c != QLatin1Char('.') && c != QLatin1Char(' ') &&
            c != QLatin1Char('-'))
            return std::nullopt;
    }
    const QString unit = TrimBlanks(line.mid(8, 2));
    if (!Units().contains(unit) && !unit.isEmpty())
        return std::nullopt;
    const QString text = TrimBlanks(line.mid(11));
    if (text.isEmpty() && quantity.isEmpty())
        return std::nullopt;
    return Ingredient{quantity, unit, text};
}

QString IngredientLine(const Ingredient &i)
{
    QStringList parts;
    for (const QString &p : {i.quantity, i.unit, i.text}) {
        if (!p.isEmpty())
            parts << p;
    }
    return parts.join(QLatin1Char(' '));
}

// A continuation ("-- finely chopped") goes on the ingredient before it.
bool IsContinuation(const Ingredient &i)
{
    return i.quantity.isEmpty() && i.unit.isEmpty() && i.text.startsWith(QLatin1Char('-'));
}

QString ContinuationText(const QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && text.at(n) == QLatin1Char('-'))
        ++n;
    return TrimBlanks(text.mid(n));
}

bool IsWide(QChar c)
{
    return c.unicode() >= 0x2E80;
}

// Lines a writer wrapped, joined again: with a blank, except between
// characters of scripts written without blanks.
void JoinWrapped(QString &paragraph, const QString &line)
{
    if (paragraph.isEmpty()) {
        paragraph = line;
        return;
    }
    if (!(IsWide(paragraph.back()) && IsWide(line.front())))
        paragraph += QLatin1Char(' ');
    paragraph += line;
}

struct Block {
    QStringList lines;
    int number = 0; // the recipe's place in the file, 1-based
};

// The ingredients of one column section, as one list: the left column
// first, then the right, as a reader reads them down.
struct IngredientColumns {
    QStringList left, right;
    QStringList *last = nullptr;

    void add(QStringList &column, const Ingredient &i)
    {
        if (IsContinuation(i) && !column.isEmpty()) {
            const QString more = ContinuationText(i.text);
            if (!more.isEmpty())
                column.last() += QLatin1Char(' ') + more;
        } else {
            column << IngredientLine(i);
        }
        last = &column;
    }
    void flushInto(QStringList &out)
    {
        out << left << right;
        left.clear();
        right.clear();
    }
};

std::optional<WebRecipe> ReadRecipe(const Block &block, QString *why)
{
    WebRecipe r;
    QStringList categories;
    QString yield;
    qsizetype i = 0;
    const QStringList &lines = block.lines;
    static const QRegularExpression field(QStringLiteral("^\\s*(title|categories|yield|servings)\\s*:\\s*(.*)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // The header: its fields up to the first line that is not one, past
    // the blank lines around them.
    while (i < lines.size() && IsBlank(lines[i]))
        ++i;
    for (; i < lines.size(); ++i) {
        const auto m = field.match(lines[i]);
        if (!m.hasMatch())
            break;
        const QString name = m.captured(1).toLower();
        const QString value = TrimBlanks(m.captured(2));
        if (name == QLatin1String("title"))
            r.name = value;
        else if (name == QLatin1String("categories")) {
            for (const QString &c : value.split(QLatin1Char(','))) {
                const QString t = TrimBlanks(c);
                if (!t.isEmpty() && t.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0)
                    categories << t;
            }
        } else {
            bool number = false;
            value.toDouble(&number);
            yield = number ? value + QStringLiteral("人分") : value;
        }
    }
    if (r.name.isEmpty()) {
        *why = QStringLiteral("題名がありません");
        return std::nullopt;
    }

    // The ingredients, then from the first line of another shape the
    // directions.
    IngredientColumns columns;
    for (; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (IsBlank(line))
            continue;
        if (const Marker mark = ReadMarker(line); mark.kind == Marker::Section) {
            columns.flushInto(r.ingredients);
            if (!mark.caption.isEmpty())
                r.ingredients << mark.caption;
            continue;
        }
        const auto whole = ReadIngredient(line);
        if (!whole)
            break;
        // Two columns when the part from column 42 has an ingredient's
        // shape of its own; else one long ingredient.
        const auto right =
            line.size() > 41 && line.at(40) == QLatin1Char(' ') ? ReadIngredient(line.mid(41)) : std::nullopt;
        const auto left = right ? ReadIngredient(line.left(41)) : std::nullopt;
        if (right && left) {
            columns.add(columns.left, *left);
            columns.add(columns.right, *right);
        } else {
            columns.add(columns.left, *whole);
        }
    }
    columns.flushInto(r.ingredients);

    // The directions; the sections "特徴" and "備考" this program writes
    // after them hold the recipe's features and notes.
    QString paragraph;
    QStringList notes;
    bool notesGiven = false;
    QStringList *into = &r.method;
    auto endParagraph = [&] {
        if (!paragraph.isEmpty())
            *into << paragraph;
        paragraph.clear();
    };
    for (; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (IsBlank(line)) {
            endParagraph();
            continue;
        }
        if (const Marker mark = ReadMarker(line); mark.kind == Marker::Section) {
            endParagraph();
            if (mark.caption == QStringLiteral("特徴")) {
                into = &r.feature;
            } else if (mark.caption == QStringLiteral("備考")) {
                into = &notes;
                notesGiven = true;
            } else {
                into = &r.method;
                if (!mark.caption.isEmpty())
                    r.method << mark.caption;
            }
            continue;
        }
        // A numbered line starts a step of its own.
        if (StartsNumbered(TrimBlanks(line)))
            endParagraph();
        JoinWrapped(paragraph, TrimBlanks(line));
    }
    endParagraph();
    r.method = NumberedSteps(r.method);

    if (!categories.isEmpty())
        r.keyword = categories.first();
    if (notesGiven) {
        r.notes = notes;
        return r;
    }
    if (!categories.isEmpty())
        r.notes << QStringLiteral("分類: ") + categories.join(QStringLiteral(", "));
    if (!yield.isEmpty())
        r.notes << QStringLiteral("分量: ") + yield;
    return r;
}

} // namespace

bool IsMealMasterUnit(const QString &unit)
{
    return Units().contains(unit);
}

QString MealMasterText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) {
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        return text;
    }
    // Accented letters lie at 0x80..0xA5 in code page 437 and at
    // 0xC0..0xFF in Latin-1, where 0x80..0x9F are Windows' quotes and
    // dashes: a Latin-1 letter weighs double. The degree sign (0xF8 in
    // 437) says nothing, nor do runs of one byte (437's drawn lines).
    qsizetype dos = 0, latin = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto u = static_cast<unsigned char>(bytes[i]);
        if (u < 0x80 || (i > 0 && bytes[i - 1] == bytes[i]) || (i + 1 < bytes.size() && bytes[i + 1] == bytes[i]))
            continue;
        if (u <= 0xA5)
            ++dos;
        else if (u >= 0xC0 && u != 0xF8)
            latin += 2;
    }
    text.clear();
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u < 0x80)
            text += QChar(char16_t(u));
        else if (dos >= latin)
            text += QChar(kCp437[u - 0x80]);
        else if (u < 0xA0)
            text += QChar(kWindowsC1[u - 0x80]);
        else
            text += QChar(char16_t(u));
    }
    return text;
}

bool LooksLikeMealMaster(const QByteArray &bytes)
{
    const QStringList lines = SplitLines(MealMasterText(bytes.left(64 * 1024)));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (ReadMarker(lines[i]).kind != Marker::Header)
            continue;
        for (qsizetype j = i + 1; j < lines.size() && j <= i + 6; ++j) {
            if (lines[j].contains(QStringLiteral("Title:"), Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

MealMasterRead ReadMealMaster(const QByteArray &bytes)
{
    if (bytes.size() > MealMasterLimit::File)
        throw FileError(QStringLiteral("ファイルが大きすぎます (%1 MB まで)").arg(MealMasterLimit::File >> 20));
    const QStringList lines = SplitLines(MealMasterText(bytes));
    QList<Block> blocks;
    Block *open = nullptr;
    int count = 0;
    for (const QString &line : lines) {
        const Marker mark = ReadMarker(line);
        if (mark.kind == Marker::Header) {
            // A header with no end line before it ends the recipe before.
            if (count >= MealMasterLimit::Recipes)
                break;
            blocks.append(Block{{}, ++count});
            open = &blocks.last();
        } else if (mark.kind == Marker::End) {
            open = nullptr;
        } else if (open) {
            open->lines << line;
        }
    }
    if (blocks.isEmpty())
        throw FileError(QStringLiteral("MealMaster のレシピが見つかりません"));
    MealMasterRead read;
    for (const Block &block : blocks) {
        QString why;
        if (auto r = ReadRecipe(block, &why))
            read.recipes << std::move(*r);
        else
            read.skipped << QStringLiteral("%1番目のレシピ: %2").arg(block.number).arg(why);
    }
    return read;
}
