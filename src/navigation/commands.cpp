/*
 * Holds every window command in one static table and turns each row into a QAction. The
 * constructor walks rows() in order and appends one action per row to m_actions, so a row and its
 * action share an index; action() and setView() depend on that pairing. The static lookups (row,
 * at, hint, shownHint) read only the table and need no instance. setView enables each action by
 * its row's Reach, and setOn swaps the tooltip of a command that can be switched on. click() runs
 * an action the way a click on its button does and raises m_clicked while it runs.
 */
#include "commands.h"

#include "common/useraction.h"

#include "tabbar.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>

namespace {

// Rows leave hint or hintOn null when they have none; a null pointer becomes an empty QString, so
// callers test isEmpty rather than null.
QString Text(const char16_t *text)
{
    return text ? QString::fromUtf16(text) : QString();
}

} // namespace

const QList<CommandRow> &CommandTable::rows()
{
    using enum Command;
    using R = Reach;
    using P = Place;
    using T = TabBar;
    // Built once on the first call and kept for the life of the program, so every caller sees the
    // same rows in the same order. Help and SearchHelp share F1, and AddToPlan and AddRowToPlan
    // share Ctrl+M; their reaches differ, so setView enables at most one action of each pair.
    static const QList<CommandRow> table = {
        // The page view's strip.
        {Help, R::PageView, P::PageStrip, ItemIndex(PageCommand::Help), u"ヘルプ", false, Icon::Book,
         u"オンラインヘルプを開きます", nullptr, QKeySequence(Qt::Key_F1), std::nullopt, &T::openHelp},
        {SaveToFile, R::PageView, P::PageStrip, ItemIndex(PageCommand::SaveToFile), u"ファイルに保存", false,
         Icon::Folder, u"レシピをファイルに保存します", nullptr, QKeySequence(Qt::CTRL | Qt::Key_E), std::nullopt,
         &T::saveToFile},
        {OpenFile, R::BothViews, P::PageStrip, ItemIndex(PageCommand::OpenFile), u"ファイルを開く", false,
         Icon::OpenFolder, u"レシピファイルを開きます", nullptr, QKeySequence(Qt::CTRL | Qt::Key_O), std::nullopt,
         &T::openRecipeFile},
        {Print, R::PageView, P::PageStrip, ItemIndex(PageCommand::Print), u"印刷", false, Icon::Printer,
         u"レシピを印刷します", nullptr, QKeySequence(Qt::CTRL | Qt::Key_P), PrintPreview, &T::printRecipe},
        {PrintPreview, R::PageView, P::None, -1, u"プレビュー", false, Icon::None, nullptr, nullptr,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), std::nullopt, &T::showPrintPreview},
        {Delete, R::PageView, P::PageStrip, ItemIndex(PageCommand::Delete), u"削除", true, Icon::None,
         u"表示中のレシピを削除します", nullptr, QKeySequence(), std::nullopt, &T::deleteRecipe},
        {NewRecipe, R::BothViews, P::PageStrip, ItemIndex(PageCommand::NewRecipe), u"新しいレシピ", true, Icon::None,
         u"新しいレシピのページを出します", nullptr, QKeySequence(Qt::CTRL | Qt::Key_N), std::nullopt, &T::newRecipe},
        {Save, R::PageView, P::PageStrip, ItemIndex(PageCommand::Save), u"レシピに保存", true, Icon::None,
         u"表示中のレシピを保存します", nullptr, QKeySequence(Qt::CTRL | Qt::Key_S), std::nullopt, &T::saveRecipe},
        {Tool, R::PageView, P::PageStrip, ItemIndex(PageCommand::Tool), u"設定ツール", false, Icon::Wrench,
         u"設定ツールをONにして文字や色を設定します", u"設定ツールをOFFにします", QKeySequence(), std::nullopt,
         &T::switchTool},
        {ThemeChooser, R::PageView, P::PageStrip, ItemIndex(PageCommand::ThemeChooser), u"配色の選択", false,
         Icon::DownTriangle, u"新しいレシピの配色を選択します", nullptr, QKeySequence(), std::nullopt,
         &T::openThemeChooser},
        // The list view's search box.
        {SearchHelp, R::ListView, P::SearchBox, ItemIndex(SearchBoxItem::Help), u"ヘルプ", false, Icon::Book, u"ヘルプ",
         nullptr, QKeySequence(Qt::Key_F1), std::nullopt, &T::openHelp},
        {SearchByName, R::ListView, P::SearchBox, ItemIndex(SearchBoxItem::ByName), u"名前", true, Icon::None,
         u"名前の一部で検索します", nullptr, QKeySequence(), std::nullopt, &T::searchByName},
        {SearchByKeyword, R::ListView, P::SearchBox, ItemIndex(SearchBoxItem::ByKeyword), u"キーワード", true,
         Icon::None, u"キーワードで検索します", nullptr, QKeySequence(), std::nullopt, &T::searchByKeyword},
        {SearchByText, R::ListView, P::SearchBox, ItemIndex(SearchBoxItem::ByText), u"本文", true, Icon::None,
         u"料理の名前、キーワードと本文のことばで検索します (空白で区切ると全部を含むレシピ)", nullptr, QKeySequence(),
         std::nullopt, &T::searchByText},
        {Search, R::ListView, P::SearchBox, ItemIndex(SearchBoxItem::Search), u"検索", false, Icon::MagnifierGrey,
         nullptr, nullptr, QKeySequence(), std::nullopt, &T::search},
        // The tabs, and the keys of the window.
        {ShowList, R::BothViews, P::Tab, ItemIndex(View::List), u" メニュー ", true, Icon::ListSheet, nullptr, nullptr,
         QKeySequence(Qt::CTRL | Qt::Key_1), std::nullopt, &T::showList},
        {ShowPage, R::BothViews, P::Tab, ItemIndex(View::Page), u" レシピ ", true, Icon::Pot, nullptr, nullptr,
         QKeySequence(Qt::CTRL | Qt::Key_2), std::nullopt, &T::showPage},
        {ShowPlan, R::BothViews, P::Tab, ItemIndex(View::Plan), u" 献立 ", true, Icon::Glass, nullptr, nullptr,
         QKeySequence(Qt::CTRL | Qt::Key_3), std::nullopt, &T::showPlan},
        {OtherView, R::BothViews, P::None, -1, u"表示の切り替え", false, Icon::None, nullptr, nullptr,
         QKeySequence(Qt::CTRL | Qt::Key_Tab), std::nullopt, &T::showOtherView},
        {AddToPlan, R::PageView, P::None, -1, u"献立に追加", false, Icon::None, u"表示中のレシピを献立に追加します",
         nullptr, QKeySequence(Qt::CTRL | Qt::Key_M), std::nullopt, &T::addPageToPlan},
        {AddRowToPlan, R::ListView, P::None, -1, u"献立に追加", false, Icon::None, u"選んだレシピを献立に追加します",
         nullptr, QKeySequence(Qt::CTRL | Qt::Key_M), std::nullopt, &T::addRowToPlan},
        {FindRecipe, R::BothViews, P::None, -1, u"レシピの検索", false, Icon::None, nullptr, nullptr,
         QKeySequence(Qt::CTRL | Qt::Key_F), std::nullopt, &T::findRecipe},
        {Dismiss, R::BothViews, P::None, -1, u"閉じる", false, Icon::None, nullptr, nullptr,
         QKeySequence(Qt::Key_Escape), std::nullopt, &T::dismiss},
        {ExportNotebook, R::BothViews, P::None, -1, u"書き出し", false, Icon::None,
         u"全てのレシピを他のレシピソフトの形式で書き出します", nullptr, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
         std::nullopt, &T::exportNotebook},
    };
    return table;
}

