// Any stored font (typeface, height, bold, italic) at any output scale, as a
// recipe settings file from anyone may carry it: the font is made at once,
// its pixel size within what is drawn, a cell height's line fits its cell;
// the settings file written back keeps the stored height; and the page lays
// itself out and draws with it on screen and on a printed sheet.
//
// Input: 4 bytes height (little endian), 1 byte style (bit 0 bold, bit 1
// italic), 1 byte scale (0: the page's own, else a printable height of
// 16 x that many pixels), then the typeface: one byte naming an installed
// family (below 0xF0, the families in their list's order, over and over) or
// 0xF0 and above followed by any name in UTF-8 (a name the system does not
// know takes a slow search for a substitute, so most inputs name a family).
#include "fuzzsupport.h"

#include "common/canvas.h"
#include "common/font.h"
#include "common/picture.h"
#include "common/textfile.h"
#include "output/pagerender.h"
#include "page/recipepage.h"
#include "robustness/storerig.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

const QStringList &Families()
{
    static const QStringList families = [] {
        QStringList out = QFontDatabase::families();
        out.prepend(QStringLiteral("メイリオ"));
        return out;
    }();
    return families;
}

// The page's own widgets take every font, so the store runs over a page
// here rather than a held recipe.
struct PageRig {
    AppFolders folders = AppFolders::under(fuzz::Scratch());
    FakeDesktop desktop;
    NoDialogs dialogs;
    AppColours colours;
    QWidget window;
    RecipePage page{&window};
    StoreWiring wiring{page, folders, colours, dialogs, desktop};
    RecipeSettings &settings = wiring.settings;

    PageRig()
    {
        window.resize(RecipePage::PAGEWIDTH, RecipePage::PAGEHEIGHT);
        wiring.store.DEFAULTRECIPE();
    }
};

PageRig &TheRig()
{
    static PageRig *rig = new PageRig;
    return *rig;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv);
    InstallFontSubstitutions();
    Families();
    TheRig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 6)
        return 0;
    FontSpec font;
    quint32 raw = 0;
    std::memcpy(&raw, data, 4);
    font.HEIGHT = qint32(qFromLittleEndian(raw));
    font.BOLD = data[4] & 1;
    font.ITALIC = data[4] & 2;
    const int printable = 16 * data[5];
    const PageMapping mapping =
        data[5] == 0 ? PageMapping::forPicture() : PageMapping::forPrinter(printable, printable);
    if (size > 6 && data[6] < 0xF0)
        font.NAME = Families().at(data[6] % Families().size());
    else if (size > 6)
        font.NAME = QString::fromUtf8(reinterpret_cast<const char *>(data + 7), qsizetype(qMin<size_t>(size - 7, 64)));
    else
        font.NAME.clear();

    // The font at the output's scale.
    const double scale = mapping.MULTY;
    const QFont drawn = ToQFont(font, scale);
    const int px = drawn.pixelSize();
    const qint32 most = qBound<qint32>(1, qint32(std::trunc(kMaxFontPixels * scale)), 16000);
    const qint32 scaled = mapping.fontHeight(font.HEIGHT);
    // A height that scales to nothing is the default size, as a stored 0.
    if (scaled == 0)
        FUZZ_CHECK(px == 15);
    else
        FUZZ_CHECK(px >= 1 && px <= most);
    FUZZ_CHECK(std::abs(double(scaled)) <= 2.0 * kMaxFontPixels * scale + 1);
    FUZZ_CHECK(PageMapping::linePitch(scaled) >= 0);
    if (scaled > 0 && px > 1)
        FUZZ_CHECK(QFontMetrics(drawn).height() <= scaled);

    // Every font of the page takes it; the settings keep the stored height.
    PageRig &rig = TheRig();
    RecipePage &page = rig.page;
    Recipe values = rig.settings.current();
    values.dishNameFont = font;
    for (MySectionBox &s : values.SECTIONSET)
        s.FONT = font;
    for (RecipeText &m : values.TEXTS)
        m.FONT = font;
    const QString path = fuzz::Scratch() + QStringLiteral("/font.ini");
    WriteTextLines(path, RecipeSettings::iniLines(values, AppColours().BACKCOLOR));
    Recipe back;
    FUZZ_CHECK(RecipeSettings::readFile(path, back));
    FUZZ_CHECK(back.dishNameFont.HEIGHT == font.HEIGHT && back.TEXTS[3].FONT.HEIGHT == font.HEIGHT &&
               back.SECTIONSET[4].FONT.HEIGHT == font.HEIGHT);

    // Laying out and drawing the page is slow, so one input in eight (by
    // its length) goes there.
    if (size % 8 != 0)
        return 0;
    rig.settings.apply(values);
    page.dishNameEdit()->setText(QStringLiteral("大きな字の料理"));
    page.ingredientsMemo()->setLines({QStringLiteral("卵 @30"), QStringLiteral("牛乳 @150")});
    page.DRAWRECIPE();
    // The sheet, drawn with the output's mapping onto a page-sized picture
    // (what falls outside is cut off).
    QImage sheet = NewPicture(RecipePage::PAGEWIDTH, RecipePage::PAGEHEIGHT);
    {
        Canvas canvas(&sheet);
        DRAWRECIPEPAGE(canvas, page.recipe(), mapping, PhotoOrder::First);
    }
    return 0;
}
