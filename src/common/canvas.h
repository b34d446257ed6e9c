#pragma once
// The drawing operations the custom-drawn surfaces use, over QPainter, with
// colours and fonts in the program's own terms. Text is placed by the top-left
// corner of its line cell and drawn with a transparent background.
#include "colour.h"
#include "font.h"
#include "geometry.h"
#include "icons.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QVector>

// A white off-screen picture of width x height logical pixels for a surface
// shown at `ratio`: ratio times as many pixels each way, drawn in logical
// coordinates, so text, lines and icons come out sharp on the screen.
QImage NewSurface(qreal ratio, int width, int height);
// The size in pixels of such a picture, for a surface made in another
// format.
QSize SurfaceSize(qreal ratio, int width, int height);

class Canvas {
public:
    explicit Canvas(QPaintDevice *device);
    ~Canvas();
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    QPainter &painter() { return m_painter; }

    void setFont(const FontSpec &font);
    void setFont(const QFont &font, TColor textColour);
    void setTextColour(TColor colour);
    const QFont &font() const { return m_font; }

    int textWidth(const QString &text) const;
    int textHeight(const QString &text) const;

    // Text with a transparent background, top-left of its cell at (x, y).
    void textOut(int x, int y, const QString &text);

    void fillRect(const TRect &r, TColor fill);
    // A frame drawn with the pen inside the rectangle, the fill inside it.
    void rectangle(const TRect &r, TColor pen, TColor fill);
    // Rounded corners of diameter `corner` (ellipse corner x corner).
    void roundRect(const TRect &r, int corner, TColor pen, TColor fill);
    void polygon(const QVector<TPoint> &points, TColor pen, TColor fill);
    // A one-pixel line; the end point is not drawn.
    void line(int x1, int y1, int x2, int y2, TColor pen);

    void draw(int x, int y, const QImage &picture);
    void stretchDraw(const TRect &r, const QImage &picture);
    void drawIcon(int x, int y, Icon icon);

private:
    QPainter m_painter;
    qreal m_ratio = 1.0; // the device's pixels per logical pixel
    QFont m_font;
    QFontMetrics m_metrics;
    QColor m_textColour;
};