// A linear search. Each Command value has exactly one row here, so the loop returns before
// reaching Q_UNREACHABLE for any value of the enum.
const CommandRow &CommandTable::row(Command command)
{
    const QList<CommandRow> &all = rows();
    for (const CommandRow &r : all)
        if (r.command == command)
            return r;
    Q_UNREACHABLE();
}

std::optional<Command> CommandTable::at(Place place, qint32 ITEM)
{
    // Every keys-only row has Place::None and item -1. Without this early return, a query for None
    // would match the first of those rows.
    if (place == Place::None)
        return std::nullopt;
    for (const CommandRow &r : rows())
        if (r.place == place && r.item == ITEM)
            return r.command;
    return std::nullopt;
}

QString CommandTable::hint(Command command, bool on)
{
    const CommandRow &r = row(command);
    // Only Tool has a hintOn. Tool switched on gives its OFF hint; Tool switched off, or any other
    // command whether on or not, gives the plain hint.
    return Text(on && r.hintOn ? r.hintOn : r.hint);
}

QString CommandTable::shownHint(Command command, bool on)
{
    const CommandRow &r = row(command);
    const QString text = hint(command, on);
    // Delete has no key, so its hint comes back alone. Search has no hint, so it comes back empty
    // and no key is added.
    if (text.isEmpty() || r.key.isEmpty())
        return text;
    QString keys = r.key.toString(QKeySequence::NativeText);
    // Only Print names a shifted command. With native text such as Ctrl+P, its hint becomes the
    // hint text followed by "(Ctrl+P, プレビュー Ctrl+Shift+P)".
    if (r.withShift) {
        const CommandRow &shifted = row(*r.withShift);
        keys += QStringLiteral(", ") + Text(shifted.text) + QLatin1Char(' ') +
                shifted.key.toString(QKeySequence::NativeText);
    }
    return text + QStringLiteral(" (") + keys + QLatin1Char(')');
}

