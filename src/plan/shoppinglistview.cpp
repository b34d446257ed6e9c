/*
 * Gives the shopping list widget its interface only: each method ignores its arguments and does
 * nothing.
 */
#include "shoppinglistview.h"

ShoppingListView::ShoppingListView(const QString &dataFolder, Dialogs &dialogs, QWidget *parent) : QWidget(parent)
{
    (void)dataFolder;
    (void)dialogs;
}

void ShoppingListView::setWeek(const QDate &anyDayOfWeek)
{
    (void)anyDayOfWeek;
}

void ShoppingListView::reload() {}
