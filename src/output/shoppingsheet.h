#pragma once
// The shopping list as it leaves the program: drawn on one sheet for the
// printer and the print preview, and written as text for a file and the
// clipboard. Whoever shows the list fills the sheet; this draws and writes
// it the same way for every destination.
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;

struct ShoppingSheet {
    struct Item {
        bool checked = false;
        QString name;
        QString amount;
        QString price;  // as shown: "525円", or empty
        QString dishes; // the titles of the dishes it comes from
    };
    struct Total {
        QString caption; // "12/14 (月)", "合計"
        QString amount;  // "1055円"
    };
    QString heading; // "買い物リスト 2026-12-14 〜 2026-12-20"
    QList<Item> items;
    QList<Total> totals; // the days' totals, the whole range's last
};

// The sheet as lines of text: the heading, an item a line ("□" or "済",
// name, amount, price and dishes, tab-separated), then the totals.
QStringList ShoppingSheetLines(const ShoppingSheet &sheet);

// Draws the sheet onto PAGE, every item on it however long the list: the
// lines get smaller, then go into two or three columns. Returns the
// rectangle each item's line took, in the order of the items.
QList<QRect> DrawShoppingSheet(QPainter &painter, const QRect &page, const ShoppingSheet &sheet);
