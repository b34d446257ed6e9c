// The meal plan's tab in the window: shown, filled by dragging rows of the
// list and by the page's command, changed in place, and always written at
// once to the week's file, as a user works it with the mouse and the keys.
#include "app/shellfixture.h"

#include "navigation/recipelist.h"
#include "navigation/tabbar.h"
#include "page/recipepage.h"
#include "plan/plandialog.h"
#include "plan/planview.h"
#include "store/mealplan.h"
#include "store/recipeindex.h"
#include "widgets/picturebox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

const QByteArray AcceptedIni = "WIN_LEFT = 0\r\nWIN_TOP = 0\r\nWIN_WIDTH = 800\r\nWIN_HEIGHT = 1000\r\n"
                               "ICONDLGVISIBLE = 0\r\nAPPMODE = 1\r\n";

const QString Buri = QStringLiteral("202601010001");
const QString Miso = QStringLiteral("202601010002");
const QString Niku = QStringLiteral("202601010003");

// A started window, shown and active, with three recipes in the list:
// ぶり大根, 味噌汁 and 肉じゃが. Its clock stands on Sunday 2026-12-13.
struct PlanShell : Shell {
    TFormMain &f;
    PlanView &plan;

    PlanShell() : f(startWithRecipes()), plan(*f.planView())
    {
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        QCoreApplication::processEvents();
    }
    ~PlanShell() { f.close(); }

    TFormMain &startWithRecipes()
    {
        tmp.write("StartUp.ini", AcceptedIni);
        recipe(Buri, QStringLiteral("ぶり大根"));
        recipe(Miso, QStringLiteral("味噌汁"));
        recipe(Niku, QStringLiteral("肉じゃが"));
        return start();
    }
    void recipe(const QString &id, const QString &title)
    {
        tmp.write(QStringLiteral("DATA/%1/VeDividi.ini").arg(id),
                  (QStringLiteral("TITLE = ") + title + "\r\n").toUtf8());
    }

    QDate today() const { return desktop.clock.date(); }
    QDate monday() const { return MealPlanStore::mondayOf(today()); }
    QString weekFile(const QDate &day) const
    {
        return tmp.file(QStringLiteral("DATA/Kondate/") + MealPlanStore::weekFileName(day));
    }
    // The week's file as written, and the dishes read back from it.
    QStringList fileLines(const QDate &day) const
    {
        return QString::fromUtf8(tmp.read(QStringLiteral("DATA/Kondate/") + MealPlanStore::weekFileName(day)))
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    QList<PlannedRecipe> stored(const QDate &day) const
    {
        return MealPlanStore(f.appFolders().DATA_FOLDER).week(day).dishes;
    }
    void writeWeek(const QDate &day, const QStringList &lines)
    {
        tmp.write(QStringLiteral("DATA/Kondate/") + MealPlanStore::weekFileName(day),
                  (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    }

    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : &f, Qt::Key(k), m);
    }
    void toPlan() { key(Qt::Key_3, Qt::ControlModifier); }

    // The captions of one meal's dishes, top to bottom.
    QStringList captions(int dayOfWeek, Meal meal) const
    {
        QStringList out;
        for (PlannedDishItem *item : plan.cell(dayOfWeek, meal)->items())
            out << item->caption();
        return out;
    }

    // The centre of a list row, in the list picture.
    QPoint rowCentre(qint32 row) const
    {
        const TRect b = f.recipeList()->view().BOX.value(row);
        return {(b.LEFT + b.RIGHT) / 2, (b.TOP + b.BOTTOM) / 2};
    }
};

// What a press and a move on `source` set off: the data of the drag it
// started, copied (the drag goes once it has ended); none when no drag
// started. The press ends with a release where the move went.
std::unique_ptr<QMimeData> StartDrag(QWidget *source, QPoint from)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // earlier drags
    const QPoint to = from + QPoint(QApplication::startDragDistance() + 5, 0);
    QTest::mousePress(source, Qt::LeftButton, {}, from);
    QTest::mouseMove(source, to);
    const auto *drag = source->findChild<QDrag *>();
    std::unique_ptr<QMimeData> copy;
    if (drag && drag->mimeData()) {
        copy = std::make_unique<QMimeData>();
        for (const QString &format : drag->mimeData()->formats())
            copy->setData(format, drag->mimeData()->data(format));
    }
    QTest::mouseRelease(source, Qt::LeftButton, {}, to);
    return copy;
}

