/*
 * Builds the font dialog and keeps its choices in plain members (family, colour, bold, italic)
 * that the family list, style list, size box and palette update; every change ends in showSample,
 * which draws the sample from current(). fillStyles rebuilds the style list whenever the family
 * changes, and also sets the substitution note. current() starts from the initial FontSpec, so
 * fields the dialog does not edit pass through unchanged. The constructor presets every widget
 * before it connects any signal, so the presets run no handler.
 */
#include "fontdialog.h"

#include "colourdialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {

// kLargest bounds the size box, 1 to 999 pixels; kBold and kItalic are bits kept in each style
// item's UserRole data, so bold italic is 3.
constexpr int kLargest = 999;
constexpr int kBold = 1;
constexpr int kItalic = 2;

// The program's own typeface, always offered.
const QString &ProgramFamily()
{
    static const QString family = FontSpec().NAME;
    return family;
}

// A negative HEIGHT is a pixel size shown as its magnitude, capped at kLargest: -12 shows 12 and
// -1500 shows 999. The lowest qint32 is handled apart because negating it overflows. Other heights
// go through ToQFont and are clamped to 1..999, so a font with no pixel size (pixelSize -1) shows
// as 1.
int ShownPixels(const FontSpec &font)
{
    if (font.HEIGHT < 0)
        return font.HEIGHT == std::numeric_limits<qint32>::min() ? kLargest : qMin(-font.HEIGHT, kLargest);
    const int px = ToQFont(font).pixelSize();
    return qBound(1, px, kLargest);
}

// Matches the family stored in UserRole, not the shown text, because the default-font entry shows
// a label but stores an empty name; gives nullptr when no item matches.
QListWidgetItem *FamilyItem(QListWidget *list, const QString &family)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toString() == family)
            return list->item(i);
    }
    return nullptr;
}

} // namespace

// QFontInfo reports the family actually matched, so a name that is not installed yields its
// substitute.
QString FontDialog::drawingFamily(const QString &family)
{
    return QFontInfo(QFont(family)).family();
}

bool FontDialog::hasBold(const QString &family)
{
    const QString real = drawingFamily(family);
    for (const QString &style : QFontDatabase::styles(real)) {
        if (QFontDatabase::weight(real, style) >= QFont::DemiBold)
            return true;
    }
    return false;
}

