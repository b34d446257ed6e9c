#include "windowshortcuts.h"

#include "common/geometry.h"
#include "navigation/commandkeys.h"
#include "navigation/listkeys.h"
#include "navigation/recipelist.h"
#include "navigation/tabbar.h"
#include "navigation/themechooser.h"
#include "page/recipepage.h"
#include "widgets/picturebox.h"

#include <QLabel>
#include <QLineEdit>
#include <QShortcut>

WindowShortcuts::WindowShortcuts(QWidget *window, TabBar &tabs, RecipeList &list, ThemeChooser &chooser,
                                 RecipePage &page)
    : QObject(window), m_window(window), m_tabs(tabs), m_list(list), m_chooser(chooser), m_page(page)
{
    m_listKeys = new RecipeListKeys(list, tabs.searchEdit());

    // The commands of the page view's strip, by the items' own keys.
    for (PageCommand command : {PageCommand::SaveToFile, PageCommand::OpenFile, PageCommand::Print, PageCommand::Save})
        bind(CommandKeys::key(View::Page, ItemIndex(command)),
             [this, command] { pageCommand(command, command == PageCommand::OpenFile); });
    bind(CommandKeys::key(View::Page, ItemIndex(PageCommand::NewRecipe)), [this] { newRecipe(); });
    bind(CommandKeys::printPreview(), [this] {
        if (m_tabs.view() == View::Page && printPreview)
            printPreview();
    });
    bind(QKeySequence(Qt::Key_F1), [this] { help(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { findRecipe(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_1), [this] { showView(View::List); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_2), [this] { showView(View::Page); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Tab),
         [this] { showView(m_tabs.view() == View::Page ? View::List : View::Page); });
    bind(QKeySequence(Qt::Key_Escape), [this] { escape(); });
}

WindowShortcuts::~WindowShortcuts() = default;

void WindowShortcuts::bind(const QKeySequence &key, std::function<void()> action)
{
    auto *s = new QShortcut(key, m_window);
    s->setContext(Qt::WindowShortcut);
    s->setAutoRepeat(false);
    connect(s, &QShortcut::activated, this, std::move(action));
    m_shortcuts << s;
}

void WindowShortcuts::click(const TRect &box)
{
    m_tabs.tabStripMouseUp(Qt::LeftButton, {box.LEFT + box.width() / 2, box.TOP + box.height() / 2});
}

void WindowShortcuts::showView(View view)
{
    if (view != m_tabs.view())
        click(m_tabs.MYTAB[ItemIndex(view)].BOX);
    // The list takes the keys once it is shown.
    if (m_tabs.view() == View::List && m_list.listImage->isVisible())
        m_list.listImage->setFocus(Qt::ShortcutFocusReason);
}

void WindowShortcuts::pageCommand(PageCommand command, bool fromListView)
{
    if (m_tabs.view() != View::Page) {
        if (!fromListView)
            return; // the list view has no such button
        showView(View::Page);
        if (m_tabs.view() != View::Page)
            return;
    }
    click(m_tabs.commandBox(command));
}

void WindowShortcuts::newRecipe()
{
    pageCommand(PageCommand::NewRecipe, true);
    if (m_tabs.view() == View::Page && m_page.dishNameEdit->isVisible()) {
        m_page.dishNameEdit->setFocus(Qt::ShortcutFocusReason);
        m_page.dishNameEdit->selectAll();
    }
}

void WindowShortcuts::findRecipe()
{
    showView(View::List);
    if (m_tabs.view() != View::List)
        return;
    QLineEdit *edit = m_tabs.searchEdit();
    edit->setFocus(Qt::ShortcutFocusReason);
    edit->selectAll();
}

void WindowShortcuts::help()
{
    if (m_tabs.view() == View::Page)
        click(m_tabs.commandBox(PageCommand::Help));
    else
        click(m_tabs.searchBoxItem(SearchBoxItem::Help));
}

void WindowShortcuts::escape()
{
    if (m_chooser.isOpen())
        m_chooser.close();
    // The hint boxes go with the hover state.
    m_tabs.tabStripMouseLeave();
}
