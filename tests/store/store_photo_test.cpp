// The recipe's photo file: a photo that cannot be shown is kept byte for byte
// through saves, an export and an import, and the user is told once; a very
// large photo opens at a reduced size and is stored as it is.
#include "store_rig.h"

#include "common/errors.h"
#include "store/recipearchive.h"
#include "support/jpegfiles.h"

#include <QRegularExpression>

namespace {

const QString kId = QStringLiteral("20250101120000");

QSize PictureSize(const QString &path)
{
    const QByteArray bytes = ReadFileBytes(path);
    return (bytes.startsWith("BM") ? DecodeBmp(bytes) : DecodeJpeg(bytes)).size();
}

class PhotoTest : public StoreTest {
protected:
    QSize box() const { return QSize(page.held().photoBox.width(), page.held().photoBox.height()); }
    QByteArray stored(const QString &id, const QString &name) const
    {
        return tmp.read(QStringLiteral("DATA/%1/%2").arg(id, name));
    }
    // Opens the recipe folder `id` as the list opens a stored recipe.
    void openStored(const QString &id)
    {
        store.DEFAULTRECIPE();
        ASSERT_TRUE(store.OPENRECIPE(data(id)));
        page.setRecipeId(id);
        page.DRAWRECIPE();
        page.setChanged(false);
    }
    // An edit of the text and a save, as the save command makes it.
    void editAndSave(const QString &text)
    {
        page.methodMemo()->setPlainText(text);
        page.setChanged(true);
        ASSERT_TRUE(store.SAVERECIPE(false));
    }
    // Exports the stored recipe `id` and imports the archive as the window
    // does: unpacked into TEMP, opened, saved as a new recipe. Its ID.
    QString exportAndImport(const QString &id)
    {
        RecipeArchive archive(tmp.folders, desktop);
        const QString kch = tmp.file(QStringLiteral("out/recipe.kch"));
        QDir().mkpath(QFileInfo(kch).absolutePath());
        archive.SAVERECIPEZIPFILE(id, kch);
        QDir(tmp.folders.TEMP_FOLDER).removeRecursively();
        QDir().mkpath(tmp.folders.TEMP_FOLDER);
        const QString unpacked = archive.OPENRECIPEZIPFILE(kch);
        store.DEFAULTRECIPE();
        EXPECT_TRUE(store.OPENRECIPE(tmp.folders.TEMP_FOLDER + QLatin1Char('/') + unpacked));
        page.setRecipeId(QString());
        page.DRAWRECIPE();
        page.setChanged(true);
        EXPECT_TRUE(store.SAVERECIPE(false));
        return page.held().CURRECIPEDIR;
    }
};

TEST_F(PhotoTest, APhotoThatCannotBeShownKeepsItsFileThroughSavesAnExportAndAnImport)
{
    const QImage placeholder = page.photo(); // a new recipe shows it
    const QByteArray good = TwoToneJpeg(400, 300);
    struct Row {
        const char *why;
        const char *name;
        QByteArray photo;
        bool shown;
    };
    const Row rows[] = {
        {"junk bytes between markers, as every viewer shows", "image.jpg", WithJunkBefore(good, 0xDA, "junk bytes"),
         true},
        {"a JPEG cut short", "image.jpg", good.left(good.size() * 2 / 3), false},
        {"a BMP file named .jpg", "image.jpg", EncodeBmp(TwoTonePicture(40, 30)), false},
        {"a .bmp photo that is no BMP", "photo.bmp", QByteArray("BM and then nothing of a picture"), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        const QString name = QString::fromUtf8(row.name);
        QDir(data()).removeRecursively();
        tmp.write(QStringLiteral("DATA/%1/VeDividi.ini").arg(kId),
                  QByteArray("TITLE = カレー\r\nIMAGE = ") + row.name + "\r\n");
        tmp.write(QStringLiteral("DATA/%1/%2").arg(kId, name), row.photo);
        dialogs.asked.clear();

        openStored(kId);
        if (row.shown) {
            EXPECT_EQ(box(), QSize(340, 255));
            EXPECT_EQ(page.photo().size(), QSize(400, 300));
            EXPECT_TRUE(dialogs.asked.isEmpty());
        } else {
            EXPECT_EQ(page.photo(), placeholder);
            // Told once, in Japanese, naming the photo.
            EXPECT_EQ(dialogs.asked.size(), 1);
            const AskedDialog notice = dialogs.asked.value(0);
            EXPECT_EQ(notice.messageKind, MessageKind::Information);
            EXPECT_EQ(notice.buttons, MessageButtons::Ok);
            EXPECT_TRUE(notice.text.startsWith(QStringLiteral("この料理の写真（%1）を表示できません。").arg(name)))
                << notice.text.toStdString();
            QString words = notice.text;
            words.remove(name).remove(QStringLiteral("JPEG")).remove(QStringLiteral("BMP"));
            EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))))
                << notice.text.toStdString();
        }

        editAndSave(QStringLiteral("一度目"));
        EXPECT_EQ(stored(kId, name), row.photo);
        // Opened and saved again: the same file, and nothing more to tell.
        openStored(kId);
        editAndSave(QStringLiteral("二度目"));
        EXPECT_EQ(stored(kId, name), row.photo);
        EXPECT_EQ(ReadTextLines(data(kId) + QStringLiteral("/Memo2.txt")), QStringList{QStringLiteral("二度目")});

        // Exported, imported back as a new recipe and saved there.
        const QString copy = exportAndImport(kId);
        ASSERT_NE(copy, kId);
        EXPECT_EQ(stored(copy, name), row.photo);
        EXPECT_EQ(stored(kId, name), row.photo);
        EXPECT_EQ(dialogs.asked.size(), row.shown ? 0 : 1);
        // Every saved recipe has its thumbnail all the same.
        EXPECT_EQ(PictureSize(data(copy) + QStringLiteral("/Thumbnail.bmp")),
                  row.shown ? QSize(48, 36) : QSize(48, 48));
    }
}

