#pragma once
// The window's commands, each defined once, in one table: its text (drawn
// on its button when the button shows a caption), icon, hint, key, the view
// it works in and the routine of the tab bar that runs it. Each becomes a
// QAction; the buttons and tabs of the strip and the window's keys trigger
// that same action. A command is added by a row in the table, a value of
// Command and the routine that runs it.
#include "common/icons.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class QAction;
class TabBar;

// The views, in the order of their tabs: the recipe list, the recipe page
// and the week's meal plan.
enum class View : qint32 { List = 0, Page = 1, Plan = 2 };

// The commands of the page view's strip (SWBOX), by their item index.
enum class PageCommand : qint32 {
    Help = 0,       // the online help
    SaveToFile = 1, // archive, bitmap or JPEG
    OpenFile = 2,   // import an archive
    Print = 3,
    Delete = 4,       // "削除"
    NewRecipe = 5,    // "新しいレシピ"
    Save = 6,         // "レシピに保存"
    Tool = 7,         // the setting tool on or off
    ThemeChooser = 8, // the theme drop-down beside "新しいレシピ"
};

// The items of the list view's search box (SEARCHBOX), by their item index.
enum class SearchBoxItem : qint32 {
    Caption = 0,   // "検索"
    ByName = 1,    // "名前": search by part of the name
    ByKeyword = 2, // "キーワード": search by keyword
    Entry = 3,     // the frame of the search entry
    Help = 4,
    Search = 5, // the search button inside the entry's frame
    ByText = 6, // "本文": search by words anywhere in the recipe
};

// The item index of a strip item or tab, as MOVEITEM, SELECTITEM and the box arrays count.
template <typename E> constexpr qint32 ItemIndex(E item)
{
    return static_cast<qint32>(item);
}

enum class Command : qint32 {
    // The page view's strip, and the print preview (the print button with Shift).
    Help,
    SaveToFile,
    OpenFile,
    Print,
    PrintPreview,
    Delete,
    NewRecipe,
    Save,
    Tool,
    ThemeChooser,
    // The list view's search box.
    SearchHelp,
    SearchByName,
    SearchByKeyword,
    SearchByText,
    Search,
    // The tabs, and the keys of the window.
    ShowList,
    ShowPage,
    ShowPlan,
    OtherView,
    // The meal plan: the recipe on the page, or the highlighted row of the
    // list, added to a day's meal.
    AddToPlan,
    AddRowToPlan,
    FindRecipe,
    Dismiss,
    ExportNotebook,
};

// Where a command works. Its key does nothing in another view, unless the
// command goes there first (opening a file, a new recipe). BothViews: in
// every view, the meal plan's too.
enum class Reach { PageView, ListView, BothViews };

// Where a command's box stands.
enum class Place {
    None,      // a key alone
    Tab,       // the tab of a view, item ItemIndex(View)
    PageStrip, // the page view's strip, item ItemIndex(PageCommand)
    SearchBox, // the list view's search box, item ItemIndex(SearchBoxItem)
};

struct CommandRow {
    Command command;
    Reach reach;
    Place place;
    qint32 item;
    const char16_t *text;
    bool captioned; // the box shows the text
    Icon icon;
    const char16_t *hint;   // shown beside the box under the pointer; null: none
    const char16_t *hintOn; // the hint while the command is on (the setting tool); null: `hint`
    QKeySequence key;
    // The command of the same box with Shift held; its key is named in the hint.
    std::optional<Command> withShift = std::nullopt;
    void (TabBar::*run)() = nullptr;
};

class CommandTable : public QObject {
    Q_OBJECT
public:
    // One action for each row, triggering the row's routine of `tabs`.
    explicit CommandTable(TabBar &tabs);
    ~CommandTable() override;

    static const QList<CommandRow> &rows();
    static const CommandRow &row(Command command);
    // The command of the box ITEM of a place; none for a box without one.
    static std::optional<Command> at(Place place, qint32 ITEM);

    QAction *action(Command command) const;
    QList<QAction *> actions() const;

    // The hint text, and the hint as its box shows it: followed by the key.
    static QString hint(Command command, bool on = false);
    static QString shownHint(Command command, bool on = false);

    // The commands of the other view are disabled, and their keys with them.
    void setView(View view);
    // The command is on (the setting tool): its hint says how to end it.
    void setOn(Command command, bool on);

    // Runs the command as a click on its box does; a key runs it as a key.
    void click(Command command);
    // Whether the command running now came from a click (or from the window
    // standing in for one) rather than from its key: a key also moves the
    // keyboard focus to where typing goes on.
    bool clicked() const { return m_clicked; }

private:
    QList<QAction *> m_actions; // in the order of rows()
    bool m_clicked = false;
};
