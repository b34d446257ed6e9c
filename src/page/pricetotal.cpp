#include "pricetotal.h"

#include <QEvent>
#include <QMouseEvent>

#include "recipe/pricetotal.h"

PriceTotal::PriceTotal(RecipePage &page, QObject *parent) : QObject(parent), m_page(page)
{
    m_page.TotalLabel->setMouseTracking(true);
    m_page.TotalLabel->installEventFilter(this);
}

void PriceTotal::TotalLabelClick()
{
    if (!m_page.TotalLabel->isEnabled())
        return;
    m_page.TotalLabel->setText(QStringLiteral("@合計=") + IngredientPrices::TOTAL(m_page.ingredientsMemo->lines()));
    // Closer to the edge than the drawing puts it, until the next drawing.
    m_page.placeTotalLabel(2);
}

void PriceTotal::setLabelColours(const QColor &background, const QColor &text)
{
    QPalette p = m_page.TotalLabel->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    m_page.TotalLabel->setPalette(p);
}

void PriceTotal::TotalLabelMouseMove()
{
    setLabelColours(Qt::black, Qt::white);
}

void PriceTotal::TotalLabelMouseLeave()
{
    setLabelColours(ResolveColour(m_page.SECTIONSET3.COLOR), Qt::black);
}

bool PriceTotal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page.TotalLabel && m_page.TotalLabel->isEnabled()) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
                m_page.TotalLabel->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
                TotalLabelClick();
            break;
        case QEvent::MouseMove:
        case QEvent::Enter:
            TotalLabelMouseMove();
            break;
        case QEvent::Leave:
            TotalLabelMouseLeave();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
