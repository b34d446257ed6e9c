/*
 * Builds the colour-picking widgets: a clickable swatch, a grid of swatches, and a dialog that
 * mixes red, green and blue. The dialog holds one current colour in m_colour. Palette clicks, spin
 * boxes (which sliders drive) and full hex entries all set it through choose(). showColour() then
 * writes that colour back to every control with m_updating raised, so their change signals do not
 * feed back into choose(). The "before" swatch restores the initial colour without marking the
 * dialog changed.
 */
#include "colourdialog.h"

#include <QDialogButtonBox>
#include <QEnterEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

const QList<TColor> &StandardCustomColours()
{
    // Twenty colours, built once on the first call and shared by reference afterwards.
    static const QList<TColor> colours{0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000,
                                       0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF,
                                       0xFFFF00, 0xFFFFFF, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0};
    return colours;
}

QDialogButtonBox *OkCancelButtons(QDialog *dialog)
{
    // The buttons are parented to the dialog, which owns them; their labels are set explicitly
    // rather than left to the platform's own.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QColor ShownColour(TColor colour)
{
    // Forces full opacity so swatches and tips show the resolved colour as solid RGB, whatever
    // alpha the resolution carries.
    QColor c = ResolveColour(colour).toRgb();
    c.setAlpha(255);
    return c;
}

namespace {

QString ColourTip(const QColor &c)
{
    return QStringLiteral("赤 %1・緑 %2・青 %3").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

ColourSwatch::ColourSwatch(TColor colour, QWidget *parent) : QAbstractButton(parent), m_colour(colour)
{
    // Checkable so a palette can frame the chosen swatch; strong focus lets the keyboard reach it.
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(ColourTip(ShownColour(colour)));
}

void ColourSwatch::setColour(TColor colour)
{
    m_colour = colour;
    setToolTip(ColourTip(ShownColour(colour)));
    update();
}

QSize ColourSwatch::sizeHint() const
{
    return QSize(26, 26);
}

void ColourSwatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // One pixel off the right and bottom keeps drawRect inside the widget; inner leaves a 3-pixel
    // margin for the frame, e.g. 26×26 gives outer 0–25 and inner 3–22.
    const QRect outer = rect().adjusted(0, 0, -1, -1);
    const QRect inner = outer.adjusted(3, 3, -3, -3);
    if (isChecked() || underMouse() || hasFocus()) {
        // Highlight marks the chosen swatch; hover or focus alone gets the quieter Mid frame.
        const QColor frame = isChecked() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
        p.setPen(QPen(frame, 2));
        p.drawRect(outer.adjusted(1, 1, 0, 0));
    }
    p.fillRect(inner, ShownColour(m_colour));
    p.setPen(QColor(120, 120, 120));
    p.drawRect(inner);
}

void ColourSwatch::enterEvent(QEnterEvent *event)
{
    // underMouse() changes on entry and exit, so a repaint is needed to show or drop the hover
    // frame.
    update();
    QAbstractButton::enterEvent(event);
}

void ColourSwatch::leaveEvent(QEvent *event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

ColourPalette::ColourPalette(const QList<TColor> &colours, int perRow, QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    for (qsizetype i = 0; i < colours.size(); ++i) {
        auto *swatch = new ColourSwatch(colours.at(i), this);
        swatch->setObjectName(QStringLiteral("swatch%1").arg(i));
        // Swatch i goes to row i/perRow, column i%perRow; with perRow 10, swatch 13 sits at row 1,
        // column 3.
        grid->addWidget(swatch, static_cast<int>(i) / perRow, static_cast<int>(i) % perRow);
        connect(swatch, &QAbstractButton::clicked, this, [this, swatch] {
            // The swatch is framed here before the signal, so the palette shows the pick even when
            // the receiver sets nothing back.
            showChosen(swatch->colour());
            emit colourPicked(swatch->colour());
        });
        m_swatches << swatch;
    }
    // The stretch column after the last swatch keeps the swatches packed to the left.
    grid->setColumnStretch(perRow, 1);
}

void ColourPalette::showChosen(TColor colour)
{
    bool marked = false;
    for (ColourSwatch *s : m_swatches) {
        // One swatch framed, even where a colour stands twice.
        const bool chosen = !marked && s->colour() == colour;
        marked = marked || chosen;
        // A colour absent from the list leaves every swatch unchecked.
        s->setChecked(chosen);
    }
}

ColourDialog::ColourDialog(TColor initial, const QList<TColor> &customColours, QWidget *parent)
    : QDialog(parent), m_initial(initial), m_colour(initial)
{
    setWindowTitle(QStringLiteral("色の設定"));
    auto *layout = new QVBoxLayout(this);

    auto *customBox = new QGroupBox(QStringLiteral("よく使う色"), this);
    auto *customLayout = new QVBoxLayout(customBox);
    m_palette = new ColourPalette(customColours, 10, customBox);
    m_palette->setObjectName(QStringLiteral("customPalette"));
    customLayout->addWidget(m_palette);
    layout->addWidget(customBox);
    // Palette picks pass through choose() like every other edit, so they count as a change.
    connect(m_palette, &ColourPalette::colourPicked, this, [this](TColor c) { choose(c); });

    auto *mixBox = new QGroupBox(QStringLiteral("色を作る"), this);
    auto *mix = new QGridLayout(mixBox);
    const char *names[3] = {"赤", "緑", "青"};
    const char *keys[3] = {"red", "green", "blue"};
    for (int i = 0; i < 3; ++i) {
        mix->addWidget(new QLabel(QString::fromUtf8(names[i]), mixBox), i, 0);
        m_sliders[i] = new QSlider(Qt::Horizontal, mixBox);
        m_sliders[i]->setRange(0, 255);
        m_sliders[i]->setObjectName(QString::fromLatin1(keys[i]) + QStringLiteral("Slider"));
        m_boxes[i] = new QSpinBox(mixBox);
        m_boxes[i]->setRange(0, 255);
        m_boxes[i]->setObjectName(QString::fromLatin1(keys[i]) + QStringLiteral("Box"));
        mix->addWidget(m_sliders[i], i, 1);
        mix->addWidget(m_boxes[i], i, 2);
        auto mixed = [this] {
            if (m_updating)
                return;
            // Reads all three boxes, not only the one that moved, so the new colour combines the
            // current values of every channel.
            choose(Colours::RGB(m_boxes[0]->value(), m_boxes[1]->value(), m_boxes[2]->value()));
        };
        connect(m_sliders[i], &QSlider::valueChanged, m_boxes[i], &QSpinBox::setValue);
        connect(m_boxes[i], &QSpinBox::valueChanged, m_sliders[i], &QSlider::setValue);
        // Only the spin box drives choose(); a slider reaches it through the box it mirrors, and
        // setting an equal value emits nothing, so the mirror loop ends.
        connect(m_boxes[i], &QSpinBox::valueChanged, this, mixed);
    }
    mix->addWidget(new QLabel(QStringLiteral("16進数"), mixBox), 3, 0);
    m_hex = new QLineEdit(mixBox);
    m_hex->setObjectName(QStringLiteral("hexEdit"));
    m_hex->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("#?[0-9A-Fa-f]{0,6}")), m_hex));
    m_hex->setMaximumWidth(110);
    mix->addWidget(m_hex, 3, 1, 1, 2, Qt::AlignLeft);
    connect(m_hex, &QLineEdit::textEdited, this, [this](const QString &text) {
        QString digits = text;
        if (digits.startsWith(QLatin1Char('#')))
            digits.remove(0, 1);
        // Shorter text leaves the colour unchanged until all six digits are present.
        if (digits.size() != 6)
            return;
        const QColor c(QLatin1Char('#') + digits);
        if (c.isValid())
            choose(Colours::RGB(c.red(), c.green(), c.blue()));
    });
    layout->addWidget(mixBox);

    auto *compare = new QHBoxLayout;
    compare->addWidget(new QLabel(QStringLiteral("元の色"), this));
    m_before = new ColourSwatch(initial, this);
    m_before->setObjectName(QStringLiteral("initialColour"));
    m_before->setCheckable(false);
    m_before->setFixedSize(48, 30);
    m_before->setToolTip(QStringLiteral("元の色に戻します"));
    compare->addWidget(m_before);
    compare->addSpacing(16);
    compare->addWidget(new QLabel(QStringLiteral("新しい色"), this));
    m_after = new ColourSwatch(initial, this);
    m_after->setObjectName(QStringLiteral("newColour"));
    m_after->setCheckable(false);
    m_after->setEnabled(false);
    m_after->setFixedSize(48, 30);
    compare->addWidget(m_after);
    compare->addStretch(1);
    layout->addLayout(compare);
    connect(m_before, &QAbstractButton::clicked, this, [this] {
        // Bypasses choose() so restoring the original does not count as a change.
        m_changed = false;
        m_colour = m_initial;
        showColour();
    });

    layout->addWidget(OkCancelButtons(this));

    // Fills every control from the initial colour before the dialog is first shown.
    showColour();
}

void ColourDialog::choose(TColor colour)
{
    m_colour = colour;
    m_changed = true;
    showColour();
}

void ColourDialog::showColour()
{
    // Without this guard each setValue below would call choose() with a half-updated mix, e.g. new
    // red combined with the old green and blue.
    m_updating = true;
    const QColor c = ShownColour(m_colour);
    const int parts[3] = {c.red(), c.green(), c.blue()};
    for (int i = 0; i < 3; ++i) {
        m_sliders[i]->setValue(parts[i]);
        m_boxes[i]->setValue(parts[i]);
    }
    const QString hex = c.name(QColor::HexRgb).toUpper();
    // The hex field is not rewritten while it has focus and holds fewer than six characters, so a
    // value being typed is not overwritten mid-entry.
    if (!m_hex->hasFocus() || m_hex->text().size() >= 6)
        m_hex->setText(hex);
    m_after->setColour(m_colour);
    m_palette->showChosen(m_colour);
    m_updating = false;
}
