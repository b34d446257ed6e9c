#pragma once
// "フォントの設定": our own font dialog. It edits the whole font of a page
// element, colour included, which Qt's font dialog cannot: family, style,
// size in pixels, colour from the custom colours (or any other), with a
// sample. It keeps what the user did not change exactly as it was: the
// recipe's own family name (say "メイリオ", drawn with a substitute), a cell
// height, a system colour.
#include "common/font.h"

#include <QDialog>
#include <QList>

class ColourPalette;
class ColourSwatch;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

class FontDialog : public QDialog {
    Q_OBJECT
public:
    FontDialog(const FontSpec &initial, const QList<TColor> &customColours, QWidget *parent = nullptr);

    // The font as the user left it.
    FontSpec font() const;

    // The parts a person works with (the tests do too).
    QListWidget *familyList() const { return m_families; }
    QListWidget *styleList() const { return m_styles; }
    QSpinBox *sizeBox() const { return m_size; }
    ColourPalette *colourPalette() const { return m_palette; }
    QLabel *sample() const { return m_sample; }
    QLabel *substitution() const { return m_substitution; }

    // The family that draws this family name (itself when installed).
    static QString drawingFamily(const QString &family);
    // Whether the drawing family has a bold style. Italic is always offered:
    // where the family has none, the text engine slants the upright one, on
    // the page as in the sample.
    static bool hasBold(const QString &family);

private:
    void fillStyles();
    void chooseColour(TColor colour);
    void showSample();
    // The font as shown now.
    FontSpec current() const;

    FontSpec m_initial;
    int m_initialPixels;
    QString m_family;
    TColor m_colour;
    bool m_bold;
    bool m_italic;
    QList<TColor> m_customColours;

    QLineEdit *m_filter;
    QListWidget *m_families;
    QLabel *m_substitution;
    QListWidget *m_styles;
    QSpinBox *m_size;
    QListWidget *m_sizes;
    ColourPalette *m_palette;
    ColourSwatch *m_current;
    QLabel *m_sample;
};
