#include "plan/shoppinglistview.h"

#include "common/desktop.h"
#include "common/dialogs.h"
#include "common/errors.h"
#include "common/qtdesktop.h"
#include "common/textfile.h"
#include "store/mealplan.h"
#include "widgets/pageprinter.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Column { NameColumn, AmountColumn, PriceColumn, DishesColumn };

QString Yen(const QString &amount)
{
    return amount.isEmpty() ? QString() : amount + QStringLiteral("円");
}

QString YenTotal(const std::optional<Fraction> &total)
{
    return total ? Yen(FractionText(*total)) : QStringLiteral("大きすぎて計算できません");
}

QString DayCaption(const QDate &day)
{
    static const QString weekdays[] = {QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
                                       QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土"),
                                       QStringLiteral("日")};
    return QStringLiteral("%1/%2 (%3)").arg(day.month()).arg(day.day()).arg(weekdays[day.dayOfWeek() - 1]);
}

QString RangeText(const QDate &from, const QDate &to)
{
    return from.toString(Qt::ISODate) + QStringLiteral(" 〜 ") + to.toString(Qt::ISODate);
}

} // namespace

ShoppingListView::ShoppingListView(const QString &dataFolder, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent), m_dataFolder(dataFolder), m_dialogs(dialogs), m_ownDesktop(std::make_unique<QtDesktop>()),
      m_desktop(*m_ownDesktop)
{
    build();
    setWeek(m_desktop.now().date());
}

ShoppingListView::ShoppingListView(const QString &dataFolder, Dialogs &dialogs, Desktop &desktop, QWidget *parent)
    : QWidget(parent), m_dataFolder(dataFolder), m_dialogs(dialogs), m_desktop(desktop)
{
    build();
    setWeek(m_desktop.now().date());
}

ShoppingListView::~ShoppingListView() = default;

void ShoppingListView::build()
{
    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("期間"), this));
    m_fromEdit = new QDateEdit(this);
    m_fromEdit->setObjectName(QStringLiteral("fromDate"));
    m_toEdit = new QDateEdit(this);
    m_toEdit->setObjectName(QStringLiteral("toDate"));
    for (QDateEdit *edit : {m_fromEdit, m_toEdit}) {
        edit->setCalendarPopup(true);
        edit->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd (ddd)"));
        connect(edit, &QDateEdit::dateChanged, this, [this, edit] { rangeEdited(edit); });
    }
    range->addWidget(m_fromEdit);
    range->addWidget(new QLabel(QStringLiteral("〜"), this));
    range->addWidget(m_toEdit);
    auto *thisWeek = new QPushButton(QStringLiteral("今週"), this);
    thisWeek->setObjectName(QStringLiteral("thisWeek"));
    connect(thisWeek, &QPushButton::clicked, this, [this] { setWeek(m_desktop.now().date()); });
    range->addWidget(thisWeek);
    range->addStretch();

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("items"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels(
        {QStringLiteral("品名"), QStringLiteral("分量"), QStringLiteral("値段"), QStringLiteral("料理")});
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(NameColumn, 220);
    connect(m_list, &QTreeWidget::itemChanged, this, &ShoppingListView::itemChanged);

    m_days = new QTreeWidget(this);
    m_days->setObjectName(QStringLiteral("dayTotals"));
    m_days->setRootIsDecorated(false);
    m_days->setHeaderLabels({QStringLiteral("日"), QStringLiteral("合計")});
    m_days->setMaximumWidth(260);
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("total"));
    m_total->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = m_total->font();
    bold.setBold(true);
    m_total->setFont(bold);

    m_notes = new QLabel(this);
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setWordWrap(true);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *side = new QVBoxLayout;
    side->addWidget(m_days, 1);
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(new QLabel(QStringLiteral("合計"), this));
    totalRow->addStretch();
    totalRow->addWidget(m_total);
    side->addLayout(totalRow);

    auto *body = new QHBoxLayout;
    body->addWidget(m_list, 1);
    body->addLayout(side);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const struct {
        const char *name;
        QString caption;
        void (ShoppingListView::*run)();
    } commands[] = {
        {"print", QStringLiteral("印刷"), &ShoppingListView::print},
        {"preview", QStringLiteral("印刷プレビュー"), &ShoppingListView::preview},
        {"save", QStringLiteral("保存"), &ShoppingListView::save},
        {"copy", QStringLiteral("コピー"), &ShoppingListView::copy},
    };
    for (const auto &c : commands) {
        auto *button = new QPushButton(c.caption, this);
        button->setObjectName(QLatin1String(c.name));
        connect(button, &QPushButton::clicked, this, c.run);
        buttons->addWidget(button);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addLayout(body, 1);
    layout->addWidget(m_notes);
    layout->addLayout(buttons);
}

