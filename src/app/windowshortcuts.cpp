/*
 * Adds to the window each strip command action that has a key, so its key works across the window,
 * and makes the list's own key handler.
 */
#include "windowshortcuts.h"

#include "navigation/commands.h"
#include "navigation/listkeys.h"
#include "navigation/tabbar.h"

#include <QAction>
#include <QWidget>

WindowShortcuts::WindowShortcuts(QWidget *window, TabBar &tabs, RecipeList &list) : QObject(window)
{
    m_listKeys = new RecipeListKeys(list, tabs.searchEdit());
    for (QAction *action : tabs.commands().actions())
        if (!action->shortcut().isEmpty())
            m_actions << action;
    window->addActions(m_actions);
}

WindowShortcuts::~WindowShortcuts() = default;
