// The store on a recipe held in memory, with no page: it reads and writes a
// recipe folder exactly as it does through the page.
#include "store_rig.h"

#include "common/atomicfile.h"
#include "common/recipefiles.h"
#include "recipe/heldrecipe.h"

namespace {

class HeldRecipeTest : public StoreTest {
protected:
    HeldRecipe held;
    RecipeSettings heldSettings{held, colours};
    RecipeStore heldStore{held, heldSettings, index, tmp.folders, dialogs, desktop};
};

} // namespace

TEST_F(HeldRecipeTest, OpensAndSavesAsThePageDoes)
{
    const QString id = saveNew(QStringLiteral("肉じゃが"), QStringLiteral("和食"));
    page.section(2).CAP = QStringLiteral("手順");
    page.methodMemo()->setLines({QStringLiteral("じゃがいもを切る"), QStringLiteral("煮る")});
    page.setChanged(true);
    ASSERT_TRUE(store.SAVERECIPE(false));
    // Notes written by another editor in CP932 ("日本"): kept as they are
    // while the block is not edited.
    const QByteArray cp932("\x93\xfa\x96\x7b\r\n");
    AtomicWrite(data(id + QLatin1Char('/') + RecipeFiles::memo(4)), cp932);
    writeJpeg(data(id + QStringLiteral("/image.jpg")), 90, 60);

    heldStore.DEFAULTRECIPE();
    ASSERT_TRUE(heldStore.OPENRECIPE(data(id)));
    ASSERT_TRUE(store.OPENRECIPE(data(id)));
    const Recipe shown = page.recipe();
    EXPECT_EQ(held.shown.DISHNAME, shown.DISHNAME);
    EXPECT_EQ(held.shown.KEYWORD, QStringLiteral("和食"));
    EXPECT_EQ(held.shown.SECTIONSET[2].CAP, QStringLiteral("手順"));
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(held.shown.text(n).LINES, shown.text(n).LINES) << n;
        EXPECT_EQ(held.shown.text(n).FILEBYTES, shown.text(n).FILEBYTES) << n;
        EXPECT_EQ(held.shown.text(n).FONT, shown.text(n).FONT) << n;
    }
    EXPECT_EQ(held.shown.text(4).FILEBYTES, cp932);
    EXPECT_EQ(held.shown.photoBox, shown.photoBox);
    EXPECT_EQ(held.shown.PHOTO, shown.PHOTO);
    EXPECT_EQ(held.shown.PHOTOFILEBYTES, shown.PHOTOFILEBYTES);
    EXPECT_TRUE(held.isChanged());

    // Saved from either, a day later, the folder and the index hold the
    // same bytes.
    desktop.clock = desktop.clock.addDays(1);
    held.shown.CURRECIPEDIR = id;
    ASSERT_TRUE(heldStore.SAVERECIPE(false));
    EXPECT_FALSE(held.isChanged());
    const QMap<QString, QByteArray> fromHeld = snapshot();
    page.setRecipeId(id);
    ASSERT_TRUE(store.SAVERECIPE(false));
    EXPECT_EQ(snapshot(), fromHeld);

    // Each keeps the stored state its save recorded.
    const Recipe saved = page.recipe();
    EXPECT_EQ(held.shown.CURRECIPEDIR, saved.CURRECIPEDIR);
    EXPECT_EQ(held.shown.CURTITLE, saved.CURTITLE);
    EXPECT_EQ(held.shown.CURKEYWORD, saved.CURKEYWORD);
    EXPECT_EQ(held.shown.CURIMAGEFILENAME, saved.CURIMAGEFILENAME);
    EXPECT_EQ(held.shown.DATENEW, saved.DATENEW);
    EXPECT_EQ(held.shown.DATERENEW, saved.DATERENEW);

    // The settings file alone, read into a held recipe, gives what the page
    // shows of it.
    HeldRecipe fresh;
    RecipeSettings freshSettings{fresh, colours};
    ASSERT_TRUE(freshSettings.OPENINIFILE(data(id + QStringLiteral("/VeDividi.ini"))));
    EXPECT_EQ(fresh.shown.CURTITLE, saved.CURTITLE);
    EXPECT_EQ(fresh.shown.DATERENEW, saved.DATERENEW);
    EXPECT_EQ(fresh.shown.dishNameFont, saved.dishNameFont);
    for (size_t n = 0; n < 5; ++n) {
        EXPECT_EQ(fresh.shown.SECTIONSET[n].CAP, saved.SECTIONSET[n].CAP) << n;
        EXPECT_EQ(fresh.shown.SECTIONSET[n].COLOR, saved.SECTIONSET[n].COLOR) << n;
        EXPECT_EQ(fresh.shown.SECTIONSET[n].FONT, saved.SECTIONSET[n].FONT) << n;
    }
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(fresh.shown.text(n).FONT, saved.text(n).FONT) << n;
        EXPECT_EQ(fresh.shown.text(n).COLOR, saved.text(n).COLOR) << n;
    }
}

// A recipe without a photo holds no picture until one is needed; a save
// writes the same placeholder photo and thumbnail as the page's.
TEST_F(HeldRecipeTest, ARecipeWithoutAPhotoSavesThePlaceholderAsThePageDoes)
{
    const QString id = saveNew(QStringLiteral("写真のない料理"), QString());
    const QString photo = data(id + QStringLiteral("/image.jpg"));
    ASSERT_TRUE(QFile::remove(photo));

    heldStore.DEFAULTRECIPE();
    ASSERT_TRUE(heldStore.OPENRECIPE(data(id)));
    EXPECT_TRUE(held.shown.PHOTO.isNull());
    desktop.clock = desktop.clock.addDays(1);
    held.shown.CURRECIPEDIR = id;
    ASSERT_TRUE(heldStore.SAVERECIPE(false));
    const QMap<QString, QByteArray> fromHeld = snapshot();
    ASSERT_TRUE(fromHeld.contains(photo));

    ASSERT_TRUE(QFile::remove(photo));
    ASSERT_TRUE(store.OPENRECIPE(data(id)));
    page.setRecipeId(id);
    ASSERT_TRUE(store.SAVERECIPE(false));
    EXPECT_EQ(snapshot(), fromHeld);
}