// A drag carrying `mime` over `target` at `at`, as the window delivers it:
// entry and move, then the drop (or, with `drop` false, the pointer leaves
// again). Whether the target would take the drop there.
bool DragOver(QWidget *target, QPoint at, const QMimeData *mime, bool drop = true)
{
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!drop || !move.isAccepted()) {
        QDragLeaveEvent leave;
        QApplication::sendEvent(target, &leave);
        return move.isAccepted();
    }
    QDropEvent dropped(QPointF(at), actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    // The drop is taken in once the drag has ended.
    QCoreApplication::processEvents();
    return dropped.isAccepted();
}

// Shows the add dialog's widgets to the test, then works them.
void OnPlanDialog(PlanShell &s, const std::function<void(PlanDialog &)> &work)
{
    s.modal.push_back([work](QDialog &d) {
        d.show();
        auto *dialog = qobject_cast<PlanDialog *>(&d);
        ASSERT_NE(dialog, nullptr);
        work(*dialog);
    });
}

} // namespace

TEST(PlanTab, StandsAfterTheTwoTabsAndIsReachedByItsTabAndKeys)
{
    PlanShell s;
    TabBar &tabs = *s.f.tabBar();
    const MyTabSet &plan = tabs.MYTAB[ItemIndex(View::Plan)];
    EXPECT_EQ(plan.CAP, QStringLiteral(" 献立 "));
    EXPECT_EQ(plan.BOX.LEFT, tabs.MYTAB[ItemIndex(View::Page)].BOX.RIGHT + 2);
    EXPECT_EQ(plan.BOX.BOTTOM, TabBar::TABHEIGHT);

    // The tab clicked: the plan below the strip, nothing of the list or the search box.
    QTest::mouseClick(s.f.tabStripBox(), Qt::LeftButton, {}, QPoint((plan.BOX.LEFT + plan.BOX.RIGHT) / 2, 12));
    EXPECT_EQ(tabs.view(), View::Plan);
    EXPECT_TRUE(s.plan.isVisible());
    EXPECT_FALSE(s.f.listArea()->isVisible());
    EXPECT_FALSE(s.f.searchEntry()->isVisible());
    EXPECT_FALSE(s.f.pageArea()->isVisible());
    // The plan's panel lies where the list's does.
    EXPECT_EQ(s.plan.geometry().top(), s.f.tabStripBox()->geometry().top() + 30);
    // The keys of the list's and the page's own commands do nothing here.
    s.key(Qt::Key_M, Qt::ControlModifier);
    s.key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(tabs.view(), View::Plan);

    // In the page view the third tab leaves the strip's leftmost button free.
    s.key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_LT(plan.BOX.RIGHT, tabs.commandBox(PageCommand::Save).LEFT);

    // Ctrl+Tab goes round the three views in the order of their tabs.
    const View round[] = {View::Plan, View::List, View::Page, View::Plan};
    for (View v : round) {
        s.key(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(tabs.view(), v);
    }
    EXPECT_FALSE(s.f.listArea()->isVisible());
    s.key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(tabs.view(), View::List);
    EXPECT_FALSE(s.plan.isVisible());
    EXPECT_TRUE(s.f.listArea()->isVisible());
    s.toPlan();
    s.key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(tabs.view(), View::Page);
    EXPECT_FALSE(s.plan.isVisible());
    EXPECT_TRUE(s.f.pageArea()->isVisible());
    EXPECT_TRUE(s.dialogs.asked.isEmpty());
}

TEST(PlanTab, ShowsAWeekFromMondayWithTodayMarkedAndMovesByWeeks)
{
    PlanShell s;
    s.toPlan();
    const QDate monday(2026, 12, 7);
    ASSERT_EQ(s.plan.week(), monday);
    auto *label = s.plan.findChild<QLabel *>(QStringLiteral("weekLabel"));
    EXPECT_EQ(label->text(), QStringLiteral("2026年12月7日 〜 12月13日"));
    for (int d = 1; d <= 7; ++d) {
        const auto *day = s.plan.findChild<QLabel *>(QStringLiteral("day%1").arg(d));
        EXPECT_EQ(day->property("today").toBool(), d == 7) << d; // the clock's Sunday
        EXPECT_EQ(s.plan.cell(d, Meal::Breakfast)->day(), monday.addDays(d - 1));
    }
    EXPECT_TRUE(s.plan.findChild<QLabel *>(QStringLiteral("day1"))->text().startsWith(QStringLiteral("12/7 (月)")));

    auto *previous = s.plan.findChild<QPushButton *>(QStringLiteral("previousWeekButton"));
    auto *next = s.plan.findChild<QPushButton *>(QStringLiteral("nextWeekButton"));
    auto *thisWeek = s.plan.findChild<QPushButton *>(QStringLiteral("thisWeekButton"));
    EXPECT_FALSE(thisWeek->isEnabled());
    // Next week holds a dish; this one does not show it.
    s.writeWeek(monday.addDays(7), {QStringLiteral("2026-12-15\t朝\t%1\t1\t味噌汁").arg(Miso)});
    EXPECT_TRUE(s.captions(2, Meal::Breakfast).isEmpty());
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(s.plan.week(), monday.addDays(7));
    EXPECT_EQ(label->text(), QStringLiteral("2026年12月14日 〜 12月20日"));
    EXPECT_EQ(s.captions(2, Meal::Breakfast), QStringList{QStringLiteral("味噌汁")});
    EXPECT_FALSE(s.plan.findChild<QLabel *>(QStringLiteral("day7"))->property("today").toBool());
    EXPECT_TRUE(thisWeek->isEnabled());
    QTest::mouseClick(previous, Qt::LeftButton);
    QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_EQ(s.plan.week(), monday.addDays(-7));
    QTest::mouseClick(thisWeek, Qt::LeftButton);
    EXPECT_EQ(s.plan.week(), monday);
    EXPECT_TRUE(s.captions(2, Meal::Breakfast).isEmpty());
    // Across the turn of the year, a week belongs to the year of its Thursday.
    s.plan.showWeek(QDate(2027, 1, 1));
    EXPECT_EQ(s.plan.week(), QDate(2026, 12, 28));
    EXPECT_EQ(label->text(), QStringLiteral("2026年12月28日 〜 1月3日"));
}

TEST(PlanTab, ARowDraggedFromTheListOverThePlansTabIsPlannedForTheMealItIsDroppedOn)
{
    PlanShell s;
    RecipeList &list = *s.f.recipeList();
    ASSERT_EQ(list.RECIPEMENU.COUNT, 3);
    const QString id = list.RECIPEMENU.RECIPEDIR.value(1);
    const QString title = list.RECIPEMENU.NAME.value(1);
    const TRect tab = s.f.tabBar()->MYTAB[ItemIndex(View::Plan)].BOX;
    const QPoint overTab((tab.LEFT + tab.RIGHT) / 2, 12);

    // The row pressed and dragged: it carries its recipe, and opens nothing.
    const std::unique_ptr<QMimeData> row = StartDrag(list.listImage, s.rowCentre(1));
    ASSERT_NE(row, nullptr);
    const std::optional<DraggedRecipe> carried = RecipeList::draggedRecipe(row.get());
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->dir, id);
    EXPECT_EQ(carried->title, title);
    EXPECT_EQ(s.f.tabBar()->view(), View::List);

    // Over the strip away from the plan's tab nothing happens; over the tab the plan opens.
    EXPECT_FALSE(DragOver(s.f.tabStripBox(), QPoint(tab.RIGHT + 100, 12), row.get()));
    EXPECT_EQ(s.f.tabBar()->view(), View::List);
    EXPECT_FALSE(DragOver(s.f.tabStripBox(), overTab, row.get()));
    EXPECT_EQ(s.f.tabBar()->view(), View::Plan);
    EXPECT_TRUE(s.plan.isVisible());
    QCoreApplication::processEvents(); // the plan laid out

    // Dropped on Tuesday's 昼.
    MealCell *lunch = s.plan.cell(2, Meal::Lunch);
    EXPECT_TRUE(DragOver(lunch, lunch->rect().center(), row.get()));
    ASSERT_EQ(s.stored(s.today()).size(), 1);
    EXPECT_EQ(s.stored(s.today()).first(), (PlannedRecipe{QDate(2026, 12, 8), Meal::Lunch, id, Fraction{1, 1}, title}));
    EXPECT_EQ(s.captions(2, Meal::Lunch), QStringList{title});
    // A second one below the first, over a dish already there.
    const std::unique_ptr<QMimeData> other = StartDrag(list.listImage, s.rowCentre(0));
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(DragOver(lunch, lunch->items().first()->geometry().center(), other.get()));
    EXPECT_EQ(s.captions(2, Meal::Lunch), (QStringList{title, list.RECIPEMENU.NAME.value(0)}));
    EXPECT_TRUE(s.dialogs.asked.isEmpty());

    // Anything else is not taken: text, or a file (which the window opens).
    QMimeData text;
    text.setText(QStringLiteral("ぶり大根"));
    EXPECT_FALSE(DragOver(lunch, lunch->rect().center(), &text));
    EXPECT_EQ(s.stored(s.today()).size(), 2);

    // A press and a release on a row still open it.
    s.key(Qt::Key_1, Qt::ControlModifier);
    QTest::mouseClick(list.listImage, Qt::LeftButton, {}, s.rowCentre(2));
    EXPECT_EQ(s.f.tabBar()->view(), View::Page);
    EXPECT_EQ(s.f.recipePage()->held().CURRECIPEDIR, list.RECIPEMENU.RECIPEDIR.value(2));
}

