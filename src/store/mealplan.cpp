/*
 * Reads and writes the meal plan as one tab-separated text file per week, and answers questions
 * about weeks and ranges of days. week parses a file line by line, checking date, meal caption,
 * recipe ID and multiplier in turn; a line that fails any check goes unchanged into kept, and a
 * message goes into skipped when one is asked for. save writes dishes, then checked items, then
 * kept lines, so a load followed by a save keeps every line. dishes reads week after week through
 * week and sorts what falls in the range.
 */
#include "store/mealplan.h"

#include "common/errors.h"
#include "common/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>
#include <optional>

namespace {

const QString kChecked = QStringLiteral("済");

constexpr Meal kMeals[] = {Meal::Breakfast, Meal::Lunch, Meal::Dinner, Meal::Other};

std::optional<Meal> MealOf(const QString &name)
{
    for (Meal m : kMeals)
        if (MealPlanStore::mealName(m) == name)
            return m;
    return std::nullopt;
}

// "1", "1.5", "0.5", "3/2".
std::optional<Fraction> TimesOf(const QString &text)
{
    // Either up to three digits with up to two decimals, or up to three digits over up to three
    // digits, so the products below stay small.
    static const QRegularExpression number(QStringLiteral("^(\\d{1,3})(?:\\.(\\d{1,2}))?$|^(\\d{1,3})/(\\d{1,3})$"));
    const auto m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    Fraction f;
    // Group 1 is filled only by the decimal form. The decimals set the denominator: "1.5" gives
    // den 10 and num 1*10+5 = 15; "1" has no decimals, so den is 1 and the empty text adds 0.
    if (m.capturedLength(1) > 0) {
        const QString decimals = m.captured(2);
        f.den = decimals.size() == 2 ? 100 : decimals.size() == 1 ? 10 : 1;
        f.num = m.captured(1).toLongLong() * f.den + decimals.toLongLong();
    } else {
        f.num = m.captured(3).toLongLong();
        f.den = m.captured(4).toLongLong();
    }
    if (f.den == 0)
        return std::nullopt;
    // Reduced to lowest terms: 15/10 has gcd 5 and becomes 3/2, "0.50" becomes 1/2, and "0/5"
    // becomes 0/1 because gcd(0, 5) is 5.
    const qint64 g = std::gcd(f.num, f.den);
    if (g > 1) {
        f.num /= g;
        f.den /= g;
    }
    return f;
}

// The ID must name a single entry of the data folder: empty, "." and "..", any slash or backslash,
// and control characters (the field-separating tab among them) are refused.
bool IsPlainId(const QString &id)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        return false;
    for (QChar c : id)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32)
            return false;
    return true;
}

// A field of a line: tabs and line breaks in a dish name would break the
// line.
QString Field(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    return out;
}

// The multiplier as the file keeps it: a decimal, or a fraction "4/3".
QString TimesText(const Fraction &times)
{
    // When FractionText's text holds 'と', the file gets the plain "num/den" form instead;
    // otherwise FractionText's text is written as it is.
    const QString text = FractionText(times);
    return text.contains(QChar(u'と')) ? QStringLiteral("%1/%2").arg(times.num).arg(times.den) : text;
}

} // namespace

QString MealPlanStore::mealName(Meal meal)
{
    switch (meal) {
    case Meal::Breakfast:
        return QStringLiteral("朝");
    case Meal::Lunch:
        return QStringLiteral("昼");
    case Meal::Dinner:
        return QStringLiteral("夕");
    case Meal::Other:
        break;
    }
    return QStringLiteral("その他");
}

QDate MealPlanStore::mondayOf(const QDate &day)
{
    return day.addDays(1 - day.dayOfWeek());
}

// The year is the ISO week's year, which can differ from the date's year around New Year: a
// late-December date can fall in week 1 of the next year.
QString MealPlanStore::weekFileName(const QDate &day)
{
    int year = 0;
    const int week = day.weekNumber(&year);
    return QStringLiteral("%1-W%2.txt").arg(year).arg(week, 2, 10, QLatin1Char('0'));
}

std::optional<QDate> MealPlanStore::weekOfFileName(const QString &file)
{
    static const QRegularExpression name(QStringLiteral("^(\\d{4})-W(\\d{2})\\.txt$"));
    const auto m = name.match(file);
    if (!m.hasMatch())
        return std::nullopt;
    // Week 1 is the week that holds 4 January.
    const QDate monday = mondayOf(QDate(m.captured(1).toInt(), 1, 4)).addDays(7 * (m.captured(2).toInt() - 1));
    // Rebuilding the name from the computed Monday refuses week numbers the year does not have.
    // W00 lands in the previous year's last week, and W53 of a 52-week year lands in week 1 of the
    // next year, so in both cases the name differs from FILE.
    if (!monday.isValid() || weekFileName(monday) != file)
        return std::nullopt;
    return monday;
}

