// The shopping list page as the user meets it: the list and totals it
// shows for a planned week, ticks that stay with the plan, and the list
// going to a file, the clipboard and one printed sheet.
#include "common/qtdesktop.h"
#include "output/shoppingsheet.h"
#include "plan/shoppinglistview.h"
#include "store/mealplan.h"
#include "support/fakedesktop.h"
#include "support/modaldriver.h"
#include "support/scripteddialogs.h"
#include "support/tempfolder.h"
#include "widgets/qtdialogs.h"

#include <QClipboard>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

// Failures show the text, not its UTF-16 units.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QString kCurry = QStringLiteral("20261201000000");
const QString kSoup = QStringLiteral("20261202000000");

// Two recipes planned in the week of Monday 14 December 2026: curry on
// Tuesday and (one and a half times) on Wednesday, onion soup on Tuesday.
class ShoppingListViewTest : public ::testing::Test {
protected:
    ShoppingListViewTest()
    {
        recipe(kCurry, QStringLiteral("カレーライス"),
               {QStringLiteral("♥鶏もも肉 300g @350円"), QStringLiteral("たまねぎ 1個 @40円"),
                QStringLiteral("みかん 2〜3個"), QStringLiteral("塩 少々")});
        recipe(kSoup, QStringLiteral("オニオンスープ"), {QStringLiteral("タマネギ 2個 @80円")});
        WeekPlan week;
        week.monday = QDate(2026, 12, 14);
        week.dishes = {{QDate(2026, 12, 15), Meal::Breakfast, kCurry, {1, 1}, QStringLiteral("カレーライス")},
                       {QDate(2026, 12, 15), Meal::Lunch, kSoup, {1, 1}, QStringLiteral("オニオンスープ")},
                       {QDate(2026, 12, 16), Meal::Dinner, kCurry, {3, 2}, QStringLiteral("カレーライス")}};
        MealPlanStore(tmp.folders.DATA_FOLDER).save(week);
        desktop.clock = QDateTime(QDate(2026, 12, 17), QTime(9, 0));
    }

