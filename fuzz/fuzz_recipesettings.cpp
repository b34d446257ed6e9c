// "VeDividi.ini" from any bytes, as a recipe folder from another user may hold
// it: the reader either takes the whole file or refuses it with a
// ConversionError or FileError and leaves the page as it was; what it took is
// written back and read again unchanged; the light title reader agrees with
// the full one; and the page lays itself out and draws from what was read.
#include "fuzzsupport.h"

#include "common/errors.h"
#include "common/textfile.h"
#include "page/recipepage.h"
#include "store/recipesettings.h"

#include <QWidget>

namespace {

bool sameSection(const MySectionBox &a, const MySectionBox &b)
{
    return a.BOX == b.BOX && a.CAP == b.CAP && a.FONT == b.FONT && a.IMAGEID == b.IMAGEID && a.STYLE == b.STYLE &&
           a.COLOR == b.COLOR;
}

bool sameValues(const Recipe &a, const Recipe &b)
{
    if (a.CURTITLE != b.CURTITLE || a.CURKEYWORD != b.CURKEYWORD || a.CURIMAGEFILENAME != b.CURIMAGEFILENAME ||
        a.DATENEW != b.DATENEW || a.DATERENEW != b.DATERENEW || !(a.dishNameFont == b.dishNameFont))
        return false;
    for (int n = 0; n < 5; ++n)
        if (!sameSection(a.SECTIONSET[n], b.SECTIONSET[n]))
            return false;
    for (int n = 0; n < 4; ++n)
        if (!(a.TEXTS[n].FONT == b.TEXTS[n].FONT) || a.TEXTS[n].COLOR != b.TEXTS[n].COLOR)
            return false;
    return true;
}

// The title reader's rule over the whole file read at once: the last TITLE
// and KEYWORD up to the line on which both were seen.
QString referenceTitle(const QString &path, QString &keyword)
{
    QString title;
    keyword.clear();
    bool t = false, k = false;
    for (const QString &line : ReadTextLines(path)) {
        const QString key = COPYSTRTOSTR(line, QString(), QStringLiteral("="));
        if (key == QLatin1String("TITLE")) {
            title = COPYSTRTOSTR(line, QStringLiteral("="), QString());
            t = true;
        } else if (key == QLatin1String("KEYWORD")) {
            keyword = COPYSTRTOSTR(line, QStringLiteral("="), QString());
            k = true;
        }
        if (t && k)
            break;
    }
    return title;
}

struct Rig {
    QWidget window;
    RecipePage page{&window};
    AppColours colours;
    RecipeSettings settings{page, colours};
    Rig()
    {
        window.resize(RecipePage::PAGEWIDTH, RecipePage::PAGEHEIGHT);
        page.INITIALIZEIMAGE(Colours::clBtnFace);
    }
};

// Made before the first input, so that libFuzzer's leak check per input
// does not take it for a leak.
Rig &TheRig()
{
    static Rig *rig = new Rig;
    return *rig;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::StartQt(argc, argv);
    TheRig();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::WriteInput(QStringLiteral("VeDividi.ini"), data, size);

    // The light reader used by the index rebuild never throws on content.
    QString keyword, refKeyword;
    const QString title = RecipeSettings::GETTITLEONINIFILE(path, keyword);
    const QString refTitle = referenceTitle(path, refKeyword);
    FUZZ_CHECK(title == refTitle && keyword == refKeyword);

    Recipe values;
    bool read = false;
    try {
        FUZZ_CHECK(RecipeSettings::readFile(path, values));
        read = true;
    } catch (const ConversionError &) {
    }

    if (read) {
        // Written back and read again, every value comes out the same.
        const QString again = fuzz::Scratch() + QStringLiteral("/again.ini");
        WriteTextLines(again, RecipeSettings::iniLines(values, AppColours().BACKCOLOR));
        Recipe back;
        FUZZ_CHECK(RecipeSettings::readFile(again, back));
        FUZZ_CHECK(sameValues(values, back));
    }

    // The page: all or nothing, then laid out and drawn. Filling the page's
    // widgets is slow, so one input in eight (by its length) goes there.
    if (size % 8 != 0)
        return 0;
    Rig *rig = &TheRig();
    rig->settings.apply(Recipe()); // every input starts from the same page
    const Recipe before = rig->settings.current();
    try {
        FUZZ_CHECK(rig->settings.OPENINIFILE(path));
        FUZZ_CHECK(read);
    } catch (const ConversionError &) {
        FUZZ_CHECK(!read);
        FUZZ_CHECK(sameValues(before, rig->settings.current()));
        return 0;
    }
    // What the page took, laid out and drawn as opening the recipe would.
    rig->page.DRAWRECIPE();
    return 0;
}
