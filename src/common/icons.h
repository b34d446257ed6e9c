#pragma once
// The strip of 19 x 19 icons with transparency, drawn by our own code.
//  0 cooking pot            1 ruled list sheet        2 glass with fork and knife
//  3 open book              4 magnifier, blue lens    5 magnifier, grey
//  6 cooking pot in white   7 magnifier, blue, bold   8 grey cross
//  9 folder with a sheet   10 open folder with arrow 11 printer
// 12 wrench                13 downward triangle
#include <QImage>

namespace Icons {
constexpr int Size = 19;
constexpr int Count = 14;
// The icon at this index; a null image for an index outside the strip.
const QImage &icon(int index);
// The icon drawn for a surface of this device pixel ratio: Size x Size
// logical pixels, ratio times as many real ones.
const QImage &icon(int index, qreal ratio);
// The program's own icon at the given edge length (for windows and the desktop entry).
QImage appIcon(int size);
} // namespace Icons