TEST(PlanTab, APlannedDishIsMovedByDraggingItToAnotherMeal)
{
    PlanShell s;
    s.writeWeek(s.today(), {QStringLiteral("2026-12-07\t朝\t%1\t1.5\tぶり大根").arg(Buri),
                            QStringLiteral("2026-12-07\t朝\t%1\t1\t味噌汁").arg(Miso)});
    s.toPlan();
    ASSERT_EQ(s.captions(1, Meal::Breakfast), (QStringList{QStringLiteral("ぶり大根"), QStringLiteral("味噌汁")}));
    PlannedDishItem *buri = s.plan.cell(1, Meal::Breakfast)->items().first();
    const std::unique_ptr<QMimeData> dish = StartDrag(buri, QPoint(10, buri->height() / 2));
    ASSERT_NE(dish, nullptr);
    // Dropped where it was: nothing changes.
    EXPECT_TRUE(DragOver(s.plan.cell(1, Meal::Breakfast), QPoint(5, 5), dish.get()));
    EXPECT_EQ(s.stored(s.today())[0].id, Buri);
    MealCell *friday = s.plan.cell(5, Meal::Dinner);
    EXPECT_TRUE(DragOver(friday, friday->rect().center(), dish.get()));
    EXPECT_EQ(s.captions(5, Meal::Dinner), QStringList{QStringLiteral("ぶり大根")});
    EXPECT_EQ(s.captions(1, Meal::Breakfast), QStringList{QStringLiteral("味噌汁")});
    const QList<PlannedRecipe> stored = s.stored(s.today());
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[1].id, Buri);
    EXPECT_EQ(stored[1].date, QDate(2026, 12, 11));
    EXPECT_EQ(stored[1].meal, Meal::Dinner);
    EXPECT_EQ(stored[1].times, (Fraction{3, 2})); // the multiplier goes with it
    EXPECT_EQ(s.f.tabBar()->view(), View::Plan);  // moved, not opened
}