    void recipe(const QString &id, const QString &title, const QStringList &ingredients)
    {
        const QString dir = QStringLiteral("DATA/") + id + QLatin1Char('/');
        tmp.write(dir + QStringLiteral("VeDividi.ini"), QStringLiteral("TITLE=%1\r\n").arg(title).toUtf8());
        tmp.write(dir + QStringLiteral("Memo3.txt"), (ingredients.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
    }

    std::unique_ptr<ShoppingListView> view()
    {
        auto v = std::make_unique<ShoppingListView>(tmp.folders.DATA_FOLDER, dialogs, desktop);
        v->resize(900, 600);
        return v;
    }

    static QTreeWidget *items(QWidget &v) { return v.findChild<QTreeWidget *>(QStringLiteral("items")); }

    // The rows as shown: name, amount, price, dishes, and "済" when ticked.
    static QStringList rows(QTreeWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *r = list->topLevelItem(i);
            out << QStringList{r->checkState(0) == Qt::Checked ? QStringLiteral("済") : QStringLiteral("□"), r->text(0),
                               r->text(1), r->text(2), r->text(3)}
                       .join(QLatin1Char('|'));
        }
        return out;
    }

    // Ticks or unticks a row as the user does: the row made current, then
    // the space bar.
    static void toggle(QTreeWidget *list, int row)
    {
        list->setFocus();
        list->setCurrentItem(list->topLevelItem(row));
        ModalDriver::key(list, Qt::Key_Space);
    }

    static void click(QWidget &v, const char *button)
    {
        auto *b = v.findChild<QPushButton *>(QLatin1String(button));
        ASSERT_TRUE(b) << button;
        b->click();
    }

    QString planText() const { return QString::fromUtf8(tmp.read(QStringLiteral("DATA/Kondate/2026-W51.txt"))); }

    TempFolder tmp;
    FakeDesktop desktop;
    ScriptedDialogs dialogs;
};

TEST_F(ShoppingListViewTest, ShowsTheMergedItemsOfThisWeekWithTheDishesTheyComeFrom)
{
    auto v = view();
    EXPECT_EQ(v->findChild<QDateEdit *>(QStringLiteral("fromDate"))->date(), QDate(2026, 12, 14));
    EXPECT_EQ(v->findChild<QDateEdit *>(QStringLiteral("toDate"))->date(), QDate(2026, 12, 20));
    // The onions of both dishes merge; the range is listed as it stands,
    // once for each time the curry is made.
    EXPECT_EQ(rows(items(*v)),
              (QStringList{QStringLiteral("□|鶏もも肉|750g|875円|カレーライス"),
                           QStringLiteral("□|たまねぎ|4.5個|180円|カレーライス、オニオンスープ"),
                           QStringLiteral("□|みかん 2〜3個|||カレーライス"), QStringLiteral("□|塩|少々||カレーライス"),
                           QStringLiteral("□|みかん 2〜3個|||カレーライス")}));

    // Another range: Wednesday alone holds the curry once and a half.
    v->findChild<QDateEdit *>(QStringLiteral("fromDate"))->setDate(QDate(2026, 12, 16));
    EXPECT_EQ(v->to(), QDate(2026, 12, 20));
    EXPECT_EQ(rows(items(*v)).first(), QStringLiteral("□|鶏もも肉|450g|525円|カレーライス"));
    // The start moved past the end takes the end along.
    v->findChild<QDateEdit *>(QStringLiteral("fromDate"))->setDate(QDate(2026, 12, 22));
    EXPECT_EQ(v->to(), QDate(2026, 12, 22));
    EXPECT_EQ(items(*v)->topLevelItemCount(), 0);
    EXPECT_FALSE(v->findChild<QLabel *>(QStringLiteral("notes"))->text().isEmpty());
    click(*v, "thisWeek");
    EXPECT_EQ(v->from(), QDate(2026, 12, 14));
    EXPECT_EQ(items(*v)->topLevelItemCount(), 5);
    // The page as it looks, for the documentation, when a file is named.
    if (const QString shot = qEnvironmentVariable("KITCHORA_SHOPPING_SHOT"); !shot.isEmpty()) {
        EXPECT_TRUE(v->grab().save(shot));
    }
}

TEST_F(ShoppingListViewTest, TheDayTotalsAndTheWeekTotalAreThoseOfTheToolsShop)
{
    auto v = view();
    const QTreeWidget *days = v->findChild<QTreeWidget *>(QStringLiteral("dayTotals"));
    ASSERT_EQ(days->topLevelItemCount(), 2);
    // Tuesday: the curry's 390 and the soup's 80; Wednesday: 390 x 1.5.
    EXPECT_EQ(days->topLevelItem(0)->text(0), QStringLiteral("12/15 (火)"));
    EXPECT_EQ(days->topLevelItem(0)->text(1), QStringLiteral("470円"));
    EXPECT_EQ(days->topLevelItem(1)->text(0), QStringLiteral("12/16 (水)"));
    EXPECT_EQ(days->topLevelItem(1)->text(1), QStringLiteral("585円"));

    QProcess tool;
    tool.start(QStringLiteral(KITCHORA_TOOL_PATH),
               {QStringLiteral("--data"), tmp.folders.DATA_FOLDER, QStringLiteral("shop"), QStringLiteral("--from"),
                QStringLiteral("2026-12-14"), QStringLiteral("--to"), QStringLiteral("2026-12-20")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QStringList out =
        QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(out.isEmpty());
    ASSERT_TRUE(out.last().startsWith(QStringLiteral("@合計="))) << out.last().toStdString();
    EXPECT_EQ(v->findChild<QLabel *>(QStringLiteral("total"))->text(), out.last().mid(4) + QStringLiteral("円"));
    EXPECT_EQ(out.last(), QStringLiteral("@合計=1055"));
    EXPECT_EQ(out.size() - 1, items(*v)->topLevelItemCount());
}

TEST_F(ShoppingListViewTest, TicksAreKeptInThePlanAndSurviveAReload)
{
    auto v = view();
    toggle(items(*v), 1);
    EXPECT_TRUE(planText().contains(QStringLiteral("済\tたまねぎ\r\n"))) << planText().toStdString();

    // The plan's own page adds a dish meanwhile: the tick is written into
    // the file as it is now, and the dish stays.
    MealPlanStore plans(tmp.folders.DATA_FOLDER);
    WeekPlan week = plans.week(QDate(2026, 12, 14));
    week.dishes << PlannedRecipe{QDate(2026, 12, 18), Meal::Other, kSoup, {1, 1}, QStringLiteral("オニオンスープ")};
    plans.save(week);
    toggle(items(*v), 3);
    EXPECT_TRUE(planText().contains(QStringLiteral("2026-12-18\tその他\t%1").arg(kSoup))) << planText().toStdString();

    auto again = view();
    const QStringList shown = rows(items(*again));
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("済|たまねぎ|6.5個"))) << shown[1].toStdString();
    EXPECT_TRUE(shown[3].startsWith(QStringLiteral("済|塩|"))) << shown[3].toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("□|"))) << shown[0].toStdString();

    toggle(items(*again), 1);
    EXPECT_FALSE(planText().contains(QStringLiteral("たまねぎ"))) << planText().toStdString();
    again->reload();
    EXPECT_TRUE(rows(items(*again))[1].startsWith(QStringLiteral("□|たまねぎ")));
    EXPECT_TRUE(dialogs.asked.isEmpty());
}

// A tick that cannot be written is said so, and the list shows again what
// the plan holds.
TEST_F(ShoppingListViewTest, ATickThatCannotBeWrittenIsToldAndUndone)
{
    auto v = view();
    const QString file = tmp.folders.DATA_FOLDER + QStringLiteral("Kondate/2026-W51.txt");
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkpath(file));
    dialogs.answerMessage(MessageResult::Ok);
    toggle(items(*v), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].startsWith(QStringLiteral("買った印を献立に書き込めません。")));
    EXPECT_TRUE(QFileInfo(file).isDir());
    EXPECT_EQ(items(*v)->topLevelItemCount(), 0) << "the plan as it is now: nothing to buy";
}