void ShoppingListView::setWeek(const QDate &day)
{
    const QDate monday = MealPlanStore::mondayOf(day);
    setRange(monday, monday.addDays(6));
}

void ShoppingListView::setRange(const QDate &from, const QDate &to)
{
    m_plan.from = from;
    m_plan.to = std::max(from, to);
    reload();
}

void ShoppingListView::rangeEdited(const QDateEdit *edited)
{
    if (m_filling)
        return;
    // One end moved past the other takes it along.
    QDate from = m_fromEdit->date();
    QDate to = m_toEdit->date();
    if (to < from) {
        if (edited == m_fromEdit)
            to = from;
        else
            from = to;
    }
    setRange(from, to);
}

void ShoppingListView::reload()
{
    const QDate from = m_plan.from;
    const QDate to = m_plan.to;
    m_error.clear();
    m_checkedByWeek.clear();
    try {
        m_plan = ReadPlannedShopping(m_dataFolder, from, to);
        const MealPlanStore plans(m_dataFolder);
        for (const QDate &monday : m_plan.weeks())
            m_checkedByWeek << plans.week(monday).checked;
    } catch (const KitchoraError &e) {
        m_plan = PlannedShopping();
        m_plan.from = from;
        m_plan.to = to;
        m_checkedByWeek.clear();
        m_error = e.message();
    }
    m_items = MakeShoppingList(m_plan.plannedDishes());
    fill();
}

bool ShoppingListView::checkedInPlan(const QString &name) const
{
    if (m_checkedByWeek.isEmpty())
        return false;
    for (const QStringList &checked : m_checkedByWeek)
        if (!checked.contains(name))
            return false;
    return true;
}

ShoppingSheet ShoppingListView::sheet() const
{
    ShoppingSheet out;
    out.heading = QStringLiteral("買い物リスト ") + RangeText(m_plan.from, m_plan.to);
    for (const ShoppingItem &item : m_items) {
        QStringList titles;
        for (const QString &id : item.dishes)
            titles << m_plan.titleOf(id);
        out.items << ShoppingSheet::Item{checkedInPlan(item.name), item.name, item.amount, Yen(item.price),
                                         titles.join(QStringLiteral("、"))};
    }
    for (const DayTotal &day : m_plan.dayTotals())
        out.totals << ShoppingSheet::Total{DayCaption(day.date), YenTotal(day.total)};
    out.totals << ShoppingSheet::Total{QStringLiteral("合計"), YenTotal(m_plan.total())};
    return out;
}