// The table is a child of the tab bar and each action is a child of the table, so the tab bar's
// lifetime bounds both.
CommandTable::CommandTable(TabBar &tabs) : QObject(&tabs)
{
    for (const CommandRow &r : rows()) {
        auto *a = new QAction(Text(r.text), this);
        if (r.icon != Icon::None)
            a->setIcon(QIcon(QPixmap::fromImage(Icons::icon(r.icon))));
        // Starts with the hint for the off state; setOn later replaces it for a command that has
        // been switched on.
        a->setToolTip(shownHint(r.command));
        a->setShortcut(r.key);
        a->setShortcutContext(Qt::WindowShortcut);
        // A held key triggers the command once instead of repeating it.
        a->setAutoRepeat(false);
        // A command is where a user's action starts: an error ends it in an
        // error box, and the window goes on.
        connect(a, &QAction::triggered, &tabs,
                [&tabs, run = r.run] { RunUserAction(tabs.dialogs(), [&] { (tabs.*run)(); }); });
        m_actions << a;
    }
}

CommandTable::~CommandTable() = default;

QAction *CommandTable::action(Command command) const
{
    const QList<CommandRow> &all = rows();
    // m_actions[i] belongs to rows()[i], because the constructor appended the actions in table
    // order.
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all[i].command == command)
            return m_actions[i];
    return nullptr;
}

QList<QAction *> CommandTable::actions() const
{
    return m_actions;
}

void CommandTable::setView(View view)
{
    const QList<CommandRow> &all = rows();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Reach reach = all[i].reach;
        // In the plan view only BothViews rows stay enabled. In the page view, for example, the
        // list-only search box commands and AddRowToPlan are disabled, and their keys stop working
        // with them.
        m_actions[i]->setEnabled(reach == Reach::BothViews || (reach == Reach::PageView && view == View::Page) ||
                                 (reach == Reach::ListView && view == View::List));
    }
}

void CommandTable::setOn(Command command, bool on)
{
    // action() finds an action for every command, since every Command has a row.
    action(command)->setToolTip(shownHint(command, on));
}

void CommandTable::click(Command command)
{
    // The flag is saved and restored instead of being reset to false. A click made while another
    // click's command is still running then leaves the outer command seen as clicked. trigger()
    // runs the command before the flag is restored.
    const bool outer = m_clicked;
    m_clicked = true;
    action(command)->trigger();
    m_clicked = outer;
}
