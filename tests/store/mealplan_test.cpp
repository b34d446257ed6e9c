// The meal plan kept as a text file per week.
#include "common/textfile.h"
#include "store/mealplan.h"
#include "support/tempfolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened, so a missing file fails
// the comparison instead of stopping the test.
QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(MealPlan, AWeekIsWrittenAsOneTextFileAndReadBack)
{
    TempFolder tmp;
    const MealPlanStore store(tmp.folders.DATA_FOLDER);
    WeekPlan plan;
    plan.monday = QDate(2026, 12, 14);
    // The dishes are out of date order, and the expected file keeps the order given; sorting
    // happens only when dishes are read across days.
    plan.dishes = {
        {QDate(2026, 12, 16), Meal::Dinner, u"20261201123456"_s, {3, 2}, u"ぶり\t大根"_s},
        {QDate(2026, 12, 14), Meal::Breakfast, u"20261101080000"_s, {1, 1}, u"卵焼き"_s},
        {QDate(2026, 12, 20), Meal::Other, u"20261101080000"_s, {4, 3}, u"卵焼き"_s},
    };
    plan.checked = {u"鶏もも肉"_s};
    store.save(plan);

    // 2026-12-14 is the Monday of ISO week 51 of 2026.
    const QString file = tmp.folders.DATA_FOLDER + u"Kondate/2026-W51.txt"_s;
    // Fields are tab-separated, lines end in CRLF and the bytes are UTF-8. The tab inside a title
    // becomes a space. Times are written as 3/2 to 1.5, 1/1 to 1, and 4/3 left as a fraction.
    // Checked items follow 済.
    EXPECT_EQ(Bytes(file), u"2026-12-16\t夕\t20261201123456\t1.5\tぶり 大根\r\n"
                           "2026-12-14\t朝\t20261101080000\t1\t卵焼き\r\n"
                           "2026-12-20\tその他\t20261101080000\t4/3\t卵焼き\r\n"
                           "済\t鶏もも肉\r\n"_s.toUtf8());
    QStringList skipped;
    // Any day of the week finds its file; 12-19 is that week's Saturday.
    const WeekPlan back = store.week(QDate(2026, 12, 19), &skipped);
    EXPECT_TRUE(skipped.isEmpty()) << skipped.join(u'\n').toStdString();
    EXPECT_EQ(back.monday, plan.monday);
    // The title reads back with the space, so the expected dish is changed to match before
    // comparing.
    plan.dishes[0].title = u"ぶり 大根"_s;
    EXPECT_EQ(back.dishes, plan.dishes);
    EXPECT_EQ(back.checked, plan.checked);

    // In date and meal order, across weeks.
    const QList<PlannedRecipe> week = store.dishes(QDate(2026, 12, 14), QDate(2026, 12, 20));
    // Sorted by date, then meal: the 14th's breakfast first and the 20th's Other last, although
    // the file holds them in another order.
    ASSERT_EQ(week.size(), 3);
    EXPECT_EQ(week[0].meal, Meal::Breakfast);
    EXPECT_EQ(week[2].meal, Meal::Other);
    // Both ends count, and only the dinner on the 16th falls in 15 to 16.
    EXPECT_EQ(store.dishes(QDate(2026, 12, 15), QDate(2026, 12, 16)).size(), 1);

    // A week that holds nothing has no file.
    plan.dishes.clear();
    plan.checked.clear();
    store.save(plan);
    // Saving a week with no dishes and nothing checked removes its file.
    EXPECT_FALSE(QFile::exists(file));
}

