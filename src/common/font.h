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

// The QFont that draws this font. Its colour is not part of a QFont.
QFont ToQFont(const FontSpec &font);

// Points the program's typeface "メイリオ" at installed Japanese fonts. Call
// once, after the application object exists.
void InstallFontSubstitutions();
