/*
 * Shows one week of the meal plan as seven day rows by four meal columns and edits it. reload
 * reads the week from the plan store into m_shown and fill rebuilds the dish items; each item
 * refers to its dish by index in m_shown.dishes. Every edit (drop, move, removal, multiplier)
 * reads the file again, finds the dish by that index with find, changes it and writes through
 * write, which reloads. A filter on the tab strip switches to the plan while a list row is dragged
 * over its tab, so the drag can go on into a meal. The shopping list shares a stack with the grid.
 */
#include "planview.h"

#include "plandialog.h"
#include "shoppinglistview.h"

#include "common/appstate.h"
#include "common/desktop.h"
#include "common/dialogs.h"
#include "common/errors.h"
#include "common/geometry.h"
#include "common/recipefiles.h"
#include "common/textfile.h"
#include "common/useraction.h"
#include "navigation/recipelist.h"
#include "navigation/tabbar.h"
#include "recipe/recipe.h"
#include "store/recipesettings.h"
#include "widgets/picturebox.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <numeric>

namespace {

// Column m of the grid is kMeals[m]; cell() reaches a column through the Meal's value, which
// matches as long as the values equal these positions.
constexpr Meal kMeals[] = {Meal::Breakfast, Meal::Lunch, Meal::Dinner, Meal::Other};

// The colours of the plan: the strip's orange for frames and today, a pale
// tint for today's row and for a meal a drop would land in.
const QColor Frame(0xE3, 0x9C, 0x3C);
const QColor TodayTint(0xFF, 0xF1, 0xDC);
const QColor DropTint(0xFF, 0xE0, 0xB0);
const QColor DeletedText(0x80, 0x80, 0x80);

QString DayCaption(const QDate &day)
{
    static const QString names[] = {QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
                                    QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土"),
                                    QStringLiteral("日")};
    // "month/day (weekday)"; dayOfWeek() runs 1 (Monday) to 7 (Sunday), hence the -1.
    return QStringLiteral("%1/%2 (%3)").arg(day.month()).arg(day.day()).arg(names[day.dayOfWeek() - 1]);
}

// The multiplier box: "×1", "×1.5", "×0.25"; steps of a half from ×0.5 to ×20.
class TimesBox : public QDoubleSpinBox {
public:
    explicit TimesBox(QWidget *parent) : QDoubleSpinBox(parent)
    {
        setRange(0.5, 20);
        setSingleStep(0.5);
        setDecimals(2);
        setPrefix(QStringLiteral("×"));
        // A typed number counts once it is finished, not at each digit.
        setKeyboardTracking(false);
        setAccelerated(false);
    }

protected:
    QString textFromValue(double value) const override
    {
        // Two decimals with trailing zeros and a trailing dot dropped: 1.50 gives "1.5", 2.00
        // gives "2", 0.25 stays; the prefix is added by the spin box.
        QString text = QString::number(value, 'f', 2);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text;
    }
};

// A fraction from the box's value, in hundredths at most.
Fraction FractionOf(double value)
{
    // Rounded to hundredths, then reduced: 1.5 gives 150/100, gcd 50, so 3/2; 2.0 gives 2/1.
    Fraction f{std::llround(value * 100), 100};
    const qint64 g = std::gcd(f.num, f.den);
    if (g > 1) {
        f.num /= g;
        f.den /= g;
    }
    return f;
}

double ValueOf(const Fraction &f)
{
    // A zero denominator reads as ×1.
    return f.den ? double(f.num) / double(f.den) : 1.0;
}

} // namespace

// A dragged dish carries "Monday's ISO date, a tab, the dish index" as UTF-8.
const QString PlanView::DISHMIMETYPE = QStringLiteral("application/x-kitchora-planned-dish");

QString PlanView::deletedMark()
{
    return QStringLiteral("(削除されたレシピ)");
}

