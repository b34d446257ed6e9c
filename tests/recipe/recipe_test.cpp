// The recipe as a value: what each of its partial takes carries over, and
// the photo's box.
#include "recipe/heldrecipe.h"
#include "recipe/recipe.h"

#include <QSet>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Photos are compared by value, so giving each seed its own width and colour makes their photos
// differ.
QImage Filled(int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// A recipe whose every part depends on `seed`, so two seeds differ in all.
Recipe Sample(int seed)
{
    // Every field is built from the seed, so seeds 1 to 4 each give a valid single-digit date and
    // a 14-digit ID, and no two seeds agree in any part.
    const QString s = QString::number(seed);
    Recipe r;
    r.CURRECIPEDIR = QStringLiteral("2026010112000") + s;
    r.CURTITLE = QStringLiteral("題") + s;
    r.CURKEYWORD = QStringLiteral("鍵") + s;
    r.CURIMAGEFILENAME = QStringLiteral("photo%1.jpg").arg(seed);
    r.DATENEW = QStringLiteral("2026/01/0") + s;
    r.DATERENEW = QStringLiteral("2026/02/0") + s;
    r.DISHNAME = QStringLiteral("料理") + s;
    r.KEYWORD = QStringLiteral("キー") + s;
    r.dishNameFont.HEIGHT = -20 - seed;
    for (size_t n = 0; n < 5; ++n) {
        MySectionBox &h = r.SECTIONSET[n];
        h.BOX = TRect::bounds(seed, 100 * int(n) + seed, 300, 20);
        h.CAP = QStringLiteral("見出し") + s;
        h.FONT.BOLD = seed % 2 == 1;
        // The heading's own index goes into the colour so the five headings also differ from one
        // another.
        h.COLOR = Colours::RGB(seed, int(n), 0);
    }
    for (int n = 1; n <= 4; ++n) {
        RecipeText &t = r.text(n);
        t.LINES = QStringList{QStringLiteral("行") + s};
        t.FILEBYTES = QByteArray("bytes") + s.toUtf8();
        t.FONT.HEIGHT = -10 - seed;
        t.COLOR = Colours::RGB(0, seed, n);
    }
    r.IMAGESIZE = 300 + seed;
    r.PHOTO = Filled(10 + seed, 20, QColor(seed, 0, 0));
    r.photoBox = TRect::bounds(seed, 2 * seed, 100 + seed, 50 + seed);
    r.PHOTOFILEBYTES = QByteArray("jpeg") + s.toUtf8();
    r.PHOTONOTSHOWN = seed % 2 == 1;
    r.OBSOLETEPHOTOFILES = QStringList{QStringLiteral("old%1.jpg").arg(seed)};
    r.dishNameBox = TRect::bounds(0, seed, 700, 30);
    r.textBoxes.fill(TRect::bounds(seed, seed, 10, 10));
    r.SPLITY2 = seed;
    r.SPLITY3 = seed + 1;
    r.SPLITY4 = seed + 2;
    return r;
}

using Same = std::function<bool(const Recipe &, const Recipe &)>;
// A named comparison of one group of Recipe fields; together these groups cover every field Sample
// sets.
struct Part {
    const char *name;
    Same same;
};

// Built once and shared by all tests. The photo box is split into size and position because a
// photo take carries the size but keeps the position.
const std::vector<Part> &Parts()
{
    static const std::vector<Part> parts =
        {
            {"ID", [](const Recipe &a, const Recipe &b) { return a.CURRECIPEDIR == b.CURRECIPEDIR; }},
            {"stored title", [](const Recipe &a, const Recipe &b) { return a.CURTITLE == b.CURTITLE; }},
            {"stored keyword", [](const Recipe &a, const Recipe &b) { return a.CURKEYWORD == b.CURKEYWORD; }},
            {"photo file name",
             [](const Recipe &a, const Recipe &b) { return a.CURIMAGEFILENAME == b.CURIMAGEFILENAME; }},
            {"dates",
             [](const Recipe &a, const Recipe &b) { return a.DATENEW == b.DATENEW && a.DATERENEW == b.DATERENEW; }},
            {"dish name and keyword",
             [](const Recipe &a, const Recipe &b) { return a.DISHNAME == b.DISHNAME && a.KEYWORD == b.KEYWORD; }},
            {"dish name font", [](const Recipe &a, const Recipe &b) { return a.dishNameFont == b.dishNameFont; }},
            {"headings", [](const Recipe &a, const Recipe &b) { return a.SECTIONSET == b.SECTIONSET; }},
            {"text looks",
             [](const Recipe &a, const Recipe &b) {
        // Texts are indexed 1 to 4, matching the sections below the name heading.
        for (int n = 1; n <= 4; ++n)
            if (a.text(n).FONT != b.text(n).FONT || a.text(n).COLOR != b.text(n).COLOR)
                return false;
        return true;
             }},
            {"text lines and bytes",
             [](const Recipe &a, const Recipe &b) {
        for (int n = 1; n <= 4; ++n)
            if (a.text(n).LINES != b.text(n).LINES || a.text(n).FILEBYTES != b.text(n).FILEBYTES)
                return false;
        return true;
             }},
                                   {"photo size",
                                    [](const Recipe &a, const Recipe &b) { return a.IMAGESIZE == b.IMAGESIZE; }},
                                   {"photo", [](const Recipe &a, const Recipe &b) { return a.PHOTO == b.PHOTO; }},
                                   {"photo box size",
                                    [](const Recipe &a, const Recipe &b) {
        // Compares only the size, so a photo take can be checked apart from the box's position.
        return a.photoBox.width() == b.photoBox.width() && a.photoBox.height() == b.photoBox.height();
                                    }},
        {"photo box position",
         [](const Recipe &a, const Recipe &b) {
        return a.photoBox.LEFT == b.photoBox.LEFT && a.photoBox.TOP == b.photoBox.TOP;
         }},
        {"photo file bytes", [](const Recipe &a, const Recipe &b) { return a.PHOTOFILEBYTES == b.PHOTOFILEBYTES; }},
        {"photo not shown", [](const Recipe &a, const Recipe &b) { return a.PHOTONOTSHOWN == b.PHOTONOTSHOWN; }},
        {"photo files left behind",
         [](const Recipe &a, const Recipe &b) { return a.OBSOLETEPHOTOFILES == b.OBSOLETEPHOTOFILES; }},
        {"laid-out boxes",
         [](const Recipe &a, const Recipe &b) { return a.dishNameBox == b.dishNameBox && a.textBoxes == b.textBoxes; }},
        {"drag anchors",
         [](const Recipe &a, const Recipe &b) {
        return a.SPLITY2 == b.SPLITY2 && a.SPLITY3 == b.SPLITY3 && a.SPLITY4 == b.SPLITY4;
         }},
        };
    return parts;
}

} // namespace

