#pragma once
// A recipe drawn away from the screen: onto a picture for export or onto a
// printer page. One routine serves both; only the margins, the scale
// factors and the place of the photo in the drawing order differ.
#include "common/geometry.h"

#include <QtGlobal>

class Canvas;
struct Recipe;

// How page coordinates become output coordinates: shifted by the margins,
// then scaled, each result cut toward zero.
struct PageMapping {
    qint32 MARGINX = 5;
    qint32 MARGINY = 5;
    double MULTX = 1.0;
    double MULTY = 1.0;

    // The picture export: 5-pixel margins, unscaled.
    static PageMapping forPicture();
    // The printout: 10-pixel margins, the page and its margins stretched over
    // the printable area, each direction on its own.
    static PageMapping forPrinter(int printableWidth, int printableHeight);

    TRect mapRect(TRect r) const;
    qint32 mapX(qint32 x) const;
    qint32 mapY(qint32 y) const;
    // Font heights follow the vertical factor only; a height beyond what the
    // page can show is scaled as the largest it shows (ScaledFontHeight).
    qint32 fontHeight(qint32 height) const;
    // The distance between two lines of a text block whose font has the
    // (already scaled) height `scaledHeight`: one and a half times it.
    static qint32 linePitch(qint32 scaledHeight);
};

// Where the photo comes in the drawing order.
enum class PhotoOrder {
    AfterTitle, // the picture export: title area, dish name, photo, sections
    First,      // the printout: photo, title area, dish name, sections
};

// Draws the title area, the dish name, the photo, and for sections 1 to 4
// the heading and the text block of `recipe`, where its last layout put them. Texts are
// single unclipped lines; a text block shows its stored lines at a fixed
// pitch, without the screen's wrapping.
void DRAWRECIPEPAGE(Canvas &canvas, const Recipe &recipe, const PageMapping &mapping, PhotoOrder order);