TEST(PlanTab, ThePagesCommandPlansTheRecipeForTheDayAndMealChosenInItsDialog)
{
    PlanShell s;
    // The recipe opened from the list.
    QTest::mouseClick(s.f.recipeList()->listImage, Qt::LeftButton, {}, s.rowCentre(0));
    ASSERT_EQ(s.f.tabBar()->view(), View::Page);
    const QString id = s.f.recipePage()->held().CURRECIPEDIR;
    const QString title = s.f.recipeList()->RECIPEMENU.NAME.value(0);

    // Proposed: today's 夕. Cancelled: nothing planned.
    OnPlanDialog(s, [&](PlanDialog &d) {
        EXPECT_EQ(d.dateEdit()->date(), s.today());
        EXPECT_EQ(d.mealBox()->currentText(), QStringLiteral("夕"));
        EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("planTitle"))->text(), title);
        QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
    });
    s.key(Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(s.modal.empty());
    EXPECT_FALSE(QFileInfo::exists(s.weekFile(s.today())));

    // Another day and meal chosen through the dialog's widgets.
    OnPlanDialog(s, [&](PlanDialog &d) {
        d.mealBox()->setFocus();
        QTest::keyClick(d.mealBox(), Qt::Key_Up); // 夕 -> 昼
        d.dateEdit()->setFocus();
        d.dateEdit()->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClick(d.dateEdit(), Qt::Key_Down); // the 13th -> the 12th
        QTest::mouseClick(d.addButton(), Qt::LeftButton);
    });
    s.key(Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(s.modal.empty());
    const QList<PlannedRecipe> stored = s.stored(s.today());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0], (PlannedRecipe{QDate(2026, 12, 12), Meal::Lunch, id, Fraction{1, 1}, title}));
    EXPECT_EQ(s.f.tabBar()->view(), View::Page); // the page stays
    s.toPlan();
    EXPECT_EQ(s.captions(6, Meal::Lunch), QStringList{title});

    // A recipe never saved cannot be planned: said, nothing asked.
    s.key(Qt::Key_N, Qt::ControlModifier);
    s.key(Qt::Key_M, Qt::ControlModifier);
    ASSERT_EQ(s.dialogs.messageTexts(), QStringList{QStringLiteral("レシピに保存してから献立に追加して下さい")});
    EXPECT_EQ(s.stored(s.today()).size(), 1);
}

