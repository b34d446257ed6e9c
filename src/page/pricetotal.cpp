#include "pricetotal.h"

#include <QEvent>
#include <QMouseEvent>

#include "recipe/pricetotal.h"

PriceTotal::PriceTotal(RecipePage &page, QObject *parent) : QObject(parent), m_page(page)
{
    m_page.totalLabel()->setMouseTracking(true);
    m_page.totalLabel()->installEventFilter(this);
    // The page drawing gives the label its heading's colour: under the
    // pointer it keeps the hover colours all the same.
    connect(&m_page, &RecipePage::pageShown, this, [this] {
        if (m_hovered && m_page.totalLabel()->isEnabled())
            TotalLabelMouseMove();
        else
            TotalLabelMouseLeave();
    });
}

void PriceTotal::TotalLabelClick()
{
    if (!m_page.totalLabel()->isEnabled())
        return;
    m_page.totalLabel()->setText(QStringLiteral("@合計=") + IngredientPrices::TOTAL(m_page.ingredientsMemo()->lines()));
    // Closer to the edge than the drawing puts it, until the next drawing.
    m_page.placeTotalLabel(2);
}

void PriceTotal::setLabelColours(const QColor &background, const QColor &text)
{
    QPalette p = m_page.totalLabel()->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    m_page.totalLabel()->setPalette(p);
}

void PriceTotal::TotalLabelMouseMove()
{
    setLabelColours(Qt::black, Qt::white);
}

void PriceTotal::TotalLabelMouseLeave()
{
    setLabelColours(ResolveColour(m_page.section(3).COLOR), Qt::black);
}

bool PriceTotal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page.totalLabel()) {
        // Where the pointer is counts also while the label is disabled.
        if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
            m_hovered = true;
        else if (event->type() == QEvent::Leave)
            m_hovered = false;
    }
    if (watched == m_page.totalLabel() && m_page.totalLabel()->isEnabled()) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
                m_page.totalLabel()->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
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
