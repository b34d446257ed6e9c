#pragma once
#include <QRect>
#include <QtGlobal>

// A rectangle with exclusive right and bottom edges, as every hit area and
// page element is described.
struct TRect {
    qint32 LEFT = 0;
    qint32 TOP = 0;
    qint32 RIGHT = 0;
    qint32 BOTTOM = 0;

    qint32 width() const { return RIGHT - LEFT; }
    qint32 height() const { return BOTTOM - TOP; }
    QRect toQRect() const { return QRect(LEFT, TOP, RIGHT - LEFT, BOTTOM - TOP); }
    static TRect fromQRect(const QRect &r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
    static TRect bounds(qint32 left, qint32 top, qint32 width, qint32 height)
    {
        return {left, top, left + width, top + height};
    }
    friend bool operator==(const TRect &, const TRect &) = default;
};

struct TPoint {
    qint32 X = 0;
    qint32 Y = 0;
    friend bool operator==(const TPoint &, const TPoint &) = default;
};

// True when P lies inside RECT; the right and bottom edges are outside.
bool PTINRECT(const TRect &RECT, const TPoint &P);

// Shifts a rectangle by the offsets, then scales it; each product is cut
// toward zero.
void STRETCHRECT(TRect &CRECT, qint32 OFFSETX, qint32 OFFSETY, double MULTX, double MULTY);