FontDialog::FontDialog(const FontSpec &initial, const QList<TColor> &customColours, QWidget *parent)
    : QDialog(parent), m_initial(initial), m_initialPixels(ShownPixels(initial)), m_family(initial.NAME),
      m_colour(initial.COLOR), m_bold(initial.BOLD), m_italic(initial.ITALIC), m_customColours(customColours)
{
    setWindowTitle(QStringLiteral("フォントの設定"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    layout->addLayout(top);

    // Family: the program's typeface and the recipe's own name first, then
    // the installed families.
    top->addWidget(new QLabel(QStringLiteral("フォント名"), this), 0, 0);
    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("familyFilter"));
    m_filter->setPlaceholderText(QStringLiteral("名前で絞り込む"));
    m_filter->setClearButtonEnabled(true);
    top->addWidget(m_filter, 1, 0);
    m_families = new QListWidget(this);
    m_families->setObjectName(QStringLiteral("familyList"));
    // The program's family comes first, then the initial name unless it is empty or the same;
    // contains() keeps families that appear in both database lists from being added twice.
    QStringList names{ProgramFamily()};
    if (!initial.NAME.isEmpty() && initial.NAME != ProgramFamily())
        names << initial.NAME;
    // Families that write Japanese before the others.
    for (const QString &f : QFontDatabase::families(QFontDatabase::Japanese) + QFontDatabase::families()) {
        if (!QFontDatabase::isPrivateFamily(f) && !names.contains(f))
            names << f;
    }
    for (const QString &f : names) {
        auto *item = new QListWidgetItem(f, m_families);
        item->setData(Qt::UserRole, f);
    }
    // An empty initial name gets a labelled entry at the top whose data is an empty name, so
    // keeping it keeps the font's name empty.
    if (initial.NAME.isEmpty()) {
        auto *item = new QListWidgetItem(QStringLiteral("（標準のフォント）"));
        item->setData(Qt::UserRole, QString());
        m_families->insertItem(0, item);
    }
    m_families->setMinimumWidth(220);
    top->addWidget(m_families, 2, 0, 2, 1);

    top->addWidget(new QLabel(QStringLiteral("スタイル"), this), 0, 1);
    m_styles = new QListWidget(this);
    m_styles->setObjectName(QStringLiteral("styleList"));
    m_styles->setMaximumWidth(120);
    top->addWidget(m_styles, 1, 1, 3, 1);

    top->addWidget(new QLabel(QStringLiteral("サイズ（ピクセル）"), this), 0, 2);
    m_size = new QSpinBox(this);
    m_size->setObjectName(QStringLiteral("sizeBox"));
    m_size->setRange(1, kLargest);
    m_size->setValue(m_initialPixels);
    top->addWidget(m_size, 1, 2);
    m_sizes = new QListWidget(this);
    m_sizes->setObjectName(QStringLiteral("sizeList"));
    m_sizes->setMaximumWidth(110);
    // A size outside this list leaves the list without a current item while the size box holds the
    // value.
    for (int px : {9, 10, 11, 12, 13, 14, 15, 16, 18, 20, 22, 24, 27, 30, 32, 36, 40, 48, 56, 64, 72})
        new QListWidgetItem(QString::number(px), m_sizes);
    top->addWidget(m_sizes, 2, 2, 2, 1);

    m_substitution = new QLabel(this);
    m_substitution->setObjectName(QStringLiteral("substitution"));
    m_substitution->setWordWrap(true);
    m_substitution->setForegroundRole(QPalette::PlaceholderText);
    top->addWidget(m_substitution, 4, 0, 1, 3);
    top->setColumnStretch(0, 1);
    top->setRowStretch(2, 1);

    // Colour: the custom colours, the colour now, any other.
    auto *colourBox = new QGroupBox(QStringLiteral("文字の色"), this);
    auto *colourRow = new QHBoxLayout(colourBox);
    // Ten swatches per row, so the twenty standard colours make two rows.
    m_palette = new ColourPalette(customColours, 10, colourBox);
    m_palette->setObjectName(QStringLiteral("colourPalette"));
    colourRow->addWidget(m_palette);
    colourRow->addSpacing(12);
    auto *currentColumn = new QVBoxLayout;
    currentColumn->addWidget(new QLabel(QStringLiteral("選んだ色"), colourBox), 0, Qt::AlignHCenter);
    m_current = new ColourSwatch(m_colour, colourBox);
    m_current->setObjectName(QStringLiteral("chosenColour"));
    // The swatch only shows the chosen colour; disabled, a click on it does nothing.
    m_current->setCheckable(false);
    m_current->setEnabled(false);
    m_current->setFixedSize(48, 30);
    currentColumn->addWidget(m_current, 0, Qt::AlignHCenter);
    colourRow->addLayout(currentColumn);
    auto *more = new QPushButton(QStringLiteral("その他の色..."), colourBox);
    more->setObjectName(QStringLiteral("moreColours"));
    colourRow->addWidget(more, 0, Qt::AlignBottom);
    colourRow->addStretch(1);
    layout->addWidget(colourBox);

    auto *sampleBox = new QGroupBox(QStringLiteral("サンプル"), this);
    auto *sampleLayout = new QVBoxLayout(sampleBox);
    m_sample = new QLabel(QStringLiteral("あいうえお アイウエオ 料理 AaBbCc 123"), sampleBox);
    m_sample->setObjectName(QStringLiteral("sample"));
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setFrameShape(QFrame::StyledPanel);
    m_sample->setFrameShadow(QFrame::Sunken);
    m_sample->setAutoFillBackground(true);
    m_sample->setFixedHeight(96);
    // The ignored horizontal policy and minimum width of 1 keep a long sample in a large font from
    // widening the dialog.
    m_sample->setMinimumWidth(1);
    m_sample->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    sampleLayout->addWidget(m_sample);
    layout->addWidget(sampleBox);

    layout->addWidget(OkCancelButtons(this));

    // Preset with the font being edited, then follow the user.
    m_families->setCurrentItem(FamilyItem(m_families, initial.NAME));
    m_families->scrollToItem(m_families->currentItem(), QAbstractItemView::PositionAtCenter);
    // Runs before the style signal is connected; it makes current the style matching the initial
    // bold and italic.
    fillStyles();
    const QList<QListWidgetItem *> sized = m_sizes->findItems(QString::number(m_initialPixels), Qt::MatchExactly);
    if (!sized.isEmpty())
        m_sizes->setCurrentItem(sized.constFirst());
    m_palette->showChosen(m_colour);
    showSample();

    // Hides entries by shown text, case-insensitively; a hidden entry stays in the list and may
    // stay current.
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        for (int i = 0; i < m_families->count(); ++i) {
            QListWidgetItem *item = m_families->item(i);
            item->setHidden(!text.isEmpty() && !item->text().contains(text, Qt::CaseInsensitive));
        }
    });
    connect(m_families, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (!item)
            return;
        m_family = item->data(Qt::UserRole).toString();
        fillStyles();
        showSample();
    });
    connect(m_styles, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (!item)
            return;
        const int bits = item->data(Qt::UserRole).toInt();
        m_bold = (bits & kBold) != 0;
        m_italic = (bits & kItalic) != 0;
        showSample();
    });
    // The list is updated with its signals blocked so its handler does not write the value back;
    // 25, not in the list, leaves no current item.
    connect(m_size, &QSpinBox::valueChanged, this, [this](int px) {
        const QList<QListWidgetItem *> found = m_sizes->findItems(QString::number(px), Qt::MatchExactly);
        QSignalBlocker quiet(m_sizes);
        m_sizes->setCurrentItem(found.isEmpty() ? nullptr : found.constFirst());
        showSample();
    });
    // Writing the size box runs its own handler, which redraws the sample; the same value emits
    // nothing.
    connect(m_sizes, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            m_size->setValue(item->text().toInt());
    });
    connect(m_palette, &ColourPalette::colourPicked, this, [this](TColor c) { chooseColour(c); });
    // A cancelled colour dialog leaves the colour as it was.
    connect(more, &QPushButton::clicked, this, [this] {
        ColourDialog dialog(m_colour, m_customColours, this);
        if (dialog.exec() == QDialog::Accepted)
            chooseColour(dialog.colour());
    });
}

