#pragma once
// A font as the page and the settings files describe it.
#include "colour.h"

#include <QFont>
#include <QString>

struct FontSpec {
    QString NAME = QStringLiteral("メイリオ");
    // Negative: character height in pixels without internal leading.
    // Positive: cell height in pixels. Zero: the default size.
    qint32 HEIGHT = -15;
    TColor COLOR = Colours::clBlack;
    bool BOLD = false;
    bool ITALIC = false;
    friend bool operator==(const FontSpec &, const FontSpec &) = default;
};

// The largest character height drawn on the page, in page pixels: a taller
// character does not fit the 1076-pixel page with its line. A larger stored
// height, or a cell height whose character would be larger, is drawn at this
// size and kept as stored.
constexpr qint32 kMaxFontPixels = 1000;

// A stored font height as it is drawn at `scale` times the page's size (the
// printout's vertical factor): brought within what the page can show, then
// scaled and cut toward zero. Any height and any sane scale give a value
// whose magnitude is at most 2 * kMaxFontPixels * scale.
qint32 ScaledFontHeight(qint32 height, double scale);

// The QFont that draws this font at `scale` times the page's size. Its
// colour is not part of a QFont. The pixel size follows from the scaled
// height at once, whatever the stored height: at most kMaxFontPixels times
// the scale, and at least 1.
QFont ToQFont(const FontSpec &font, double scale = 1.0);

// Points the program's typeface "メイリオ" at installed Japanese fonts. Call
// once, after the application object exists.
void InstallFontSubstitutions();
