/*
 * Draws the icon strip with QPainter on a 19 x 19 logical grid, one picture per Icon value, chosen
 * in make by its number. The first call to the ratio-free icon draws every icon once into a
 * function-static array. The ratio form draws an icon on its first request and keeps it in a
 * static hash keyed by ratio and index. appIcon reuses the pot drawing, scaled onto a rounded
 * background at any edge length.
 */
#include "icons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <array>

namespace {

QImage blank(qreal ratio)
{
    // The small subtraction keeps a product a hair above a whole number from taking an extra
    // pixel; ratio 1.5 gives ceil(28.499) = 29 pixels per edge.
    const int edge = qCeil(Icons::Size * ratio - 0.001);
    QImage img(edge, edge, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in logical units, so the same 0..19 coordinates fill
    // the larger image; the fill is needed because a new QImage's pixels are not initialised.
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::transparent);
    return img;
}

void pot(QPainter &p, const QColor &body, const QColor &line)
{
    // Coordinates on half pixels put one-pixel lines on pixel centres, so they stay sharp at ratio
    // 1; Pot, PotWhite and appIcon all use this drawing.
    p.setPen(QPen(line, 1.2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(3.5, 7.5, 12, 8), 2, 2); // body
    p.drawLine(QPointF(1.5, 9.5), QPointF(3.5, 9.5)); // handles
    p.drawLine(QPointF(15.5, 9.5), QPointF(17.5, 9.5));
    p.drawRoundedRect(QRectF(2.5, 5.5, 14, 2), 1, 1);  // lid
    p.drawLine(QPointF(8.5, 3.5), QPointF(10.5, 3.5)); // knob
    p.drawLine(QPointF(9.5, 3.5), QPointF(9.5, 5.5));
}

void magnifier(QPainter &p, const QColor &lens, const QColor &rim, qreal width)
{
    p.setPen(QPen(rim, width));
    p.setBrush(lens);
    p.drawEllipse(QRectF(2.5, 2.5, 10, 10));
    // The handle takes a pen one unit wider than the rim with a round cap, so case 7's width 2.0
    // gives a 3.0 handle.
    p.setPen(QPen(rim, width + 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11.5, 11.5), QPointF(16.5, 16.5));
}

QImage make(int index, qreal ratio = 1.0)
{
    QImage img = blank(ratio);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink(60, 60, 60);
    // Case numbers match the Icon values; an index with no case is left transparent.
    switch (index) {
    case 0:
        pot(p, QColor(214, 106, 60), ink);
        break;
    case 6:
        pot(p, Qt::white, QColor(40, 40, 40));
        break; // for the black hovered tab
    case 1:    // ruled list sheet
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 1.5, 12, 16));
        p.setPen(QPen(QColor(70, 120, 200), 1));
        for (int y = 5; y <= 14; y += 3)
            p.drawLine(QPointF(5.5, y + 0.5), QPointF(13.5, y + 0.5));
        break;
    case 2: { // glass with fork and knife
        p.setPen(QPen(ink, 1.2));
        p.setBrush(QColor(170, 30, 60));
        // Qt angles are in sixteenths of a degree: a start of 180 degrees and a span of 180 make
        // the chord the lower half of the ellipse, the bowl of the glass.
        p.drawChord(QRectF(6.5, 1.5, 6, 7), 180 * 16, 180 * 16);
        p.drawLine(QPointF(9.5, 8), QPointF(9.5, 15.5));
        p.drawLine(QPointF(6.5, 16.5), QPointF(12.5, 16.5));
        // fork: two tines over a handle
        p.setPen(QPen(ink, 1));
        for (qreal x : {1.5, 3.5})
            p.drawLine(QPointF(x, 1.5), QPointF(x, 5));
        p.drawLine(QPointF(1.5, 5.5), QPointF(3.5, 5.5));
        p.setPen(QPen(ink, 1.4));
        p.drawLine(QPointF(2.5, 6), QPointF(2.5, 17.5));
        // knife: a blade rounded on one side over a handle
        QPainterPath blade;
        blade.moveTo(15.5, 1.5);
        blade.cubicTo(17.8, 3, 17.8, 7, 17, 9.5);
        blade.lineTo(15.5, 9.5);
        blade.closeSubpath();
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(200, 200, 210));
        p.drawPath(blade);
        p.setPen(QPen(ink, 1.4));
        p.drawLine(QPointF(16, 9.5), QPointF(16, 17.5));
        break;
    }
    case 3: { // open book
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(250, 250, 240));
        QPainterPath left, right;
        left.moveTo(9.5, 5);
        left.cubicTo(7, 3, 4, 3, 1.5, 4);
        left.lineTo(1.5, 15.5);
        left.cubicTo(4, 14.5, 7, 14.5, 9.5, 16.5);
        left.closeSubpath();
        right.moveTo(9.5, 5);
        right.cubicTo(12, 3, 15, 3, 17.5, 4);
        right.lineTo(17.5, 15.5);
        right.cubicTo(15, 14.5, 12, 14.5, 9.5, 16.5);
        right.closeSubpath();
        p.drawPath(left);
        p.drawPath(right);
        p.setPen(QPen(QColor(40, 90, 170), 1));
        p.drawLine(QPointF(4, 8), QPointF(7.5, 8.5));
        p.drawLine(QPointF(11.5, 8.5), QPointF(15, 8));
        p.drawLine(QPointF(4, 11), QPointF(7.5, 11.5));
        p.drawLine(QPointF(11.5, 11.5), QPointF(15, 11));
        break;
    }
    case 4:
        magnifier(p, QColor(120, 180, 240), ink, 1.2);
        break;
    case 5:
        magnifier(p, QColor(235, 235, 235), QColor(128, 128, 128), 1.2);
        break;
    case 7:
        magnifier(p, QColor(80, 150, 235), QColor(20, 20, 20), 2.0);
        break;
    case 8: // grey cross
        p.setPen(QPen(QColor(128, 128, 128), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4.5, 4.5), QPointF(14.5, 14.5));
        p.drawLine(QPointF(14.5, 4.5), QPointF(4.5, 14.5));
        break;
    case 9: { // folder with a sheet
        p.setPen(QPen(ink, 1));
        QPainterPath back;
        back.moveTo(1.5, 5.5);
        back.lineTo(6.5, 5.5);
        back.lineTo(8, 7.5);
        back.lineTo(17.5, 7.5);
        back.lineTo(17.5, 16.5);
        back.lineTo(1.5, 16.5);
        back.closeSubpath();
        p.setBrush(QColor(225, 180, 70));
        p.drawPath(back);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 10, 11));
        p.setPen(QPen(QColor(70, 120, 200), 1));
        for (qreal y : {4.5, 6.5, 8.5})
            p.drawLine(QPointF(6.5, y), QPointF(12.5, y));
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(245, 205, 95));
        p.drawRect(QRectF(1.5, 10.5, 16, 6));
        break;
    }
    case 10: { // open folder with an arrow
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(1.5, 6.5, 13, 10));
        QPolygonF flap;
        flap << QPointF(3.5, 10.5) << QPointF(17.5, 10.5) << QPointF(14.5, 16.5) << QPointF(1.5, 16.5);
        p.setBrush(QColor(250, 220, 120));
        p.drawPolygon(flap);
        p.setPen(QPen(QColor(30, 120, 40), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(13, 2), QPointF(13, 7));
        p.drawLine(QPointF(10.5, 4.5), QPointF(13, 2));
        p.drawLine(QPointF(15.5, 4.5), QPointF(13, 2));
        break;
    }
    case 11: // printer
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 1.5, 8, 6));
        p.setBrush(QColor(150, 150, 160));
        p.drawRoundedRect(QRectF(1.5, 7.5, 16, 7), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 200, 90));
        p.drawRect(QRectF(14, 9, 2, 1.5)); // power lamp
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 12.5, 8, 5));
        p.setPen(QPen(QColor(120, 120, 120), 1));
        p.drawLine(QPointF(7, 15), QPointF(12, 15));
        break;
    case 12: { // wrench
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(110, 110, 120));
        // The 45-degree rotation about the centre is undone by restore, so no later drawing on
        // this painter inherits it.
        p.save();
        p.translate(9.5, 9.5);
        p.rotate(45);
        p.drawRect(QRectF(-1.8, -2, 3.6, 10));
        QPainterPath head;
        head.addEllipse(QPointF(0, -5), 4.5, 4.5);
        QPainterPath notch;
        notch.addRect(QRectF(-1.6, -10.5, 3.2, 5.5));
        // The head is a disc with a rectangle cut out of its outer half, which leaves the open
        // jaw.
        p.drawPath(head.subtracted(notch));
        p.restore();
        break;
    }
    case 13: { // downward triangle
        QPolygonF tri;
        tri << QPointF(5, 7) << QPointF(14, 7) << QPointF(9.5, 12.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(50, 50, 50));
        p.drawPolygon(tri);
        break;
    }
    default:
        break;
    }
    return img;
}

} // namespace