PlanView::PlanView(QWidget *parent, TabBar &tabs, RecipeList &list, const AppFolders &folders, Dialogs &dialogs,
                   Desktop &desktop)
    : QWidget(parent), m_tabs(tabs), m_list(list), m_folders(folders), m_dialogs(dialogs), m_desktop(desktop),
      m_store(folders.DATA_FOLDER)
{
    setObjectName(QStringLiteral("planPanel"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    // Built before the tab bar is reached, since the week and filter below need no widgets from
    // it.
    build();
    hide();
    // The week shown first is the one holding today.
    m_monday = MealPlanStore::mondayOf(today());

    m_tabs.attachPlanPanel(this);
    m_tabsAlive = &m_tabs;
    m_strip = m_tabs.tabStrip();
    // The strip may be missing; then no drag switches the tab.
    if (m_strip) {
        m_strip->setAcceptDrops(true);
        m_strip->installEventFilter(this);
    }
    connect(&m_tabs, &TabBar::viewChanged, this, [this](View view) {
        // Read again each time the plan tab is shown, so changes made since then appear.
        if (view == View::Plan)
            RunUserAction(m_dialogs, [this] { reload(); });
    });
    connect(&m_tabs, &TabBar::planRequested, this, [this](const QString &dir, const QString &title) {
        RunUserAction(m_dialogs, [&] { askAndAdd(dir, title); });
    });
}

PlanView::~PlanView()
{
    // The window may take the tab bar and its strip down first.
    if (m_tabsAlive)
        m_tabsAlive->attachPlanPanel(nullptr);
    if (m_strip)
        m_strip->removeEventFilter(this);
}

bool PlanView::eventFilter(QObject *watched, QEvent *event)
{
    // Only drag entry and movement over the strip are handled; everything else goes on as usual.
    if (!m_strip || watched != m_strip || (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove))
        return QWidget::eventFilter(watched, event);
    auto *drag = static_cast<QDragMoveEvent *>(event);
    if (!RecipeList::draggedRecipe(drag->mimeData()))
        return false;
    const QPoint p = drag->position().toPoint();
    // Over the plan tab while the list is shown: switch to the plan, so the drag can continue into
    // a meal cell.
    if (m_tabs.view() == View::List && PTINRECT(m_tabs.MYTAB[ItemIndex(View::Plan)].BOX, {p.x(), p.y()}))
        RunUserAction(m_dialogs, [this] { m_tabs.showPlan(); });
    // The strip follows the drag (its moves come here once its entry is
    // taken); nothing is dropped on the strip itself.
    if (event->type() == QEvent::DragEnter)
        drag->acceptProposedAction();
    else
        drag->ignore();
    // Handled here; the strip's own drag handling does not run.
    return true;
}

QDate PlanView::today() const
{
    // Today by the desktop's clock, used for the week's start, the today marks and the dialog's
    // preset day.
    return m_desktop.now().date();
}

void PlanView::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    auto *bar = new QHBoxLayout;
    m_previous = new QPushButton(QStringLiteral("◀ 前の週"), this);
    m_previous->setObjectName(QStringLiteral("previousWeekButton"));
    m_this = new QPushButton(QStringLiteral("今週"), this);
    m_this->setObjectName(QStringLiteral("thisWeekButton"));
    m_next = new QPushButton(QStringLiteral("次の週 ▶"), this);
    m_next->setObjectName(QStringLiteral("nextWeekButton"));
    m_weekLabel = new QLabel(this);
    m_weekLabel->setObjectName(QStringLiteral("weekLabel"));
    QFont bold = m_weekLabel->font();
    bold.setBold(true);
    m_weekLabel->setFont(bold);
    m_shoppingButton = new QPushButton(QStringLiteral("買い物リスト"), this);
    m_shoppingButton->setObjectName(QStringLiteral("shoppingListButton"));
    m_shoppingButton->setCheckable(true);
    m_shoppingButton->setToolTip(QStringLiteral("この週の買い物リストを表示します"));
    bar->addWidget(m_previous);
    bar->addWidget(m_this);
    bar->addWidget(m_next);
    bar->addSpacing(8);
    bar->addWidget(m_weekLabel, 1);
    bar->addWidget(m_shoppingButton);
    layout->addLayout(bar);

    connect(m_previous, &QPushButton::clicked, this, [this] { RunUserAction(m_dialogs, [this] { previousWeek(); }); });
    connect(m_this, &QPushButton::clicked, this, [this] { RunUserAction(m_dialogs, [this] { thisWeek(); }); });
    connect(m_next, &QPushButton::clicked, this, [this] { RunUserAction(m_dialogs, [this] { nextWeek(); }); });

    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);

    m_scroll = new QScrollArea(m_stack);
    m_scroll->setObjectName(QStringLiteral("weekScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("weekGrid"));
    auto *g = new QGridLayout(grid);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(4);
    // Row 0 holds the meal headings in columns 1..4; column 0 the day labels.
    for (int m = 0; m < 4; ++m) {
        auto *head = new QLabel(MealPlanStore::mealName(kMeals[m]), grid);
        head->setAlignment(Qt::AlignCenter);
        head->setFont(bold);
        g->addWidget(head, 0, m + 1);
        g->setColumnStretch(m + 1, 1);
    }
    for (int d = 0; d < 7; ++d) {
        auto *day = new QLabel(grid);
        day->setObjectName(QStringLiteral("day%1").arg(d + 1));
        day->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        day->setMinimumWidth(76);
        day->setAutoFillBackground(true);
        day->setMargin(4);
        m_dayLabels[d] = day;
        g->addWidget(day, d + 1, 0);
        for (int m = 0; m < 4; ++m) {
            // Created without a day; fill gives each cell its day.
            auto *cell = new MealCell(QDate(), kMeals[m], grid);
            cell->setObjectName(QStringLiteral("meal%1-%2").arg(d + 1).arg(m));
            m_cells[d][m] = cell;
            g->addWidget(cell, d + 1, m + 1);
            // Queued: the add runs from the event loop after dropEvent has returned, not inside
            // it.
            connect(
                cell, &MealCell::recipeDropped, this,
                [this, cell](const QString &dir, const QString &title) {
                RunUserAction(m_dialogs, [&] { add(cell->day(), cell->meal(), dir, title); });
                },
                Qt::QueuedConnection);
            connect(
                cell, &MealCell::dishDropped, this,
                [this, cell](const QDate &monday, qsizetype dish) {
                RunUserAction(m_dialogs, [&] {
                    // A dish dragged from another week's grid is ignored: its index refers to that
                    // week.
                    if (monday == m_shown.monday)
                        move(dish, cell->day(), cell->meal());
                });
                },
                Qt::QueuedConnection);
        }
        g->setRowStretch(d + 1, 1);
    }
    m_scroll->setWidget(grid);
    m_stack->addWidget(m_scroll);

    auto *hint = new QLabel(QStringLiteral("一覧の行を「献立」のタブの上までドラッグして食事に落とすか、"
                                           "レシピのページや一覧の選んだ行で Ctrl+M を押すと献立に追加します。"),
                            this);
    hint->setObjectName(QStringLiteral("planHint"));
    hint->setWordWrap(true);
    QPalette grey = hint->palette();
    grey.setColor(QPalette::WindowText, QColor(0x60, 0x60, 0x60));
    hint->setPalette(grey);
    layout->addWidget(hint);

    m_shopping = new ShoppingListView(m_folders.DATA_FOLDER, m_dialogs, m_desktop, m_stack);
    m_shopping->setObjectName(QStringLiteral("shoppingListView"));
    m_stack->addWidget(m_shopping);
    connect(m_shoppingButton, &QPushButton::toggled, this, [this](bool on) {
        RunUserAction(m_dialogs, [&] {
            // The list is read again each time it is opened.
            if (on)
                m_shopping->reload();
            m_stack->setCurrentWidget(on ? static_cast<QWidget *>(m_shopping) : m_scroll);
        });
    });
}

void PlanView::showWeek(const QDate &day)
{
    // Any day shows the week that holds it; the shopping list follows the same week.
    m_monday = MealPlanStore::mondayOf(day);
    m_shopping->setWeek(m_monday);
    reload();
}

void PlanView::previousWeek()
{
    showWeek(m_monday.addDays(-7));
}

void PlanView::nextWeek()
{
    showWeek(m_monday.addDays(7));
}

void PlanView::thisWeek()
{
    showWeek(today());
}

void PlanView::reload()
{
    // Shown empty when the file cannot be read, so that no stale week
    // stands under another week's dates; the error goes on to be shown.
    m_shown = WeekPlan{m_monday, {}, {}, {}};
    try {
        // readWeek may report skipped lines before the plan comes back.
        m_shown = readWeek(m_monday);
    } catch (...) {
        fill();
        // The empty week goes on screen, then the error goes on.
        throw;
    }
    fill();
}

WeekPlan PlanView::readWeek(const QDate &day)
{
    QStringList skipped;
    // The store gives the week of `day` and fills `skipped` with the lines it could not read.
    WeekPlan plan = m_store.week(day, &skipped);
    tellSkipped(plan.monday, skipped);
    return plan;
}

void PlanView::tellSkipped(const QDate &monday, const QStringList &skipped)
{
    // Said once for what the file holds: the lines stay in it, and are
    // read and skipped again at every read until the file is mended.
    if (skipped.isEmpty() || m_told.value(monday) == skipped)
        return;
    // m_told keeps, for each Monday, the list last reported; the same list again says nothing, a
    // different one is reported.
    m_told.insert(monday, skipped);
    m_dialogs.message(MessageKind::Warning,
                      QStringLiteral("献立のファイルに読めない行がありました。その行は表示しませんが、"
                                     "ファイルにはそのまま残します。\n") +
                          skipped.join(QLatin1Char('\n')),
                      MessageButtons::Ok);
}

QString PlanView::captionOf(const PlannedRecipe &dish) const
{
    const QString folder = m_folders.DATA_FOLDER + dish.id;
    // An ID that is not a plain name or whose folder is missing shows the deleted mark before the
    // title kept in the plan.
    if (!RecipeFiles::isPlainName(dish.id) || !QFileInfo(folder).isDir())
        return deletedMark() + QLatin1Char(' ') + dish.title;
    // The title as the recipe has it now; a settings file that cannot be
    // read leaves the title it had when planned.
    const QString ini = folder + QLatin1Char('/') + RecipeFiles::Settings;
    try {
        if (FileToRead(ini)) {
            Recipe values;
            RecipeSettings::readFile(ini, values);
            if (!values.CURTITLE.isEmpty())
                return values.CURTITLE;
        }
    } catch (const KitchoraError &) {
    }
    // The title kept in the plan, or the ID when that is empty.
    return dish.title.isEmpty() ? dish.id : dish.title;
}

QList<qsizetype> PlanView::dishesOf(const QDate &day, Meal meal) const
{
    QList<qsizetype> out;
    // Indices into m_shown.dishes in file order, so the dishes of a meal show in the order they
    // were added.
    for (qsizetype i = 0; i < m_shown.dishes.size(); ++i)
        if (m_shown.dishes[i].date == day && m_shown.dishes[i].meal == meal)
            out << i;
    return out;
}

void PlanView::fill()
{
    const QDate now = today();
    const QDate sunday = m_monday.addDays(6);
    m_weekLabel->setText(QStringLiteral("%1年%2月%3日 〜 %4月%5日")
                             .arg(m_monday.year())
                             .arg(m_monday.month())
                             .arg(m_monday.day())
                             .arg(sunday.month())
                             .arg(sunday.day()));
    // "This week" is disabled while this week is shown.
    m_this->setEnabled(MealPlanStore::mondayOf(now) != m_monday);
    // Each dish as it is to be shown; the dishes are made anew only when
    // that differs from what stands there (the tab shown again, mostly).
    QStringList captions;
    QList<bool> gone;
    // One line for the week and one per dish with everything an item shows; equal lines mean the
    // items standing there are already right.
    QStringList filled{m_monday.toString(Qt::ISODate)};
    for (const PlannedRecipe &r : std::as_const(m_shown.dishes)) {
        captions << captionOf(r);
        gone << (!RecipeFiles::isPlainName(r.id) || !QFileInfo(m_folders.DATA_FOLDER + r.id).isDir());
        filled
            << QStringList{r.date.toString(Qt::ISODate), MealPlanStore::mealName(r.meal), captions.last(),
                           QString::number(gone.last()), QString::number(r.times.num),    QString::number(r.times.den)}
                   .join(QLatin1Char('\t'));
    }
    // Kept for the next fill; when same, the items stay with their focus and box state, and only
    // day labels and tints are renewed.
    const bool same = filled == m_filled;
    m_filled = filled;
    for (int d = 0; d < 7; ++d) {
        const QDate day = m_monday.addDays(d);
        const bool isToday = day == now;
        QLabel *label = m_dayLabels[d];
        label->setText(DayCaption(day) + (isToday ? QStringLiteral("\n今日") : QString()));
        label->setProperty("today", isToday);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, isToday ? Frame : QColor(Qt::white));
        p.setColor(QPalette::WindowText, isToday ? QColor(Qt::white) : QColor(Qt::black));
        label->setPalette(p);
        QFont f = label->font();
        f.setBold(isToday);
        label->setFont(f);
        for (int m = 0; m < 4; ++m) {
            MealCell *cell = m_cells[d][m];
            cell->setDay(day);
            cell->setProperty("today", isToday);
            cell->update();
            if (same)
                continue;
            // The old dishes go after the event that asked for the change
            // (it may have come from one of them).
            for (PlannedDishItem *item : cell->items()) {
                item->hide();
                // Detached so items(), which finds direct children only, no longer returns them
                // and the new items alone remain.
                item->setParent(nullptr);
                item->deleteLater();
            }
            auto *box = static_cast<QVBoxLayout *>(cell->layout());
            for (qsizetype i : dishesOf(day, kMeals[m])) {
                auto *item = new PlannedDishItem(m_monday, i, captions[i], m_shown.dishes[i].times, gone[i], cell);
                // Before the last layout item, the stretch MealCell adds, so dishes stack from the
                // top.
                box->insertWidget(box->count() - 1, item);
                item->show(); // at once, so that it can take the keys
                // Each connection keeps the index i; it stays right because any change of the list
                // rebuilds the items.
                connect(item, &PlannedDishItem::openRequested, this,
                        [this, i] { RunUserAction(m_dialogs, [&] { open(i); }); });
                connect(item, &PlannedDishItem::removeRequested, this,
                        [this, i] { RunUserAction(m_dialogs, [&] { remove(i); }); });
                connect(item, &PlannedDishItem::timesChanged, this,
                        [this, i](const Fraction &times) { RunUserAction(m_dialogs, [&] { setTimes(i, times); }); });
            }
        }
    }
}

MealCell *PlanView::cell(int dayOfWeek, Meal meal) const
{
    // dayOfWeek runs 1 (Monday) to 7; anything else gives nullptr.
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return nullptr;
    return m_cells[dayOfWeek - 1][static_cast<int>(meal)];
}

PlannedDishItem *PlanView::dishItem(qsizetype dish) const
{
    // Searches all 28 cells for the item showing that index.
    for (const auto &row : m_cells)
        for (MealCell *c : row)
            for (PlannedDishItem *item : c->items())
                if (item->dish() == dish)
                    return item;
    return nullptr;
}

qsizetype PlanView::find(const WeekPlan &plan, qsizetype dish)
{
    // An index outside the shown list finds nothing.
    if (dish < 0 || dish >= m_shown.dishes.size())
        return -1;
    const PlannedRecipe &was = m_shown.dishes[dish];
    // The file may have changed since it was shown: the same index if the entry there is
    // unchanged, else the first equal entry, else -1.
    if (dish < plan.dishes.size() && plan.dishes[dish] == was)
        return dish;
    const qsizetype at = plan.dishes.indexOf(was);
    return at;
}

void PlanView::write(const WeekPlan &plan)
{
    try {
        m_store.save(plan);
    } catch (...) {
        reload();
        throw;
    }
    // An add may write another week; only the shown week is reread, while the shopping list is
    // refreshed either way.
    if (plan.monday == m_monday)
        reload();
    m_shopping->reload();
}

void PlanView::add(const QDate &day, Meal meal, const QString &recipeDir, const QString &title)
{
    // An invalid day or an ID that is not a plain name adds nothing.
    if (!day.isValid() || !RecipeFiles::isPlainName(recipeDir))
        return;
    // Reads the week of `day`, not necessarily the shown one, so a drop into a cell always goes to
    // that cell's week.
    WeekPlan plan = readWeek(day);
    // A new dish starts at ×1 and goes after all others.
    plan.dishes << PlannedRecipe{day, meal, recipeDir, Fraction{1, 1}, title};
    write(plan);
}

void PlanView::move(qsizetype dish, const QDate &day, Meal meal)
{
    WeekPlan plan = readWeek(m_monday);
    const qsizetype at = find(plan, dish);
    // The dish is no longer in the file: reloading shows the file as it is.
    if (at < 0) {
        reload();
        return;
    }
    PlannedRecipe r = plan.dishes.takeAt(at);
    // Nothing is written; the taken copy is simply dropped.
    if (r.date == day && r.meal == meal)
        return; // dropped where it was
    r.date = day;
    r.meal = meal;
    // Appended, so a moved dish shows last in its new meal.
    plan.dishes << r;
    write(plan);
}

void PlanView::remove(qsizetype dish)
{
    WeekPlan plan = readWeek(m_monday);
    const qsizetype at = find(plan, dish);
    if (at < 0) {
        reload();
        return;
    }
    const PlannedRecipe r = plan.dishes.takeAt(at);
    // The keys stay in the meal: on the dish that took its place, or the one above.
    const QList<qsizetype> before = dishesOf(r.date, r.meal);
    const qsizetype nth = before.indexOf(dish);
    write(plan);
    focusDish(r.date, r.meal, nth);
}

void PlanView::setTimes(qsizetype dish, const Fraction &times)
{
    // Multipliers the store rejects are ignored.
    if (!MealPlanStore::validTimes(times))
        return;
    WeekPlan plan = readWeek(m_monday);
    const qsizetype at = find(plan, dish);
    if (at < 0) {
        reload();
        return;
    }
    // Unchanged: nothing is written.
    if (plan.dishes[at].times == times)
        return;
    plan.dishes[at].times = times;
    // The box shows the new multiplier already: with the file as shown,
    // the dishes stay as they are (the box keeps the keys and the pointer).
    WeekPlan expected = m_shown;
    // Safe to index: find returned a match, so dish is within m_shown.dishes.
    expected.dishes[dish].times = times;
    // The file differs from what is shown in more than this multiplier: full write and reload.
    if (at != dish || plan.dishes != expected.dishes) {
        write(plan);
        return;
    }
    // Saved without a reload, so the items and the box being typed in stay; m_shown is set to
    // match the file.
    m_store.save(plan);
    m_shown = plan;
    m_shopping->reload();
}

void PlanView::focusDish(const QDate &day, Meal meal, qsizetype nth)
{
    const QList<qsizetype> dishes = dishesOf(day, meal);
    if (dishes.isEmpty()) {
        // An empty meal leaves the focus on the plan itself.
        setFocus(Qt::OtherFocusReason);
        return;
    }
    const qsizetype pick = qBound<qsizetype>(0, nth, dishes.size() - 1);
    if (PlannedDishItem *item = dishItem(dishes[pick]))
        item->setFocus(Qt::OtherFocusReason);
}

void PlanView::open(qsizetype dish)
{
    // An index outside the shown list opens nothing.
    if (dish < 0 || dish >= m_shown.dishes.size())
        return;
    const PlannedRecipe r = m_shown.dishes[dish];
    if (!RecipeFiles::isPlainName(r.id) || !QFileInfo(m_folders.DATA_FOLDER + r.id).isDir()) {
        m_dialogs.message(MessageKind::Information,
                          QStringLiteral("このレシピは削除されています。献立から外すには Delete キーを押して下さい。"),
                          MessageButtons::Ok);
        return;
    }
    // Stays on the plan when the tab bar does not let the page be left.
    if (!m_tabs.leavePage())
        return;
    if (!m_list.openRecipe(r.id))
        reload(); // gone meanwhile: now shown as deleted
}

void PlanView::askAndAdd(const QString &recipeDir, const QString &title)
{
    if (!RecipeFiles::isPlainName(recipeDir))
        return;
    // Proposes today's dinner.
    PlanDialog dialog(title, today(), Meal::Dinner, m_dialogs.parentWidget());
    m_dialogs.showModal(dialog);
    // Only an accepted dialog adds; the chosen day's week is the one written.
    if (dialog.result() != QDialog::Accepted)
        return;
    add(dialog.day(), dialog.meal(), recipeDir, title);
}

// ---------------------------------------------------------------- MealCell

MealCell::MealCell(const QDate &day, Meal meal, QWidget *parent) : QWidget(parent), m_day(day), m_meal(meal)
{
    // A stretch at the bottom keeps dishes at the top; fill inserts them before it.
    setAcceptDrops(true);
    setMinimumHeight(40);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(3, 3, 3, 3);
    box->setSpacing(2);
    box->addStretch(1);
}

QList<PlannedDishItem *> MealCell::items() const
{
    // Direct children only, which leaves out the widgets inside each item and the items fill has
    // detached.
    return findChildren<PlannedDishItem *>(Qt::FindDirectChildrenOnly);
}

bool MealCell::accepts(const QMimeData *mime) const
{
    // A recipe row from the list or a dish from the plan.
    return RecipeList::draggedRecipe(mime).has_value() || (mime && mime->hasFormat(PlanView::DISHMIMETYPE));
}

void MealCell::dragEnterEvent(QDragEnterEvent *event)
{
    // Not accepted: the drop is refused and no tint is shown.
    if (!accepts(event->mimeData()))
        return;
    // A recipe from the list is planned (copied), a planned dish moved.
    event->setDropAction(event->mimeData()->hasFormat(PlanView::DISHMIMETYPE) ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    // Tinted while a drop would land here; dragLeaveEvent and dropEvent clear it.
    m_dropHere = true;
    update();
}

void MealCell::dragMoveEvent(QDragMoveEvent *event)
{
    if (!accepts(event->mimeData()))
        return;
    event->setDropAction(event->mimeData()->hasFormat(PlanView::DISHMIMETYPE) ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void MealCell::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropHere = false;
    update();
}

void MealCell::dropEvent(QDropEvent *event)
{
    m_dropHere = false;
    update();
    const QMimeData *mime = event->mimeData();
    if (mime && mime->hasFormat(PlanView::DISHMIMETYPE)) {
        const QStringList f = QString::fromUtf8(mime->data(PlanView::DISHMIMETYPE)).split(QLatin1Char('\t'));
        bool ok = false;
        // Exactly two tab-separated fields, the second a number; anything else is dropped with no
        // effect.
        const qsizetype dish = f.size() == 2 ? f[1].toLongLong(&ok) : -1;
        const QDate monday = f.isEmpty() ? QDate() : QDate::fromString(f[0], Qt::ISODate);
        if (!ok || !monday.isValid())
            return;
        event->setDropAction(Qt::MoveAction);
        event->accept();
        // The Monday goes along so PlanView can ignore a dish from another week.
        emit dishDropped(monday, dish);
        return;
    }
    if (const std::optional<DraggedRecipe> recipe = RecipeList::draggedRecipe(mime)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        emit recipeDropped(recipe->dir, recipe->title);
    }
}

void MealCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Half a pixel in, so a one-pixel pen lies on whole pixels.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The drop tint wins over today's tint, which wins over white.
    const QColor fill = m_dropHere ? DropTint : property("today").toBool() ? TodayTint : QColor(Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_dropHere ? Frame.darker(130) : Frame, m_dropHere ? 2 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 5, 5);
}

// ---------------------------------------------------------------- PlannedDishItem

PlannedDishItem::PlannedDishItem(const QDate &monday, qsizetype dish, const QString &caption, const Fraction &times,
                                 bool deleted, QWidget *parent)
    : QWidget(parent), m_monday(monday), m_dish(dish)
{
    setObjectName(QStringLiteral("plannedDish"));
    // StrongFocus so that an item can take Delete and Enter.
    setFocusPolicy(Qt::StrongFocus);
    // Hover events repaint the item as the pointer enters and leaves, for its underMouse fill.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setToolTip(caption + QStringLiteral("\nクリックで開く、ドラッグで移動、Delete で献立から外す"));
    // The caption on a line of its own, shortened with "…" to the meal's
    // width; below it the multiplier and the cross.
    auto *lines = new QVBoxLayout(this);
    lines->setContentsMargins(5, 3, 3, 3);
    lines->setSpacing(2);
    m_full = caption;
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("dishCaption"));
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setMinimumWidth(20);
    // Ignored width, so a long caption does not widen the meal; resizeEvent shortens it instead.
    m_caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_caption->setText(caption);
    if (deleted) {
        QPalette p = m_caption->palette();
        p.setColor(QPalette::WindowText, DeletedText);
        m_caption->setPalette(p);
    }
    m_times = new TimesBox(this);
    m_times->setObjectName(QStringLiteral("dishTimes"));
    // Set before the valueChanged connection below, so the first value sends no timesChanged.
    m_times->setValue(ValueOf(times));
    m_times->setCursor(Qt::ArrowCursor);
    m_times->setToolTip(QStringLiteral("作る量 (0.5 〜 20 倍)"));
    // Wide enough for the text "×20.25" plus a fixed 28 pixels.
    m_times->setFixedWidth(m_times->fontMetrics().horizontalAdvance(QStringLiteral("×20.25")) + 28);
    m_remove = new QToolButton(this);
    m_remove->setObjectName(QStringLiteral("dishRemove"));
    m_remove->setText(QStringLiteral("×"));
    m_remove->setAutoRaise(true);
    m_remove->setCursor(Qt::ArrowCursor);
    m_remove->setToolTip(QStringLiteral("献立から外します (Delete)"));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(m_times);
    row->addStretch(1);
    row->addWidget(m_remove);
    lines->addWidget(m_caption);
    lines->addLayout(row);
    connect(m_times, &QDoubleSpinBox::valueChanged, this,
            [this](double value) { emit timesChanged(FractionOf(value)); });
    connect(m_remove, &QToolButton::clicked, this, &PlannedDishItem::removeRequested);
}

QString PlannedDishItem::caption() const
{
    return m_full;
}

void PlannedDishItem::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Always shortened from the full caption, so a wider item shows more of it again.
    m_caption->setText(m_caption->fontMetrics().elidedText(m_full, Qt::ElideRight, qMax(0, m_caption->width())));
}

void PlannedDishItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Only the press is noted; mouseMoveEvent turns it into a drag or mouseReleaseEvent into a
    // click.
    setFocus(Qt::MouseFocusReason);
    m_pressed = true;
    m_pressedAt = event->position().toPoint();
    event->accept();
}

void PlannedDishItem::mouseMoveEvent(QMouseEvent *event)
{
    // The drag starts once the pointer has moved the system's drag distance with the left button
    // held.
    if (!m_pressed || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared so the release after a drag does not count as a click.
    m_pressed = false;
    auto *mime = new QMimeData;
    mime->setData(PlanView::DISHMIMETYPE,
                  (m_monday.toString(Qt::ISODate) + QLatin1Char('\t') + QString::number(m_dish)).toUtf8());
    mime->setText(caption());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(grab());
    // The grabbed picture hangs from the point where the button went down.
    drag->setHotSpot(m_pressedAt);
    drag->exec(Qt::MoveAction);
}

void PlannedDishItem::mouseReleaseEvent(QMouseEvent *event)
{
    // A click is a press and a release inside the item with no drag between.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit openRequested();
}

void PlannedDishItem::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is masked out, so the keypad's Enter counts as Enter.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        emit removeRequested();
        return;
    }
    if (mods == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        emit openRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PlannedDishItem::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Repainted so the focus frame appears.
    update();
}

void PlannedDishItem::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Repainted so the focus frame goes.
    update();
}

void PlannedDishItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Highlight-coloured two-pixel frame while focused, grey otherwise; a pale fill under the
    // pointer.
    p.setPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 2) : QPen(QColor(0xC8, 0xC8, 0xC8)));
    p.setBrush(underMouse() ? QColor(0xFA, 0xEB, 0xD7) : QColor(Qt::white));
    p.drawRoundedRect(r, 4, 4);
}
