// The font and colour dialogs as the user meets them, opened the way the
// program opens them and worked through their own widgets: the swatches of
// the custom colours, the family, style and size lists, OK and Cancel.
#include "support/modaldriver.h"
#include "widgets/qtdialogs.h"

#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// The twenty custom colours, in the order the dialogs offer them.
const QList<TColor> kCustom{0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000,
                            0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF,
                            0xFFFF00, 0xFFFFFF, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0};

// A missing child is recorded as a failure that names it, and null is returned so the caller can
// reject the dialog instead of dereferencing it.
template <class T> T *part(QWidget *dialog, const char *name)
{
    T *w = dialog->findChild<T *>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << name;
    return w;
}

// The colours of a palette's swatches, in their order.
QList<TColor> swatchColours(QWidget *palette)
{
    QList<TColor> out;
    // Swatches are named swatch0, swatch1 and so on; reading stops at the first missing number. A
    // null palette ends the loop at once and returns an empty list.
    for (int i = 0; palette; ++i) {
        auto *s = palette->findChild<QAbstractButton *>(QStringLiteral("swatch%1").arg(i));
        if (!s)
            break;
        out << s->property("colour").value<TColor>();
    }
    return out;
}

QAbstractButton *swatch(QWidget *palette, int i)
{
    // A null palette gives null and a recorded failure rather than a crash here.
    auto *s = palette ? palette->findChild<QAbstractButton *>(QStringLiteral("swatch%1").arg(i)) : nullptr;
    EXPECT_TRUE(s) << "swatch " << i;
    return s;
}

QListWidgetItem *itemOf(QListWidget *list, const QString &text)
{
    // Only an exact match counts; a null list or no match gives null.
    const QList<QListWidgetItem *> found = list ? list->findItems(text, Qt::MatchExactly) : QList<QListWidgetItem *>();
    return found.isEmpty() ? nullptr : found.constFirst();
}

// From the tests below, a negative HEIGHT is a pixel size, so -15 is 15 px; a positive one is
// marked in a test as a cell height.
FontSpec Font(const char *name, qint32 height, TColor colour, bool bold = false, bool italic = false)
{
    FontSpec f;
    f.NAME = QString::fromUtf8(name);
    f.HEIGHT = height;
    f.COLOR = colour;
    f.BOLD = bold;
    f.ITALIC = italic;
    return f;
}

} // namespace

// A font prints as its fields when a check fails.
inline void PrintTo(const FontSpec &f, std::ostream *os)
{
    *os << f.NAME.toStdString() << " " << f.HEIGHT << " $" << std::hex << f.COLOR << std::dec << (f.BOLD ? " bold" : "")
        << (f.ITALIC ? " italic" : "");
}

TEST(FontDialog, AColourAndASizeChosenKeepTheRecipesFamily)
{
    QtDialogs dialogs;
    ModalDriver driver;
    QString shownFamily, note, sampleFamily;
    driver.when<QDialog>([&](QDialog *d) {
        auto *families = part<QListWidget>(d, "familyList");
        auto *size = part<QSpinBox>(d, "sizeBox");
        auto *sample = part<QLabel>(d, "sample");
        auto *substitution = part<QLabel>(d, "substitution");
        // Swatch 9 holds 0x0000FF; below, the sample shows it as QColor(255, 0, 0) and it comes
        // back as 0x0000FF, so a TColor keeps red in its low byte.
        QAbstractButton *red = swatch(part<QWidget>(d, "colourPalette"), 9);
        if (!families || !size || !sample || !substitution || !red) {
            d->reject();
            return;
        }
        shownFamily = families->currentItem() ? families->currentItem()->text() : QString();
        note = substitution->text();
        red->click();
        // Five presses take the size from 15 px to 20 px, which comes back as HEIGHT -20.
        for (int i = 0; i < 5; ++i)
            ModalDriver::key(size, Qt::Key_Up);
        EXPECT_EQ(sample->palette().color(QPalette::WindowText), QColor(255, 0, 0)) << "the sample shows the colour";
        EXPECT_EQ(sample->font().pixelSize(), 20);
        sampleFamily = QFontInfo(sample->font()).family();
        ModalDriver::press(d, QDialogButtonBox::AcceptRole);
    });
    const auto chosen = dialogs.chooseFont(Font("メイリオ", -15, 0x000000));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, Font("メイリオ", -20, 0x0000FF));
    EXPECT_EQ(shownFamily, QStringLiteral("メイリオ"));
    // The family that really draws it is named beside it.
    EXPECT_FALSE(sampleFamily.isEmpty());
    EXPECT_NE(sampleFamily, QStringLiteral("メイリオ"));
    EXPECT_TRUE(note.contains(sampleFamily)) << note.toStdString();
}

