#pragma once
// The shopping list of a week, shown in the plan view. This stand-in is an
// empty widget with the list's interface; the list itself replaces it.
#include <QDate>
#include <QString>
#include <QWidget>

class Dialogs;

class ShoppingListView : public QWidget {
    Q_OBJECT
public:
    explicit ShoppingListView(const QString &dataFolder, Dialogs &dialogs, QWidget *parent = nullptr);

    // The week of the list: the one `anyDayOfWeek` lies in.
    void setWeek(const QDate &anyDayOfWeek);
    // Reads the plan of the week again.
    void reload();
};
