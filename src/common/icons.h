#pragma once
// The strip of 19 x 19 icons with transparency, drawn by our own code.
#include <QImage>

// The icons of the strip, in strip order; None draws nothing.
enum class Icon : qint32 {
    None = -1,
    Pot = 0,           // cooking pot (also marks the empty photo)
    ListSheet = 1,     // ruled list sheet
    Glass = 2,         // glass with fork and knife
    Book = 3,          // open book
    Magnifier = 4,     // magnifier, blue lens
    MagnifierGrey = 5, // magnifier, grey
    PotWhite = 6,      // cooking pot in white
    MagnifierBold = 7, // magnifier, blue, bold
    Cross = 8,         // grey cross
    Folder = 9,        // folder with a sheet
    OpenFolder = 10,   // open folder with an arrow
    Printer = 11,      // printer
    Wrench = 12,       // wrench
    DownTriangle = 13, // downward triangle
};

namespace Icons {
constexpr int Size = 19;
constexpr int Count = 14;
// The icon's picture; a null image for Icon::None and for a value outside the strip.
const QImage &icon(Icon which);
// The icon drawn for a surface of this device pixel ratio: Size x Size
// logical pixels, ratio times as many real ones.
const QImage &icon(Icon which, qreal ratio);
// The program's own icon at the given edge length (for windows and the desktop entry).
QImage appIcon(int size);
} // namespace Icons