TEST(PlanTab, TheKeyOnTheHighlightedListRowPlansThatRow)
{
    PlanShell s;
    ASSERT_EQ(QApplication::focusWidget(), s.f.recipeList()->listImage);
    // No row highlighted: nothing to plan, nothing asked.
    s.key(Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(s.modal.empty());
    s.key(Qt::Key_Down);
    s.key(Qt::Key_Down);
    ASSERT_EQ(s.f.recipeList()->view().SELINDEX, 1);
    OnPlanDialog(s, [](PlanDialog &d) { QTest::mouseClick(d.addButton(), Qt::LeftButton); });
    s.key(Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(s.modal.empty());
    const QList<PlannedRecipe> stored = s.stored(s.today());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].id, s.f.recipeList()->RECIPEMENU.RECIPEDIR.value(1));
    EXPECT_EQ(stored[0].date, s.today());
    EXPECT_EQ(stored[0].meal, Meal::Dinner);
    EXPECT_EQ(s.f.tabBar()->view(), View::List);
}

TEST(PlanTab, DeleteAndTheCrossRemoveADishAndTheKeysStayInTheMeal)
{
    PlanShell s;
    s.writeWeek(s.today(), {QStringLiteral("2026-12-09\t夕\t%1\t1\tぶり大根").arg(Buri),
                            QStringLiteral("2026-12-09\t夕\t%1\t2\t味噌汁").arg(Miso),
                            QStringLiteral("2026-12-09\t夕\t%1\t1\t肉じゃが").arg(Niku)});
    s.toPlan();
    QList<PlannedDishItem *> items = s.plan.cell(3, Meal::Dinner)->items();
    ASSERT_EQ(items.size(), 3);
    items[1]->setFocus(Qt::TabFocusReason);
    s.key(Qt::Key_Delete);
    EXPECT_EQ(s.captions(3, Meal::Dinner), (QStringList{QStringLiteral("ぶり大根"), QStringLiteral("肉じゃが")}));
    EXPECT_EQ(s.fileLines(s.today()), (QStringList{QStringLiteral("2026-12-09\t夕\t%1\t1\tぶり大根").arg(Buri),
                                                   QStringLiteral("2026-12-09\t夕\t%1\t1\t肉じゃが").arg(Niku)}));
    // The dish that took its place has the keys: Delete again removes it.
    auto *focused = qobject_cast<PlannedDishItem *>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->caption(), QStringLiteral("肉じゃが"));
    s.key(Qt::Key_Delete);
    EXPECT_EQ(s.captions(3, Meal::Dinner), QStringList{QStringLiteral("ぶり大根")});
    // The cross of the last one: the week is empty and its file goes.
    QTest::mouseClick(s.plan.cell(3, Meal::Dinner)->items().first()->removeButton(), Qt::LeftButton);
    EXPECT_TRUE(s.captions(3, Meal::Dinner).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(s.weekFile(s.today())));
    EXPECT_EQ(s.f.tabBar()->view(), View::Plan);
}