TEST(FontDialog, OkWithoutChangesGivesTheFontBackAsItWas)
{
    // The rows cover a system colour, a positive height, an italic the font lacks, an unknown
    // family, and an empty name with zero height; plain OK must give each back unchanged.
    const FontSpec fonts[] = {
        Font("メイリオ", -15, 0x000000),
        Font("メイリオ", 22, static_cast<TColor>(0x80000008), true), // a cell height, a system colour, bold
        Font("Noto Sans CJK JP", -27, 0xFFFFFF, false, true),        // italic the font does not have
        Font("どこにもない書体", -12, 0x123456),
        Font("", 0, 0x000080),
    };
    for (const FontSpec &f : fonts) {
        SCOPED_TRACE(f.NAME.toStdString());
        // A new QtDialogs and driver for each font keeps any state from one row out of the next.
        QtDialogs dialogs;
        ModalDriver driver;
        driver.when<QDialog>([](QDialog *d) { ModalDriver::press(d, QDialogButtonBox::AcceptRole); });
        EXPECT_EQ(dialogs.chooseFont(f), std::optional<FontSpec>(f));
    }
}

TEST(FontDialog, AnotherFamilyAndBoldAreWrittenBackAndCancelChangesNothing)
{
    QtDialogs dialogs;
    ModalDriver driver;
    QStringList styles;
    driver.when<QDialog>([&](QDialog *d) {
        auto *families = part<QListWidget>(d, "familyList");
        auto *styleList = part<QListWidget>(d, "styleList");
        if (!families || !styleList) {
            d->reject();
            return;
        }
        for (int i = 0; i < styleList->count(); ++i)
            styles << styleList->item(i)->text();
        families->setCurrentItem(itemOf(families, QStringLiteral("Noto Serif CJK JP")));
        // Picking the bold style only sets BOLD; the height and colour stay as they were passed
        // in.
        styleList->setCurrentItem(itemOf(styleList, QStringLiteral("太字")));
        ModalDriver::press(d, QDialogButtonBox::AcceptRole);
    });
    const auto chosen = dialogs.chooseFont(Font("メイリオ", -15, 0x000000));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, Font("Noto Serif CJK JP", -15, 0x000000, true));
    // The font that draws "メイリオ" has a bold weight and no italic one;
    // italic is slanted for it.
    EXPECT_EQ(styles, (QStringList{QStringLiteral("標準"), QStringLiteral("太字"), QStringLiteral("斜体"),
                                   QStringLiteral("太字 斜体")}));

    // The swatch is clicked before Cancel, so the empty result shows a colour changed in the
    // dialog is thrown away.
    driver.when<QDialog>([&](QDialog *d) {
        if (QWidget *palette = part<QWidget>(d, "colourPalette"))
            swatch(palette, 12)->click();
        ModalDriver::press(d, QDialogButtonBox::RejectRole);
    });
    EXPECT_FALSE(dialogs.chooseFont(Font("メイリオ", -15, 0x000000)).has_value());
}

TEST(FontDialog, ItalicIsOfferedForAFamilyWithoutOneAndDrawnSlanted)
{
    // Whether the text engine slants the upright face: the same text drawn
    // in the font as it is and with `italic`.
    auto drawn = [](QFont font, bool italic) {
        font.setItalic(italic);
        QImage img(200, 60, QImage::Format_RGB888);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(10, 40, QStringLiteral("料理のIII"));
        return img;
    };
    struct Row {
        const char *why;
        const char *style;
        bool bold, italic;
    };
    const Row rows[] = {
        {"italic alone", "斜体", false, true},
        {"bold and italic", "太字 斜体", true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        QtDialogs dialogs;
        ModalDriver driver;
        QFont sampleFont;
        bool sampleItalic = false;
        driver.when<QDialog>([&](QDialog *d) {
            auto *styleList = part<QListWidget>(d, "styleList");
            auto *sample = part<QLabel>(d, "sample");
            QListWidgetItem *item = itemOf(styleList, QString::fromUtf8(row.style));
            EXPECT_TRUE(item) << "offered";
            if (!styleList || !sample || !item) {
                d->reject();
                return;
            }
            styleList->setCurrentItem(item);
            sampleFont = sample->font();
            // QFontInfo reports the font actually resolved for the sample, not just the flag that
            // was requested.
            sampleItalic = QFontInfo(sampleFont).italic();
            ModalDriver::press(d, QDialogButtonBox::AcceptRole);
        });
        const auto chosen = dialogs.chooseFont(Font("メイリオ", -20, 0x000000));
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, Font("メイリオ", -20, 0x000000, row.bold, row.italic));
        EXPECT_TRUE(sampleItalic);
        EXPECT_NE(drawn(sampleFont, true), drawn(sampleFont, false)) << "the sample is slanted";
    }
}