const QImage &Icons::icon(Icon which)
{
    const int index = static_cast<int>(which);
    // Built on the first call and kept for the program's run; every later call returns a reference
    // into this array.
    static const std::array<QImage, Count> strip = [] {
        std::array<QImage, Count> s;
        for (int i = 0; i < Count; ++i)
            s[static_cast<size_t>(i)] = make(i);
        return s;
    }();
    static const QImage none;
    // Icon::None is -1, so it ends up here along with any value at or past Count.
    if (index < 0 || index >= Count)
        return none;
    return strip[static_cast<size_t>(index)];
}

const QImage &Icons::icon(Icon which, qreal ratio)
{
    // Ratio 1 and non-positive ratios use the shared strip instead of filling the hash.
    if (ratio == 1.0 || ratio <= 0)
        return icon(which);
    const int index = static_cast<int>(which);
    static QHash<qint64, QImage> drawn;
    static const QImage none;
    if (index < 0 || index >= Count)
        return none;
    // The ratio is kept to thousandths: ratio 1.5 with Magnifier gives 1500 * 14 + 4 = 21004, and
    // ratios closer than about 0.0005 share the picture drawn for the first of them.
    const qint64 key = qRound64(ratio * 1000) * Count + index;
    auto it = drawn.find(key);
    if (it == drawn.end())
        it = drawn.insert(key, make(index, ratio));
    return *it;
}

QImage Icons::appIcon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The 19-unit drawing grid is stretched to the edge, so size 38 draws everything twice as
    // large; no device pixel ratio is set on this image.
    p.scale(size / 19.0, size / 19.0);
    p.setPen(Qt::NoPen);
    // The background has no outline and corners of radius 4.
    p.setBrush(QColor(250, 236, 210));
    p.drawRoundedRect(QRectF(0.5, 0.5, 18, 18), 4, 4);
    pot(p, QColor(214, 106, 60), QColor(80, 50, 30));
    return img;
}