TEST_F(PhotoTest, AStoredPhotoReplacedOrDeletedByTheUserIsWrittenAsUsual)
{
    // The user's own choice still goes through: a new photo is stored, and a
    // deleted one leaves the placeholder.
    const QByteArray broken = TwoToneJpeg(400, 300).left(300);
    tmp.write(QStringLiteral("DATA/%1/VeDividi.ini").arg(kId), "TITLE = a\r\nIMAGE = image.jpg\r\n");
    tmp.write(QStringLiteral("DATA/%1/image.jpg").arg(kId), broken);
    openStored(kId);
    ASSERT_TRUE(page.held().PHOTONOTSHOWN);
    const QByteArray chosen = TwoToneJpeg(300, 400);
    tmp.write("in/image.jpg", chosen);
    store.OPENIMAGEJPG(tmp.file("in/image.jpg"));
    EXPECT_FALSE(page.held().PHOTONOTSHOWN);
    editAndSave(QStringLiteral("x"));
    EXPECT_EQ(stored(kId, QStringLiteral("image.jpg")), chosen);

    openStored(kId);
    page.INITIALIZEIMAGE(Colours::clBtnFace); // the photo deleted
    editAndSave(QStringLiteral("y"));
    EXPECT_EQ(PictureSize(data(kId) + QStringLiteral("/image.jpg")), QSize(340, 340));
}

TEST_F(PhotoTest, ACmykPhotoIsShownAndThumbnailedInItsColours)
{
    // Cyan on the left, a dark red on the right, as Adobe software saves it.
    const unsigned char cyan[4] = {255, 0, 0, 0};
    const unsigned char darkRed[4] = {0, 255, 255, 64};
    const QByteArray photo = CmykJpeg(400, 300, InkForm::AdobeYcck, cyan, darkRed);
    tmp.write(QStringLiteral("DATA/%1/VeDividi.ini").arg(kId), QByteArray("TITLE = カレー\r\nIMAGE = image.jpg\r\n"));
    tmp.write(QStringLiteral("DATA/%1/image.jpg").arg(kId), photo);

    openStored(kId);
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_FALSE(page.held().PHOTONOTSHOWN);
    EXPECT_EQ(box(), QSize(340, 255));
    const QImage shown = page.photo();
    ASSERT_EQ(shown.size(), QSize(400, 300));
    EXPECT_NEAR(shown.pixelColor(100, 150).green(), 255, 8);
    EXPECT_NEAR(shown.pixelColor(100, 150).red(), 0, 8);
    EXPECT_NEAR(shown.pixelColor(300, 150).red(), 191, 8);

    editAndSave(QStringLiteral("保存"));
    EXPECT_EQ(stored(kId, QStringLiteral("image.jpg")), photo);
    const QImage thumbnail = LoadBmp(data(kId) + QStringLiteral("/Thumbnail.bmp"));
    ASSERT_EQ(thumbnail.size(), QSize(48, 36));
    EXPECT_NEAR(thumbnail.pixelColor(8, 18).blue(), 255, 16);
    EXPECT_NEAR(thumbnail.pixelColor(8, 18).red(), 0, 16);
    EXPECT_NEAR(thumbnail.pixelColor(40, 18).red(), 191, 16);
    EXPECT_NEAR(thumbnail.pixelColor(40, 18).blue(), 0, 16);
}

TEST_F(PhotoTest, A108MegapixelPhotoOpensReducedAndIsStoredAsItIs)
{
    const QByteArray large = TwoToneJpeg(12000, 9000);
    tmp.write("in/large.jpg", large);
    store.OPENIMAGEJPG(tmp.file("in/large.jpg"));
    EXPECT_EQ(box(), QSize(340, 255));
    // Decoded at a quarter: still more than the photo is ever drawn at.
    EXPECT_EQ(page.photo().size(), QSize(3000, 2250));
    EXPECT_GT(page.photo().pixelColor(500, 1000).red(), 150);
    edit(QStringLiteral("large"));
    ASSERT_TRUE(store.SAVERECIPE(false));
    const QString id = page.held().CURRECIPEDIR;
    EXPECT_EQ(stored(id, QStringLiteral("large.jpg")), large);
    EXPECT_EQ(PictureSize(data(id) + QStringLiteral("/Thumbnail.bmp")), QSize(48, 36));

    // A photo that cannot be used at any size is refused, saying why, and
    // the page keeps what it showed.
    tmp.write("in/huge.jpg", WithClaimedSize(TwoToneJpeg(16, 16), 65500, 65500));
    const QImage before = page.photo();
    try {
        store.OPENIMAGEJPG(tmp.file("in/huge.jpg"));
        ADD_FAILURE() << "no error";
    } catch (const PictureError &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("この画像は写真にできません。画像が大きすぎます（65500 × 65500 ピクセル）。\n"
                                 "別の画像を選んでください。\n") +
                      tmp.file("in/huge.jpg"));
    }
    EXPECT_EQ(page.photo(), before);
    EXPECT_EQ(page.held().CURIMAGEFILENAME, QStringLiteral("large.jpg"));
    EXPECT_FALSE(page.isChanged());
}

} // namespace