TEST(PlanTab, TheMultiplierIsChangedOnTheDishWithinItsRange)
{
    struct Case {
        const char *why;
        QString stored;
        std::function<void(QDoubleSpinBox *)> work;
        QString written; // the multiplier in the file afterwards
    };
    const Case cases[] =
        {
            {"a step up", QStringLiteral("1"), [](QDoubleSpinBox *b) { QTest::keyClick(b, Qt::Key_Up); },
             QStringLiteral("1.5")},
            {"a step down", QStringLiteral("2"), [](QDoubleSpinBox *b) { QTest::keyClick(b, Qt::Key_Down); },
             QStringLiteral("1.5")},
            {"typed and entered", QStringLiteral("1"),
             [](QDoubleSpinBox *b) {
        b->selectAll();
        QTest::keyClicks(b, QStringLiteral("3.5"));
        QTest::keyClick(b, Qt::Key_Return);
             },
             QStringLiteral("3.5")},
            {"no step past 20", QStringLiteral("20"), [](QDoubleSpinBox *b) { QTest::keyClick(b, Qt::Key_Up); },
             QStringLiteral("20")},
            {"no step below a half", QStringLiteral("0.5"), [](QDoubleSpinBox *b) { QTest::keyClick(b, Qt::Key_Down); },
             QStringLiteral("0.5")},
            {"a multiplier of a hand edit kept until changed", QStringLiteral("4/3"),
             [](QDoubleSpinBox *b) { b->setFocus(); }, QStringLiteral("4/3")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        PlanShell s;
        s.writeWeek(s.today(), {QStringLiteral("2026-12-08\t昼\t%1\t%2\tぶり大根").arg(Buri, c.stored),
                                QStringLiteral("2026-12-08\t昼\t%1\t1\t味噌汁").arg(Miso)});
        s.toPlan();
        PlannedDishItem *item = s.plan.cell(2, Meal::Lunch)->items().first();
        QDoubleSpinBox *box = item->timesBox();
        box->setFocus(Qt::MouseFocusReason);
        c.work(box);
        EXPECT_EQ(s.fileLines(s.today()).value(0),
                  QStringLiteral("2026-12-08\t昼\t%1\t%2\tぶり大根").arg(Buri, c.written));
        EXPECT_EQ(s.fileLines(s.today()).value(1), QStringLiteral("2026-12-08\t昼\t%1\t1\t味噌汁").arg(Miso));
        // Shown as "×N", and the box keeps the keys for the next step.
        EXPECT_TRUE(box->text().startsWith(QStringLiteral("×")));
        EXPECT_EQ(s.plan.cell(2, Meal::Lunch)->items().first(), item);
        s.dialogs.asked.clear();
    }
}

TEST(PlanTab, AClickOnADishOpensItOnThePageOnceThePagesChangesAreSettled)
{
    PlanShell s;
    s.writeWeek(s.today(), {QStringLiteral("2026-12-10\t夕\t%1\t1\t肉じゃが").arg(Niku)});
    // A new recipe typed on the page: going to the plan asks about it.
    s.key(Qt::Key_N, Qt::ControlModifier);
    QTest::keyClicks(s.f.recipePage()->dishNameEdit(), QStringLiteral("Draft"));
    ASSERT_TRUE(s.f.recipePage()->isChanged());
    s.dialogs.answerMessage(MessageResult::No);
    s.toPlan();
    ASSERT_EQ(s.dialogs.asked.size(), 1);
    EXPECT_EQ(s.dialogs.asked[0].messageKind, MessageKind::Confirmation);
    ASSERT_EQ(s.f.tabBar()->view(), View::Plan);

    PlannedDishItem *item = s.plan.cell(4, Meal::Dinner)->items().first();
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));
    EXPECT_EQ(s.f.tabBar()->view(), View::Page);
    EXPECT_TRUE(s.f.pageArea()->isVisible());
    EXPECT_FALSE(s.plan.isVisible());
    EXPECT_EQ(s.f.recipePage()->held().CURRECIPEDIR, Niku);
    EXPECT_EQ(s.f.recipePage()->dishNameEdit()->text(), QStringLiteral("肉じゃが"));
    EXPECT_FALSE(s.f.recipePage()->isChanged());
    EXPECT_EQ(s.f.recipeList()->view().SELINDEX, -1);
    EXPECT_EQ(s.dialogs.asked.size(), 1);
    // Enter on a dish with the keys opens it as well.
    s.toPlan();
    s.plan.cell(4, Meal::Dinner)->items().first()->setFocus(Qt::TabFocusReason);
    s.key(Qt::Key_Return);
    EXPECT_EQ(s.f.tabBar()->view(), View::Page);
    EXPECT_EQ(s.f.recipePage()->held().CURRECIPEDIR, Niku);
    EXPECT_EQ(s.dialogs.asked.size(), 1);
}