void FontDialog::fillStyles()
{
    const bool bold = hasBold(m_family);
    // The style now in effect is computed before the list is cleared, and the list's signals are
    // blocked so filling it does not run the style handler.
    const int now = (m_bold ? kBold : 0) | (m_italic ? kItalic : 0);
    QSignalBlocker quiet(m_styles);
    m_styles->clear();
    // The styles the drawing font has, italic (slanted where the font has
    // no italic of its own), and always the one the font has now.
    const struct {
        int bits;
        const char *name;
        bool offered;
    } styles[] = {
        {0, "標準", true},
        {kBold, "太字", bold},
        {kItalic, "斜体", true},
        {kBold | kItalic, "太字 斜体", bold},
    };
    for (const auto &s : styles) {
        // A style the family lacks is still listed when it is the current one: with no bold in the
        // family, bold on and italic off, the list holds 標準, 太字 and 斜体, and skips 太字 斜体.
        if (!s.offered && s.bits != now)
            continue;
        auto *item = new QListWidgetItem(QString::fromUtf8(s.name), m_styles);
        item->setData(Qt::UserRole, s.bits);
        if (s.bits == now)
            m_styles->setCurrentItem(item);
    }

    const QString real = drawingFamily(m_family);
    // The note appears only when a non-empty name is not installed and another family draws it.
    if (!m_family.isEmpty() && !QFontDatabase::hasFamily(m_family) && real != m_family)
        m_substitution->setText(QStringLiteral("「%1」は「%2」で表示します。").arg(m_family, real));
    else
        m_substitution->clear();
}

// showChosen frames the matching swatch, if the palette has one.
void FontDialog::chooseColour(TColor colour)
{
    m_colour = colour;
    m_current->setColour(colour);
    m_palette->showChosen(colour);
    showSample();
}

// The height is replaced only when the size moved off its initial pixels: a height shown as 16 and
// left at 16 stays as it was, while 20 gives HEIGHT -20.
FontSpec FontDialog::current() const
{
    FontSpec s = m_initial;
    s.NAME = m_family;
    if (m_size->value() != m_initialPixels)
        s.HEIGHT = -m_size->value();
    s.COLOR = m_colour;
    s.BOLD = m_bold;
    s.ITALIC = m_italic;
    return s;
}

FontSpec FontDialog::font() const
{
    return current();
}

void FontDialog::showSample()
{
    // ShownColour gives the RGB a system colour shows now, so the sample matches the screen.
    const QColor text = ShownColour(m_colour);
    QPalette p = m_sample->palette();
    p.setColor(QPalette::WindowText, text);
    // Light text on a dark ground, so that white stays readable.
    p.setColor(QPalette::Window, text.lightnessF() > 0.8 ? QColor(70, 70, 70) : QColor(Qt::white));
    m_sample->setPalette(p);
    m_sample->setFont(ToQFont(current()));
}