// Saved through the real save dialog: the name typed there, the file as the
// program writes text files (UTF-8, CR LF after every line).
TEST_F(ShoppingListViewTest, SaveWritesTheListAsATextFileThroughTheSaveDialog)
{
    QtDialogs real;
    ShoppingListView v(tmp.folders.DATA_FOLDER, real, desktop);
    ModalDriver driver;
    const QString typed = tmp.file(QStringLiteral("かいもの"));
    driver.when<QFileDialog>([&](QFileDialog *d) {
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text(), QStringLiteral("買い物リスト 2026-12-14.txt"));
        name->setText(typed);
        ModalDriver::press(d, QDialogButtonBox::AcceptRole);
    });
    click(v, "save");
    const QByteArray bytes = tmp.read(QStringLiteral("かいもの.txt"));
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
    const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[0], QStringLiteral("買い物リスト 2026-12-14 〜 2026-12-20"));
    EXPECT_TRUE(lines.contains(QStringLiteral("□\tみかん 2〜3個\t\t\tカレーライス")));
    EXPECT_TRUE(lines.contains(QStringLiteral("12/16 (水)\t585円")));
    EXPECT_TRUE(lines.contains(QStringLiteral("合計\t1055円")));
}

TEST_F(ShoppingListViewTest, CopyPutsTheListOnTheClipboard)
{
    QtDesktop session;
    ShoppingListView v(tmp.folders.DATA_FOLDER, dialogs, session);
    v.setWeek(QDate(2026, 12, 16));
    toggle(items(v), 0);
    QGuiApplication::clipboard()->clear();
    click(v, "copy");
    const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("済\t鶏もも肉\t750g\t875円\tカレーライス")))
        << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("□\tたまねぎ\t4.5個\t180円\tカレーライス、オニオンスープ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("合計\t1055円")));
}

// Counts the dark pixels of IMAGE inside RECT.
int Ink(const QImage &image, const QRect &rect)
{
    int dark = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

// However long the list, every item lands on the one sheet, on a line of
// its own with something drawn on it.
TEST(ShoppingSheetDrawing, EveryItemIsDrawnOnTheOneSheet)
{
    for (const int count : {3, 60, 250}) {
        SCOPED_TRACE(count);
        ShoppingSheet sheet;
        sheet.heading = QStringLiteral("買い物リスト");
        for (int i = 0; i < count; ++i)
            sheet.items << ShoppingSheet::Item{i % 2 == 0, QStringLiteral("材料%1").arg(i), QStringLiteral("1個"),
                                               QStringLiteral("100円"), QStringLiteral("料理")};
        sheet.totals = {{QStringLiteral("12/15 (火)"), QStringLiteral("100円")},
                        {QStringLiteral("合計"), QStringLiteral("100円")}};
        QImage image(1240, 1754, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        const QList<QRect> lines = DrawShoppingSheet(painter, image.rect(), sheet);
        painter.end();
        ASSERT_EQ(lines.size(), count);
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(image.rect().contains(lines[i])) << i;
            EXPECT_GT(Ink(image, lines[i]), 0) << i;
            for (int j = 0; j < i; ++j)
                ASSERT_FALSE(lines[i].intersects(lines[j])) << i << " " << j;
        }
        // The totals come below the items, inside the sheet.
        int lowest = 0;
        for (const QRect &r : lines)
            lowest = std::max(lowest, r.bottom());
        EXPECT_GT(Ink(image, QRect(0, lowest + 1, image.width(), image.height() - lowest - 1)), 0);
        EXPECT_FALSE(image.copy(lines[0]) == image.copy(lines[1])) << "a ticked line differs from one not ticked";
    }
}

// The print button goes through the print dialog onto one sheet; the
// preview draws the same sheet.
TEST_F(ShoppingListViewTest, PrintsAndPreviewsOnOneSheet)
{
    auto v = view();
    dialogs.answerPrint(false);
    click(*v, "print");
    const QString pdf = tmp.file(QStringLiteral("preview.pdf"));
    dialogs.answerPreview(pdf);
    click(*v, "preview");
    ASSERT_EQ(dialogs.asked.size(), 2);
    EXPECT_EQ(dialogs.asked[0].kind, QStringLiteral("print"));
    // The sheet as it prints, for the documentation, when a file is named.
    if (const QString copy = qEnvironmentVariable("KITCHORA_SHOPPING_PRINT"); !copy.isEmpty()) {
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(pdf, copy));
    }
    const QByteArray bytes = tmp.read(QStringLiteral("preview.pdf"));
    ASSERT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 1)
        << "one sheet";
}

} // namespace