TEST(FontDialog, AnyOtherColourComesFromTheColourDialog)
{
    QtDialogs dialogs;
    ModalDriver driver;
    driver.when<QDialog>([&](QDialog *d) {
        auto *more = part<QPushButton>(d, "moreColours");
        if (!more) {
            d->reject();
            return;
        }
        // The colour dialog's answer is queued before the button is clicked, because the click
        // opens that dialog modally from within this handler.
        driver.when<QDialog>([](QDialog *colour) {
            if (auto *hex = part<QLineEdit>(colour, "hexEdit")) {
                hex->selectAll();
                // selectAll followed by insert replaces the whole field the way typing over a
                // selection does.
                hex->insert(QStringLiteral("#336699")); // as typed
            }
            ModalDriver::press(colour, QDialogButtonBox::AcceptRole);
        });
        more->click();
        ModalDriver::press(d, QDialogButtonBox::AcceptRole);
    });
    const auto chosen = dialogs.chooseFont(Font("メイリオ", -15, 0x000000));
    ASSERT_TRUE(chosen.has_value());
    // Only the colour changes; the family stays the one passed in.
    EXPECT_EQ(chosen->COLOR, Colours::RGB(0x33, 0x66, 0x99));
    EXPECT_EQ(chosen->NAME, QStringLiteral("メイリオ"));
}

TEST(ColourDialog, OffersAllTwentyCustomColoursInOrderAndReturnsThePickedOne)
{
    QtDialogs dialogs;
    ModalDriver driver;
    // The page gives the twenty; the recipe list gives none and still gets
    // them; the font dialog offers the same.
    QList<TColor> shown[3];
    driver.when<QDialog>([&](QDialog *d) {
        QWidget *palette = part<QWidget>(d, "customPalette");
        shown[0] = swatchColours(palette);
        if (palette)
            swatch(palette, 17)->click();
        ModalDriver::press(d, QDialogButtonBox::AcceptRole);
    });
    // Swatch 17 is kCustom[17], 0xF0CAA6.
    EXPECT_EQ(dialogs.chooseColour(0x000000, kCustom), std::optional<TColor>(0xF0CAA6));

    driver.when<QDialog>([&](QDialog *d) {
        QWidget *palette = part<QWidget>(d, "customPalette");
        shown[1] = swatchColours(palette);
        if (palette)
            swatch(palette, 19)->click();
        ModalDriver::press(d, QDialogButtonBox::AcceptRole);
    });
    // An empty custom list still yields all twenty swatches, and swatch 19 gives the last one,
    // 0xA4A0A0.
    EXPECT_EQ(dialogs.chooseColour(0xFFFFFF, {}), std::optional<TColor>(0xA4A0A0));

    driver.when<QDialog>([&](QDialog *d) {
        shown[2] = swatchColours(part<QWidget>(d, "colourPalette"));
        ModalDriver::press(d, QDialogButtonBox::RejectRole);
    });
    // The font dialog is opened only to read its palette; it is cancelled, so its result is not
    // checked.
    dialogs.chooseFont(FontSpec());

    for (const QList<TColor> &s : shown)
        EXPECT_EQ(s, kCustom);
}

TEST(ColourDialog, KeepsASystemColourUntilAnotherIsChosenAndMixesAnyColour)
{
    QtDialogs dialogs;
    ModalDriver driver;
    driver.when<QDialog>([](QDialog *d) { ModalDriver::press(d, QDialogButtonBox::AcceptRole); });
    // Plain OK returns the system colour as it is, not as the RGB value it currently resolves to.
    EXPECT_EQ(dialogs.chooseColour(Colours::clBtnFace, kCustom), std::optional<TColor>(Colours::clBtnFace));

    // Mixed with the red slider, then back to the colour it had.
    driver.when<QDialog>([](QDialog *d) {
        if (auto *red = part<QSpinBox>(d, "redBox"))
            red->setValue(200);
        if (auto *initial = part<QAbstractButton>(d, "initialColour"))
            initial->click();
        ModalDriver::press(d, QDialogButtonBox::AcceptRole);
    });
    EXPECT_EQ(dialogs.chooseColour(Colours::clBtnFace, kCustom), std::optional<TColor>(Colours::clBtnFace));

    driver.when<QDialog>([](QDialog *d) {
        if (auto *green = part<QSpinBox>(d, "greenBox"))
            green->setValue(128);
        ModalDriver::press(d, QDialogButtonBox::AcceptRole);
    });
    // Starting from black, only green changes, so the result is RGB(0, 128, 0).
    EXPECT_EQ(dialogs.chooseColour(0x000000, kCustom), std::optional<TColor>(Colours::RGB(0, 128, 0)));
}
