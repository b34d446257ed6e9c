#pragma once
// The ingredient price total: "@" followed by a unit price in the
// ingredients block, added up when the label at the end of the ingredients
// heading is clicked, and shown in the label itself.
#include "page/recipepage.h"

#include <QObject>
#include <QString>
#include <QStringList>

class PriceTotal : public QObject {
    Q_OBJECT
public:
    explicit PriceTotal(RecipePage &page, QObject *parent = nullptr);

    // One ASCII character per UTF-16 code unit of LINE: digits and "@" (also
    // their full-width forms) as themselves, everything else a blank.
    static QString WIDENUMTOSHORTNUM(const QString &LINE);
    // The sum of the prices in these lines, in decimal, exact for any number
    // of digits.
    static QString TOTAL(const QStringList &lines);

    // Shows "@合計=" and the total of the ingredients block in the label.
    void TotalLabelClick();
    void TotalLabelMouseMove();
    void TotalLabelMouseLeave();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setLabelColours(const QColor &background, const QColor &text);

    RecipePage &m_page;
};
