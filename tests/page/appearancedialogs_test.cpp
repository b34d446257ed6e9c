// The setting tool's left click with the program's real font dialog: a colour
// picked from its palette recolours the headings, the dish name and the text
// blocks, and the recipe keeps its typeface "メイリオ".
#include "page/pageediting.h"
#include "pagefixture.h"
#include "store/storewiring.h"
#include "support/fakedesktop.h"
#include "support/modaldriver.h"
#include "support/tempfolder.h"

#include "widgets/qtdialogs.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

// Fixture for the program's real QtDialogs font dialog, answered through ModalDriver rather than a
// script. The constructor shows the window, stores a recipe with a title, draws the page and
// switches the setting tool on, so a left click on a heading, the dish name or a text block opens
// that dialog.
class AppearanceDialogs : public PageFixture {
protected:
    // The editor is declared after wiring, so wiring.store already exists when the editor is built
    // from it.
    AppearanceDialogs() : dialogs(&window), editor(page, wiring.store, dialogs, temp.folders)
    {
        window.show();
        SetStored(page, [](Recipe &r) { r.CURTITLE = QStringLiteral("カレー"); });
        page.DRAWRECIPE();
        editor.TOOLCOLORSET(true);
    }

    // The user picks custom colour `swatch` in the font dialog and presses OK.
    void pickInFontDialog(int swatch)
    {
        // Register this before the click that opens the dialog, because the click does not return
        // until the modal dialog closes. If the palette or swatch is missing, the failure is
        // recorded but OK is still pressed, so the test does not hang in the dialog.
        driver.when<QDialog>([swatch](QDialog *d) {
            auto *palette = d->findChild<QWidget *>(QStringLiteral("colourPalette"));
            auto *button =
                palette ? palette->findChild<QAbstractButton *>(QStringLiteral("swatch%1").arg(swatch)) : nullptr;
            EXPECT_TRUE(button) << "the font dialog offers the custom colours";
            if (button)
                button->click();
            ModalDriver::press(d, QDialogButtonBox::AcceptRole);
        });
    }

    void leftClick(QWidget *w)
    {
        const QPointF at(6, 6);
        // The events go straight to the widget through sendEvent at (6, 6). The release carries no
        // held buttons, as a real release would.
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(w, &release);
    }

    static int pixelsOf(const QImage &img, QColor c)
    {
        // Only exact matches are counted, so edge pixels blended toward the background are left
        // out.
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y) == c;
        return n;
    }

    TempFolder temp;
    ModalDriver driver;
    QtDialogs dialogs;
    FakeDesktop desktop;
    AppColours colours;
    StoreWiring wiring{page, temp.folders, colours, dialogs, desktop};
    PageEditor editor;
};

} // namespace

TEST_F(AppearanceDialogs, APaletteColourRecoloursAHeadingAndKeepsItsTypeface)
{
    // TColor keeps red in its low byte, so 0x0000FF is drawn as QColor(255, 0, 0). Likewise
    // 0x000080 further down reads back as (128, 0, 0).
    const QColor red(255, 0, 0);
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        // Each heading starts with no red, so any red found afterwards comes from the new colour.
        EXPECT_EQ(pixelsOf(page.sectionImage(n)->picture(), red), 0);
        pickInFontDialog(9); // 0x0000FF
        leftClick(page.sectionImage(n));
        EXPECT_EQ(page.section(n).FONT.COLOR, 0x0000FF);
        EXPECT_EQ(page.section(n).FONT.NAME, QStringLiteral("メイリオ"));
        EXPECT_EQ(page.section(n).FONT.HEIGHT, -15);
        // The caption is drawn in the new colour.
        EXPECT_GT(pixelsOf(page.sectionImage(n)->picture(), red), 0);
    }
    // The constructor gave the recipe a title, which is why these colour changes mark it changed.
    EXPECT_TRUE(page.isChanged());
}

TEST_F(AppearanceDialogs, APaletteColourRecoloursTheDishNameAndATextBlock)
{
    pickInFontDialog(1); // 0x000080, maroon
    leftClick(page.dishNameEdit());
    EXPECT_EQ(page.dishNameEdit()->FONT.COLOR, 0x000080);
    EXPECT_EQ(page.dishNameEdit()->FONT.NAME, QStringLiteral("メイリオ"));
    EXPECT_EQ(page.dishNameEdit()->FONT.HEIGHT, -27);
    EXPECT_EQ(page.dishNameEdit()->palette().color(QPalette::Text), QColor(128, 0, 0));

    pickInFontDialog(2); // 0x008000, green
    // A text block takes its clicks on its viewport, the scroll area's child that receives mouse
    // events.
    leftClick(page.memo(2)->viewport());
    EXPECT_EQ(page.memo(2)->FONT.COLOR, 0x008000);
    EXPECT_EQ(page.memo(2)->FONT.NAME, QStringLiteral("メイリオ"));
    EXPECT_EQ(page.memo(2)->palette().color(QPalette::Text), QColor(0, 128, 0));
}
