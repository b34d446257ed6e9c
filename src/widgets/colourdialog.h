#pragma once
// Our own colour dialog, and the palette of custom colours it shares with the
// font dialog. Qt's colour dialog holds only sixteen custom colours; ours
// offers every colour it is given, in the order given.
#include "common/colour.h"

#include <QAbstractButton>
#include <QDialog>
#include <QList>

class QDialogButtonBox;
class QLineEdit;
class QSlider;
class QSpinBox;

// The twenty custom colours of the colour and font dialogs, in their order.
const QList<TColor> &StandardCustomColours();

// One colour of a palette: a square of the colour, framed while it is the
// chosen one.
class ColourSwatch : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(qint32 colour READ colour)
public:
    explicit ColourSwatch(TColor colour, QWidget *parent = nullptr);
    TColor colour() const { return m_colour; }
    void setColour(TColor colour);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    TColor m_colour;
};

// Swatches in rows of `perRow`, in the order of the colours; a click picks
// the colour.
class ColourPalette : public QWidget {
    Q_OBJECT
public:
    ColourPalette(const QList<TColor> &colours, int perRow, QWidget *parent = nullptr);
    const QList<ColourSwatch *> &swatches() const { return m_swatches; }
    // Frames the swatch of this colour value, if there is one.
    void showChosen(TColor colour);

signals:
    void colourPicked(TColor colour);

private:
    QList<ColourSwatch *> m_swatches;
};

// "色の設定": the custom colours, and red, green and blue to mix any other.
class ColourDialog : public QDialog {
    Q_OBJECT
public:
    ColourDialog(TColor initial, const QList<TColor> &customColours, QWidget *parent = nullptr);

    // The chosen colour; the initial value itself (a system colour stays
    // one) while the user has chosen nothing else.
    TColor colour() const { return m_changed ? m_colour : m_initial; }
    ColourPalette *customPalette() const { return m_palette; }

private:
    void choose(TColor colour);
    void showColour();

    TColor m_initial;
    TColor m_colour;
    bool m_changed = false;
    bool m_updating = false;
    ColourPalette *m_palette;
    QSlider *m_sliders[3];
    QSpinBox *m_boxes[3];
    QLineEdit *m_hex;
    ColourSwatch *m_before;
    ColourSwatch *m_after;
};

// Red, green and blue of a plain colour value, or of what a system colour
// shows now.
QColor ShownColour(TColor colour);

// The OK and キャンセル buttons of our own dialogs, wired to accept and reject.
QDialogButtonBox *OkCancelButtons(QDialog *dialog);
