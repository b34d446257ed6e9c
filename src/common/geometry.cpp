/*
 * Tests whether a point lies in a rectangle whose right and bottom edges are exclusive, and shifts
 * then scales such rectangles.
 */
#include "geometry.h"

bool PTINRECT(const TRect &RECT, const TPoint &P)
{
    return RECT.LEFT <= P.X && P.X < RECT.RIGHT && RECT.TOP <= P.Y && P.Y < RECT.BOTTOM;
}

// Example: LEFT 3, OFFSETX 2, MULTX 1.5 gives 7.5, stored as 7; a product of -7.5 would give -7,
// not -8.
void STRETCHRECT(TRect &CRECT, qint32 OFFSETX, qint32 OFFSETY, double MULTX, double MULTY)
{
    // static_cast truncates toward zero, which is the rule here (not rounding).
    CRECT.LEFT = static_cast<qint32>(static_cast<double>(CRECT.LEFT + OFFSETX) * MULTX);
    CRECT.TOP = static_cast<qint32>(static_cast<double>(CRECT.TOP + OFFSETY) * MULTY);
    CRECT.RIGHT = static_cast<qint32>(static_cast<double>(CRECT.RIGHT + OFFSETX) * MULTX);
    CRECT.BOTTOM = static_cast<qint32>(static_cast<double>(CRECT.BOTTOM + OFFSETY) * MULTY);
}