void ShoppingListView::fill()
{
    m_filling = true;
    m_fromEdit->setDate(m_plan.from);
    m_toEdit->setDate(m_plan.to);
    const ShoppingSheet shown = sheet();
    m_list->clear();
    for (qsizetype i = 0; i < shown.items.size(); ++i) {
        const ShoppingSheet::Item &item = shown.items[i];
        auto *row = new QTreeWidgetItem(m_list, {item.name, item.amount, item.price, item.dishes});
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        row->setCheckState(NameColumn, item.checked ? Qt::Checked : Qt::Unchecked);
        row->setTextAlignment(AmountColumn, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(PriceColumn, Qt::AlignRight | Qt::AlignVCenter);
        if (!m_items[i].read) {
            row->setForeground(NameColumn, palette().color(QPalette::PlaceholderText));
            row->setToolTip(NameColumn, QStringLiteral("分量を読み取れなかった行です。書かれたとおりに載せています。"));
        }
    }
    m_days->clear();
    for (qsizetype i = 0; i + 1 < shown.totals.size(); ++i) {
        auto *row = new QTreeWidgetItem(m_days, {shown.totals[i].caption, shown.totals[i].amount});
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_total->setText(shown.totals.constLast().amount);

    QStringList notes;
    if (!m_error.isEmpty())
        notes << QStringLiteral("献立を読めません: ") + m_error;
    notes << m_plan.warnings;
    if (m_items.isEmpty() && m_error.isEmpty())
        notes.prepend(QStringLiteral("この期間の献立に材料はありません。"));
    m_notes->setText(notes.join(QLatin1Char('\n')));
    m_notes->setVisible(!notes.isEmpty());
    m_filling = false;
}

void ShoppingListView::itemChanged(QTreeWidgetItem *row, int column)
{
    if (m_filling || column != NameColumn)
        return;
    const int index = m_list->indexOfTopLevelItem(row);
    if (index < 0 || index >= m_items.size())
        return;
    const bool checked = row->checkState(NameColumn) == Qt::Checked;
    if (checked == checkedInPlan(m_items[index].name))
        return;
    keepChecked(m_items[index].name, checked);
}

void ShoppingListView::keepChecked(const QString &name, bool checked)
{
    // Each week is read again just before it is written: the plan's own
    // page writes the dishes into the same files.
    const MealPlanStore plans(m_dataFolder);
    const QList<QDate> weeks = m_plan.weeks();
    try {
        for (qsizetype i = 0; i < weeks.size(); ++i) {
            WeekPlan week = plans.week(weeks[i]);
            const bool listed = week.checked.contains(name);
            if (checked && !listed)
                week.checked << name;
            else if (!checked && listed)
                week.checked.removeAll(name);
            else {
                m_checkedByWeek[i] = week.checked;
                continue;
            }
            plans.save(week);
            m_checkedByWeek[i] = week.checked;
        }
    } catch (const KitchoraError &e) {
        // Told and shown again once the list has finished with the tick
        // that was clicked: the rows it works on are not taken away under it.
        const QString why = e.message();
        QMetaObject::invokeMethod(
            this,
            [this, why] {
            failed(QStringLiteral("買った印を献立に書き込めません。"), why);
            reload();
            },
            Qt::QueuedConnection);
    }
}

void ShoppingListView::failed(const QString &what, const QString &why)
{
    m_dialogs.message(MessageKind::Error, what + QStringLiteral("\n") + why, MessageButtons::Ok);
}

void ShoppingListView::print()
{
    try {
        QPrinter printer(QPrinter::HighResolution);
        PrintShoppingSheet(printer, sheet(), m_dialogs);
    } catch (const KitchoraError &e) {
        failed(QStringLiteral("買い物リストを印刷できません。"), e.message());
    }
}

void ShoppingListView::preview()
{
    try {
        PreviewShoppingSheet(sheet(), m_dialogs);
    } catch (const KitchoraError &e) {
        failed(QStringLiteral("買い物リストを印刷できません。"), e.message());
    }
}

void ShoppingListView::save()
{
    const auto choice = m_dialogs.saveFile(QStringLiteral("テキストファイル (*.txt)|*.txt"), 1,
                                           QStringLiteral("買い物リスト ") + m_plan.from.toString(Qt::ISODate));
    if (!choice)
        return;
    try {
        WriteTextLines(choice->path, ShoppingSheetLines(sheet()));
    } catch (const KitchoraError &e) {
        failed(QStringLiteral("買い物リストを保存できません。"), e.message());
    }
}

void ShoppingListView::copy()
{
    m_desktop.setClipboardText(ShoppingSheetLines(sheet()).join(QLatin1Char('\n')) + QLatin1Char('\n'));
}