// Merged by value with contains, in OTHER's order, so an entry repeated inside OTHER is added only
// once.
bool MealPlanStore::merge(WeekPlan &into, const WeekPlan &other)
{
    bool changed = false;
    for (const PlannedRecipe &r : other.dishes) {
        if (!into.dishes.contains(r)) {
            into.dishes << r;
            changed = true;
        }
    }
    for (const QString &item : other.checked) {
        if (!into.checked.contains(item)) {
            into.checked << item;
            changed = true;
        }
    }
    for (const QString &line : other.kept) {
        if (!into.kept.contains(line)) {
            into.kept << line;
            changed = true;
        }
    }
    return changed;
}

// Compared by cross-multiplying, with no division: 1/2 passes because 1*2 >= 2, 2/5 fails because
// 4 < 5, and 41/2 fails because 41 > 20*2.
bool MealPlanStore::validTimes(const Fraction &times)
{
    // 1/2 <= times <= 20
    return times.den > 0 && times.num * 2 >= times.den && times.num <= 20 * times.den;
}

MealPlanStore::MealPlanStore(const QString &dataFolder) : m_folder(QDir(dataFolder).filePath(folderName())) {}

QString MealPlanStore::weekPath(const QDate &day) const
{
    return m_folder + QLatin1Char('/') + weekFileName(day);
}

WeekPlan MealPlanStore::week(const QDate &day, QStringList *skipped) const
{
    WeekPlan plan;
    plan.monday = mondayOf(day);
    const QString path = weekPath(day);
    if (!FileToRead(path))
        return plan;
    const QStringList lines = ReadTextLines(path);
    const QDate sunday = plan.monday.addDays(6);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString &line = lines[n];
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        // The whole line goes into kept so that save writes it back; the message names the week's
        // file and the line number counted from 1.
        auto skip = [&](const QString &why) {
            plan.kept << line;
            if (skipped)
                *skipped << QStringLiteral("%1 の %2 行目: %3").arg(weekFileName(day)).arg(n + 1).arg(why);
        };
        // A checked item needs exactly two fields. A "済" line with more fields falls through to
        // the checks below and is kept as unread.
        if (f.size() == 2 && f[0] == kChecked) {
            plan.checked << f[1];
            continue;
        }
        if (f.size() < 4) {
            skip(QStringLiteral("読めない行です"));
            continue;
        }
        PlannedRecipe r;
        r.date = QDate::fromString(f[0], Qt::ISODate);
        if (!r.date.isValid() || r.date < plan.monday || r.date > sunday) {
            skip(QStringLiteral("この週の日付ではありません: %1").arg(f[0]));
            continue;
        }
        const auto meal = MealOf(f[1]);
        if (!meal) {
            skip(QStringLiteral("食事は 朝、昼、夕、その他 のどれかです: %1").arg(f[1]));
            continue;
        }
        r.meal = *meal;
        if (!IsPlainId(f[2])) {
            skip(QStringLiteral("レシピの ID が読めません"));
            continue;
        }
        r.id = f[2];
        const auto times = TimesOf(f[3]);
        if (!times || !validTimes(*times)) {
            skip(QStringLiteral("倍数は 0.5 から 20 までです: %1").arg(f[3]));
            continue;
        }
        r.times = *times;
        // Fields after the fourth are joined with spaces, so a hand-edited title that holds tabs
        // still loads as one title.
        r.title = f.mid(4).join(QLatin1Char(' '));
        plan.dishes << r;
    }
    return plan;
}

void MealPlanStore::save(const WeekPlan &plan) const
{
    QStringList lines;
    for (const PlannedRecipe &r : plan.dishes)
        lines << QStringList{r.date.toString(Qt::ISODate), mealName(r.meal), r.id, TimesText(r.times), Field(r.title)}
                     .join(QLatin1Char('\t'));
    for (const QString &item : plan.checked)
        lines << kChecked + QLatin1Char('\t') + Field(item);
    lines << plan.kept;
    const QString path = weekPath(plan.monday);
    // A week with nothing left removes its file instead of leaving an empty one; a file that is
    // already gone is not an error.
    if (lines.isEmpty()) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            throw FileError(QStringLiteral("献立のファイルを消せません: %1").arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (!QDir().mkpath(m_folder))
        throw FileError(QStringLiteral("フォルダを作れません: %1").arg(QDir::toNativeSeparators(m_folder)));
    WriteTextLines(path, lines);
}

QList<PlannedRecipe> MealPlanStore::dishes(const QDate &from, const QDate &to, QStringList *skipped) const
{
    QList<PlannedRecipe> out;
    // Starts at the Monday of from's week and reads one week file at a time until the Monday is
    // past to; messages from every week collect in the same skipped list.
    for (QDate monday = mondayOf(from); monday <= to; monday = monday.addDays(7)) {
        for (const PlannedRecipe &r : week(monday, skipped).dishes)
            if (r.date >= from && r.date <= to)
                out << r;
    }
    // Sorted by date, then by meal in enum order (breakfast, lunch, dinner, other); the stable
    // sort keeps dishes of the same meal in file order.
    std::stable_sort(out.begin(), out.end(), [](const PlannedRecipe &a, const PlannedRecipe &b) {
        return a.date < b.date || (a.date == b.date && int(a.meal) < int(b.meal));
    });
    return out;
}
