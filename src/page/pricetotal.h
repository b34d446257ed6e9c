#pragma once
// The price total label at the end of the ingredients heading: a click
// adds up the ingredients block (IngredientPrices) and shows the sum in the
// label itself.
#include "page/recipepage.h"

#include <QObject>

class PriceTotal : public QObject {
    Q_OBJECT
public:
    explicit PriceTotal(RecipePage &page, QObject *parent = nullptr);

    // Shows "@合計=" and the total of the ingredients block in the label.
    void TotalLabelClick();
    void TotalLabelMouseMove();
    void TotalLabelMouseLeave();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setLabelColours(const QColor &background, const QColor &text);

    RecipePage &m_page;
    bool m_hovered = false; // the pointer is over the label
};