TEST(PlanTab, ADeletedRecipeStaysAsDeletedWithItsLastTitleUntilRemoved)
{
    PlanShell s;
    s.writeWeek(s.today(), {QStringLiteral("2026-12-13\t夕\t20250505050505\t1\t筑前煮"),
                            QStringLiteral("2026-12-13\t夕\t%1\t1\t古い名前").arg(Buri)});
    s.toPlan();
    // A recipe still there shows its title now; one gone, the title it had.
    EXPECT_EQ(s.captions(7, Meal::Dinner),
              (QStringList{QStringLiteral("(削除されたレシピ) 筑前煮"), QStringLiteral("ぶり大根")}));
    PlannedDishItem *gone = s.plan.cell(7, Meal::Dinner)->items().first();
    s.dialogs.answerMessage(MessageResult::Ok);
    QTest::mouseClick(gone, Qt::LeftButton, {}, QPoint(8, gone->height() / 2));
    EXPECT_EQ(s.f.tabBar()->view(), View::Plan);
    ASSERT_EQ(s.dialogs.asked.size(), 1);
    EXPECT_TRUE(s.dialogs.asked[0].text.contains(QStringLiteral("削除されています")));

    // Deleted after it was planned and shown: the next showing marks it.
    QDir(s.tmp.file("DATA/" + Buri)).removeRecursively();
    s.key(Qt::Key_1, Qt::ControlModifier);
    s.toPlan();
    EXPECT_EQ(s.captions(7, Meal::Dinner).value(1), QStringLiteral("(削除されたレシピ) 古い名前"));
    // Other changes keep it; Delete removes it.
    s.plan.cell(7, Meal::Dinner)->items().first()->setFocus(Qt::TabFocusReason);
    s.key(Qt::Key_Delete);
    EXPECT_EQ(s.fileLines(s.today()), QStringList{QStringLiteral("2026-12-13\t夕\t%1\t1\t古い名前").arg(Buri)});
}