// Without this check, a part that two seeds share would pass every take test whether it was taken
// or not. The copy shows that each comparison holds for equal recipes.
TEST(RecipeSample, TwoSeedsDifferInEveryPart)
{
    const Recipe a = Sample(1);
    const Recipe b = Sample(2);
    for (const Part &p : Parts())
        EXPECT_FALSE(p.same(a, b)) << p.name;
    const Recipe copy = a;
    for (const Part &p : Parts())
        EXPECT_TRUE(p.same(copy, a)) << p.name;
}

// Each take carries exactly its parts from the other recipe and keeps the rest.
TEST(RecipeTake, EachTakesItsPartsAndKeepsTheRest)
{
    // The taken parts must match the other recipe afterwards; every other part must still match
    // the recipe as it was before.
    struct Row {
        const char *why;
        std::function<void(Recipe &, const Recipe &)> take;
        QSet<QString> taken;
    };
    // Both the settings take and the stored take carry these four parts.
    const QSet<QString> namesAndDates{"stored title", "stored keyword", "photo file name", "dates"};
    const Row rows[] = {
        {"the settings file's part", [](Recipe &r, const Recipe &o) { r.takeSettings(o); },
         namesAndDates + QSet<QString>{"dish name font", "headings", "text looks"}},
        {"the stored state", [](Recipe &r, const Recipe &o) { r.takeStored(o); },
         namesAndDates + QSet<QString>{"ID", "photo files left behind"}},
        {"the photo",
         [](Recipe &r, const Recipe &o) { r.takePhoto(o); },
         {"photo size", "photo", "photo box size", "photo file name", "photo file bytes", "photo not shown"}},
    };
    const Recipe other = Sample(2);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // Each row starts from a fresh Sample(1), so one take cannot leak into the next row.
        const Recipe before = Sample(1);
        Recipe r = before;
        row.take(r, other);
        for (const Part &p : Parts()) {
            if (row.taken.contains(QString::fromUtf8(p.name)))
                EXPECT_TRUE(p.same(r, other)) << p.name << " not taken";
            else
                EXPECT_TRUE(p.same(r, before)) << p.name << " changed";
        }
    }
}

