#pragma once
// Colour values as the settings files store them: 0x00BBGGRR for a plain
// colour, 0x800000nn for system colour nn, two special markers, and negative
// values for the palette roles. Colour text is the name from the table or
// "$" with eight hexadecimal digits.
#include <QColor>
#include <QString>
#include <QtGlobal>

using TColor = qint32;

namespace Colours {
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor SystemColour(int n)
{
    return static_cast<TColor>(0x80000000u + static_cast<quint32>(n));
}
constexpr TColor clInactiveCaption = SystemColour(3);
constexpr TColor clWindow = SystemColour(5);
constexpr TColor clWindowText = SystemColour(8);
constexpr TColor clBtnFace = SystemColour(15);

// Plain colour value from red, green and blue.
constexpr TColor RGB(int r, int g, int b)
{
    return (b << 16) | (g << 8) | r;
}
} // namespace Colours

// Colour text: the first name of the table with this value, else "$" and eight
// upper-case hexadecimal digits.
QString ColourToText(TColor colour);

// Reads colour text: a name of the table in any letter case, "$" and
// hexadecimal digits in either case, or a decimal integer. Throws
// ConversionError naming the text for anything else.
TColor TextToColour(const QString &text);

// The real colour to paint with: system and role colours through the
// application palette, plain colours as they are.
QColor ResolveColour(TColor colour);

// The number of names in the colour-name table, and one entry of it.
int ColourNameCount();
QString ColourNameAt(int index, TColor *value);