TEST(PlanTab, AHandEditedWeekShowsWhatItCanSaysOnceWhatItSkippedAndLosesNothing)
{
    PlanShell s;
    const QStringList damaged = {QStringLiteral("2026-12-08\t昼\t%1\t1\t味噌汁").arg(Miso),
                                 QStringLiteral("2026-12-09\tおやつ\t%1\t1\t味噌汁").arg(Miso),
                                 QStringLiteral("ここに書いたメモ"),
                                 QStringLiteral("2026-12-10\t夕\t%1\t99\tぶり大根").arg(Buri)};
    s.writeWeek(s.today(), damaged);
    s.dialogs.answerMessage(MessageResult::Ok);
    s.toPlan();
    ASSERT_EQ(s.dialogs.asked.size(), 1);
    const AskedDialog &said = s.dialogs.asked[0];
    EXPECT_EQ(said.messageKind, MessageKind::Warning);
    for (const char *line : {" 2 行目", " 3 行目", " 4 行目"})
        EXPECT_TRUE(said.text.contains(QString::fromUtf8(line))) << line;
    EXPECT_FALSE(said.text.contains(QStringLiteral(" 1 行目")));
    EXPECT_EQ(s.captions(2, Meal::Lunch), QStringList{QStringLiteral("味噌汁")});

    // Shown again, another week and back: not said again.
    s.key(Qt::Key_1, Qt::ControlModifier);
    s.toPlan();
    QTest::mouseClick(s.plan.findChild<QPushButton *>(QStringLiteral("nextWeekButton")), Qt::LeftButton);
    QTest::mouseClick(s.plan.findChild<QPushButton *>(QStringLiteral("previousWeekButton")), Qt::LeftButton);
    EXPECT_EQ(s.dialogs.asked.size(), 1);

    // A change writes the week with every skipped line as it was.
    s.plan.cell(2, Meal::Lunch)->items().first()->timesBox()->setFocus();
    s.key(Qt::Key_Up);
    const QStringList lines = s.fileLines(s.today());
    EXPECT_EQ(lines.value(0), QStringLiteral("2026-12-08\t昼\t%1\t1.5\t味噌汁").arg(Miso));
    for (qsizetype i = 1; i < damaged.size(); ++i)
        EXPECT_TRUE(lines.contains(damaged[i])) << damaged[i].toStdString();
    EXPECT_EQ(s.dialogs.asked.size(), 1);
}

TEST(PlanTab, AWeekThatCannotBeWrittenIsSaidAndTheWindowGoesOn)
{
    PlanShell s;
    // A file where the plan's folder should be.
    s.tmp.write("DATA/Kondate", "not a folder");
    s.key(Qt::Key_Down);
    s.dialogs.answerMessage(MessageResult::Ok);
    OnPlanDialog(s, [](PlanDialog &d) { QTest::mouseClick(d.addButton(), Qt::LeftButton); });
    s.key(Qt::Key_M, Qt::ControlModifier);
    ASSERT_EQ(s.dialogs.asked.size(), 1);
    EXPECT_EQ(s.dialogs.asked[0].messageKind, MessageKind::Error);
    EXPECT_EQ(s.f.tabBar()->view(), View::List);
    s.toPlan();
    EXPECT_EQ(s.f.tabBar()->view(), View::Plan);
    EXPECT_TRUE(s.captions(7, Meal::Dinner).isEmpty());
}