TEST(MealPlan, AFileDamagedByHandLoadsWhatItCanAndLosesNothing)
{
    TempFolder tmp;
    const MealPlanStore store(tmp.folders.DATA_FOLDER);
    const QString file = tmp.folders.DATA_FOLDER + u"Kondate/2026-W51.txt"_s;
    // Only the first line and the last are loaded. The others have a bad date, a day in the next
    // week, an unknown meal, an ID that is not digits, times over the limit, and no tabs. The last
    // line has no title and still loads.
    const QStringList lines{
        u"2026-12-15\t昼\t20261201123456\t2\tカレー"_s,
        u"2026-12-32\t夕\t20261201123456\t1\t日付が違う"_s,
        u"2026-12-21\t夕\t20261201123456\t1\t次の週"_s,
        u"2026-12-15\t夜食\t20261201123456\t1\t食事が違う"_s,
        u"2026-12-15\t夕\t../etc\t1\tIDが違う"_s,
        u"2026-12-15\t夕\t20261201123456\t30\t倍数が大きすぎる"_s,
        u"メモ: 金曜は外食"_s,
        u"2026-12-18\t夕\t20261201123457\t0.5"_s,
    };
    QDir().mkpath(tmp.folders.DATA_FOLDER + u"Kondate"_s);
    WriteTextLines(file, lines);

    QStringList skipped;
    WeekPlan plan = store.week(QDate(2026, 12, 14), &skipped);
    ASSERT_EQ(plan.dishes.size(), 2);
    EXPECT_EQ(plan.dishes[0].title, u"カレー"_s);
    EXPECT_EQ(plan.dishes[1].times, (Fraction{1, 2}));
    EXPECT_EQ(skipped.size(), 6);
    for (int n : {2, 3, 4, 5, 6, 7})
        EXPECT_TRUE(skipped.join(u'\n').contains(u"%1 行目"_s.arg(n))) << n;

    // A save keeps every line it could not read, as it was.
    plan.dishes.removeFirst();
    store.save(plan);
    const QStringList written = ReadTextLines(file);
    // Each skipped line is written back unchanged, while the dish that was removed is gone.
    for (qsizetype n = 1; n < 7; ++n)
        EXPECT_TRUE(written.contains(lines[n])) << lines[n].toStdString();
    EXPECT_FALSE(written.contains(lines[0]));
}

TEST(MealPlan, WeeksAreIsoWeeksAcrossTheNewYear)
{
    struct Row {
        QDate day;
        QString file;
        QDate monday;
    };
    // 2026 starts on a Thursday, so its week 1 begins on 2025-12-29 and the year has 53 weeks.
    // Days up to Sunday 2027-01-03 still fall in 2026-W53.
    const Row rows[] = {
        {QDate(2026, 12, 14), u"2026-W51.txt"_s, QDate(2026, 12, 14)},
        {QDate(2026, 12, 20), u"2026-W51.txt"_s, QDate(2026, 12, 14)},
        {QDate(2026, 12, 31), u"2026-W53.txt"_s, QDate(2026, 12, 28)},
        {QDate(2027, 1, 3), u"2026-W53.txt"_s, QDate(2026, 12, 28)},
        {QDate(2027, 1, 4), u"2027-W01.txt"_s, QDate(2027, 1, 4)},
        {QDate(2025, 12, 29), u"2026-W01.txt"_s, QDate(2025, 12, 29)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(MealPlanStore::weekFileName(row.day), row.file);
        EXPECT_EQ(MealPlanStore::mondayOf(row.day), row.monday);
    }
    // A whole 20 is accepted, while 41/2 (20.5) and thirds are not.
    EXPECT_TRUE(MealPlanStore::validTimes({1, 2}));
    EXPECT_TRUE(MealPlanStore::validTimes({20, 1}));
    EXPECT_FALSE(MealPlanStore::validTimes({1, 3}));
    EXPECT_FALSE(MealPlanStore::validTimes({41, 2}));
}

// A backup's plan files are taken back by their names: only a week's own
// name stands for that week, the 53rd week only in a year that has one.
TEST(MealPlan, AWeekIsFoundByItsFileName)
{
    // 2027 has no week 53. W00, a one-digit week and any extra suffix do not name a week.
    const struct {
        QString name;
        QDate monday;
    } rows[] = {
        {u"2026-W51.txt"_s, QDate(2026, 12, 14)},
        {u"2026-W01.txt"_s, QDate(2025, 12, 29)},
        {u"2026-W53.txt"_s, QDate(2026, 12, 28)},
        {u"2027-W53.txt"_s, QDate()},
        {u"2026-W00.txt"_s, QDate()},
        {u"2026-W5.txt"_s, QDate()},
        {u"2026-W51.txt.bak"_s, QDate()},
        {u"notes.txt"_s, QDate()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        const std::optional<QDate> monday = MealPlanStore::weekOfFileName(row.name);
        EXPECT_EQ(monday.value_or(QDate()), row.monday);
        if (monday) {
            // Building the name again gives back the same text, so only a week's own spelling is
            // accepted.
            EXPECT_EQ(MealPlanStore::weekFileName(*monday), row.name);
        }
    }
}
