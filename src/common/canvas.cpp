/*
 * Implements Canvas over a QPainter kept for the object's lifetime. Every program colour is
 * resolved through ResolveColour when it is drawn. The font, its metrics and the text colour are
 * shared state that textWidth, textHeight and textOut all read. When the device ratio is not 1,
 * frames and straight lines are filled device-pixel runs and polygons are antialiased
 * half-pixel-offset shapes, so each stays one logical pixel wide. At ratio 1 they use zero-width
 * pens. NewSurface and SurfaceSize size off-screen pictures for such ratios.
 */
#include "canvas.h"

#include "icons.h"

#include <QPolygon>
#include <cmath>

QSize SurfaceSize(qreal ratio, int width, int height)
{
    if (ratio <= 0)
        ratio = 1.0;
    // The 0.001 taken off stops a product that lands a hair above a whole number from gaining a
    // pixel: width 100 at ratio 1.25 gives 125 even if the product comes out as 125.0000001.
    // Negative results become 0.
    return QSize(qMax(0, static_cast<int>(std::ceil(width * ratio - 0.001))),
                 qMax(0, static_cast<int>(std::ceil(height * ratio - 0.001))));
}

QImage NewSurface(qreal ratio, int width, int height)
{
    // The same non-positive fallback as SurfaceSize, so the picture's size and its recorded ratio
    // agree.
    if (ratio <= 0)
        ratio = 1.0;
    QImage img(SurfaceSize(ratio, width, height), QImage::Format_RGB888);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::white);
    return img;
}

Canvas::Canvas(QPaintDevice *device)
    : m_painter(device), m_ratio(device->devicePixelRatioF()), m_font(ToQFont(FontSpec())), m_metrics(m_font),
      m_textColour(Qt::black)
{
    m_painter.setFont(m_font);
}

Canvas::~Canvas() = default;

void Canvas::setFont(const FontSpec &font)
{
    setFont(ToQFont(font), font.COLOR);
}

void Canvas::setFont(const QFont &font, TColor textColour)
{
    m_font = font;
    // The metrics are rebuilt against the painter's device, so widths and heights are measured at
    // the surface's resolution. The constructor's metrics are built from the font alone.
    m_metrics = QFontMetrics(m_font, m_painter.device());
    m_painter.setFont(m_font);
    m_textColour = ResolveColour(textColour);
}

void Canvas::setTextColour(TColor colour)
{
    m_textColour = ResolveColour(colour);
}

int Canvas::textWidth(const QString &text) const
{
    return m_metrics.horizontalAdvance(text);
}

// The line height of the current font, whatever the text.
int Canvas::textHeight(const QString &) const
{
    return m_metrics.height();
}

void Canvas::textOut(int x, int y, const QString &text)
{
    m_painter.setPen(m_textColour);
    // drawText places text by its baseline, so adding the ascent puts the top of the cell at y.
    m_painter.drawText(x, y + m_metrics.ascent(), text);
}

void Canvas::fillRect(const TRect &r, TColor fill)
{
    m_painter.fillRect(r.toQRect(), ResolveColour(fill));
}

void Canvas::rectangle(const TRect &r, TColor pen, TColor fill)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    if (m_ratio != 1.0) {
        // The frame one logical pixel wide, as many device pixels as that
        // covers: the pen colour under the fill inset by one pixel.
        m_painter.fillRect(r.toQRect(), ResolveColour(pen));
        // A frame 2 pixels or less across in either direction stays all pen colour.
        if (r.width() > 2 && r.height() > 2)
            m_painter.fillRect(r.toQRect().adjusted(1, 1, -1, -1), ResolveColour(fill));
        return;
    }
    m_painter.fillRect(r.toQRect(), ResolveColour(fill));
    m_painter.setPen(QPen(ResolveColour(pen), 0));
    m_painter.setBrush(Qt::NoBrush);
    // A zero-width pen covers the pixels to the right of and below its path, so width-1 and
    // height-1 keep the frame inside r.
    m_painter.drawRect(r.LEFT, r.TOP, r.width() - 1, r.height() - 1);
}

void Canvas::roundRect(const TRect &r, int corner, TColor pen, TColor fill)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setPen(QPen(ResolveColour(pen), 1));
    m_painter.setBrush(ResolveColour(fill));
    // The half-pixel offsets put the one-pixel pen on pixel centres, so the antialiased stroke
    // stays inside r.
    const QRectF box(r.LEFT + 0.5, r.TOP + 0.5, r.width() - 1.0, r.height() - 1.0);
    // Qt takes corner radii, and corner is a diameter, so it is halved.
    m_painter.drawRoundedRect(box, corner / 2.0, corner / 2.0);
    m_painter.restore();
}

void Canvas::polygon(const QVector<TPoint> &points, TColor pen, TColor fill)
{
    if (m_ratio != 1.0) {
        // A one-pixel outline on the pixel grid: the pen one logical pixel
        // wide through the pixels' centres.
        QPolygonF poly;
        for (const TPoint &p : points)
            poly << QPointF(p.X + 0.5, p.Y + 0.5);
        m_painter.save();
        m_painter.setRenderHint(QPainter::Antialiasing, true);
        m_painter.setPen(QPen(ResolveColour(pen), 1));
        m_painter.setBrush(ResolveColour(fill));
        m_painter.drawPolygon(poly);
        m_painter.restore();
        return;
    }
    QPolygon poly;
    for (const TPoint &p : points)
        poly << QPoint(p.X, p.Y);
    m_painter.setPen(QPen(ResolveColour(pen), 0));
    m_painter.setBrush(ResolveColour(fill));
    m_painter.drawPolygon(poly);
    m_painter.setBrush(Qt::NoBrush);
}

void Canvas::line(int x1, int y1, int x2, int y2, TColor pen)
{
    if (x1 == x2 && y1 == y2)
        return;
    if (m_ratio != 1.0 && (x1 == x2 || y1 == y2)) {
        // One logical pixel thick, the end point left out.
        const auto span = [](int a, int b) { return b > a ? std::pair(a, b) : std::pair(b + 1, a + 1); };
        const auto [left, right] = x1 == x2 ? std::pair(x1, x1 + 1) : span(x1, x2);
        const auto [top, bottom] = y1 == y2 ? std::pair(y1, y1 + 1) : span(y1, y2);
        // The cut is one logical pixel across the line and runs the line's length.
        const TRect cut{left, top, right, bottom};
        m_painter.fillRect(cut.toQRect(), ResolveColour(pen));
        return;
    }
    m_painter.setPen(QPen(ResolveColour(pen), m_ratio != 1.0 ? 1 : 0));
    // Stop one pixel short of the end point.
    const int dx = (x2 > x1) - (x2 < x1);
    const int dy = (y2 > y1) - (y2 < y1);
    if (x1 == x2 || y1 == y2)
        m_painter.drawLine(x1, y1, x2 - dx, y2 - dy);
    else
        m_painter.drawLine(x1, y1, x2, y2);
}

void Canvas::draw(int x, int y, const QImage &picture)
{
    m_painter.drawImage(x, y, picture);
}

void Canvas::stretchDraw(const TRect &r, const QImage &picture)
{
    m_painter.save();
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_painter.drawImage(r.toQRect(), picture);
    m_painter.restore();
}

void Canvas::drawIcon(int x, int y, Icon icon)
{
    // The icon is asked for at the canvas's ratio; a null picture is skipped.
    const QImage &picture = Icons::icon(icon, m_ratio);
    if (!picture.isNull())
        m_painter.drawImage(x, y, picture);
}