// The held recipe is what the store reads into and saves from: it takes the
// same parts as the recipe does and hands back what it holds.
TEST(HeldRecipeTake, TakesAsTheRecipeDoes)
{
    // The order matters: later takes overwrite parts that earlier ones set. For example, the photo
    // file name is taken by settings, stored and photo alike, so Sample(4)'s name must win. None
    // of these calls marks the held recipe as changed.
    HeldRecipe held;
    held.showRecipe(Sample(1));
    held.showSettings(Sample(2));
    held.takeStored(Sample(3));
    held.showPhoto(Sample(4));
    Recipe expected = Sample(1);
    expected.takeSettings(Sample(2));
    expected.takeStored(Sample(3));
    expected.takePhoto(Sample(4));
    for (const Part &p : Parts())
        EXPECT_TRUE(p.same(held.recipe(), expected)) << p.name;
    EXPECT_FALSE(held.isChanged());
    held.setChanged(true);
    EXPECT_TRUE(held.isChanged());
}

// The longer edge becomes IMAGESIZE and the shorter edge is scaled with it, cut toward zero. For
// example, 400x200 becomes 340x170, a 30x30 square grows to 340x340, and 1000x3 gives 3*340/1000 =
// 1.02, which becomes 1.
TEST(RecipePhoto, FittedBoxKeepsTheProportionsWithTheLongerEdgeAtImageSize)
{
    struct Row {
        const char *why;
        QSize picture;
        QSize box;
    };
    const Row rows[] = {
        {"landscape", {400, 200}, {340, 170}},
        {"portrait", {200, 400}, {170, 340}},
        {"square", {30, 30}, {340, 340}},
        {"a sliver cuts toward zero", {1000, 3}, {340, 1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        Recipe r = Sample(1);
        r.IMAGESIZE = 340;
        const QImage picture = Filled(row.picture.width(), row.picture.height(), Qt::green);
        r.fitPhoto(picture);
        EXPECT_EQ(QSize(r.photoBox.width(), r.photoBox.height()), row.box);
        // The box keeps Sample(1)'s position (1, 2); only its size changes.
        EXPECT_EQ(r.photoBox.LEFT, 1);
        EXPECT_EQ(r.photoBox.TOP, 2);
        EXPECT_EQ(r.photo(), picture);
        EXPECT_TRUE(r.PHOTOFILEBYTES.isEmpty()) << "a fitted picture has no file behind it yet";
        EXPECT_FALSE(r.PHOTONOTSHOWN);
    }
}

TEST(RecipePhoto, ClearedPhotoIsThePlaceholderInA340Box)
{
    // Clearing resets IMAGESIZE to 340 and makes a 340 square at the old position. PHOTO becomes
    // null, while photo() hands back the placeholder drawn in the button face colour.
    Recipe r = Sample(1);
    r.clearPhoto();
    EXPECT_EQ(r.IMAGESIZE, 340);
    EXPECT_EQ(r.photoBox, TRect::bounds(1, 2, 340, 340));
    EXPECT_TRUE(r.PHOTO.isNull());
    EXPECT_EQ(r.photo(), PlaceholderPhoto(Colours::clBtnFace));
    EXPECT_TRUE(r.PHOTOFILEBYTES.isEmpty());
    EXPECT_FALSE(r.PHOTONOTSHOWN);
}
