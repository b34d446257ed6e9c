// Whole recipes: a new page per theme, saving, opening, deleting, the photo
// loaders and the subtitle line.
#include "store_rig.h"

#include "common/errors.h"

#include <QApplication>
#include <QKeyEvent>
#include <functional>
#include <optional>

namespace {

// The tests compare the texts of asked questions and warnings with these three constants, so each
// must match what the store shows exactly, including its line-break characters in the order
// written.
const QString kAskSave = QStringLiteral("表示されているレシピは変更されています\n\r変更を保存しますか？");
const QString kNoName = QStringLiteral("料理の名前を入力して下さい");
const QString kAskDelete = QStringLiteral("表示中のレシピを削除します。 よろしいですか？");

// The decoder is chosen by the "BM" prefix that opens every BMP file, and everything else goes to
// the JPEG decoder. Only the decoded size is returned, so callers check dimensions without looking
// at pixels.
QSize PictureSize(const QString &path)
{
    const QByteArray bytes = ReadFileBytes(path);
    return (bytes.startsWith("BM") ? DecodeBmp(bytes) : DecodeJpeg(bytes)).size();
}

class RecipeTest : public StoreTest {
protected:
    // The trailing slash lets callers append a bare file name, as in folderOf(id) + "Memo1.txt".
    QString folderOf(const QString &id) const { return data(id) + QLatin1Char('/'); }
    // Copies the hand-written recipe folder into the data folder as `id`.
    void installHandmade(const QString &id)
    {
        // mkpath comes first because QFile::copy does not create a missing folder, and a failed
        // copy stops the test through ASSERT_TRUE.
        QDir().mkpath(data(id));
        // No Memo4.txt is among the copied files, so an opened hand-written recipe has nothing in
        // its notes block.
        for (const char *f : {"VeDividi.ini", "Memo1.txt", "Memo2.txt", "Memo3.txt"})
            ASSERT_TRUE(QFile::copy(FixturePath(QStringLiteral("handmade/") + QString::fromUtf8(f)),
                                    folderOf(id) + QString::fromUtf8(f)));
    }
    // This is the photo box as the page holds it after a load. The expected sizes throughout put
    // the box's longer side at 340.
    QSize box() const { return QSize(page.held().photoBox.width(), page.held().photoBox.height()); }
};

} // namespace

// Each row fills the page with leftovers of an opened recipe, asks for a default recipe under one
// theme, and checks that every field is reset to that theme's values.
TEST_F(RecipeTest, DefaultRecipePerTheme)
{
    using namespace Colours;
    // These are one theme's expected colours: four heading fills, the dish name's font colour, and
    // the background shared by the name section, the dish name, the keyword and the four text
    // blocks.
    struct Row {
        qint32 theme;
        TColor heading[4]; // fills of headings 1..4
        TColor name;
        TColor background;
    };
    // Theme 0 and any theme outside the palette share this flat grey for all four headings.
    const TColor grey = RGB(240, 240, 240);
    const TColor peach = RGB(244, 213, 176);
    const Row rows[] = {
        {0, {grey, grey, grey, grey}, clBlack, clWhite},
        {1, {RGB(254, 223, 209), RGB(224, 228, 245), RGB(207, 228, 192), RGB(235, 225, 186)}, clBlack, clWhite},
        {9, {peach, peach, peach, peach}, clOlive, RGB(252, 241, 228)},
        {12, {grey, grey, grey, grey}, clBlack, clWhite}, // outside the palette: row 0
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.theme);
        // Leftovers of an opened recipe that a new page must not keep.
        SetStored(page, [](Recipe &r) {
            r.CURRECIPEDIR = QStringLiteral("1");
            r.CURTITLE = r.CURKEYWORD = r.CURIMAGEFILENAME = r.DATENEW = r.DATERENEW = QStringLiteral("x");
            r.OBSOLETEPHOTOFILES = QStringList{QStringLiteral("a.jpg")};
        });
        page.methodMemo()->setPlainText(QStringLiteral("old"));
        page.ingredientsMemo()->FONT.HEIGHT = -30;
        page.featuresMemo()->FONT.BOLD = true;
        page.section(2).IMAGEID = 7;
        // A photo and box size other than the placeholder's, so the checks below show that
        // DEFAULTRECIPE replaces both.
        page.setPhoto(TwoTonePicture(10, 10));
        page.setPhotoBoxSize(340, 100);

        // The theme is set on the store before DEFAULTRECIPE is called, so the new page is built
        // under it.
        store.CURDEFAULTTHEME = row.theme;
        store.DEFAULTRECIPE();

        EXPECT_EQ(page.dishNameEdit()->text(), QStringLiteral("新しい料理"));
        EXPECT_EQ(page.dishNameEdit()->FONT.NAME, QStringLiteral("メイリオ"));
        EXPECT_EQ(page.dishNameEdit()->FONT.HEIGHT, -27);
        EXPECT_EQ(page.dishNameEdit()->FONT.COLOR, row.name);
        EXPECT_EQ(page.keywordEdit()->text(), QString());
        // Sections 0 to 4 are the name row and the headings of the features, method, ingredients
        // and notes blocks. Blocks 1 to 4 are stored in Memo1.txt to Memo4.txt, as the save tests
        // show.
        const char *caps[5] = {"名前", "特徴など", "作り方", "材料", "備考"};
        const qint32 styles[5] = {0, 1, 1, 0, 0};
        for (int n = 0; n < 5; ++n) {
            EXPECT_EQ(page.section(n).CAP, QString::fromUtf8(caps[n]));
            EXPECT_EQ(page.section(n).STYLE, styles[n]);
            EXPECT_EQ(page.section(n).IMAGEID, -1);
        }
        // Only sections 1 to 4 are headed blocks. row.heading is zero-based, hence n - 1.
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(page.section(n).COLOR, row.heading[n - 1]) << n;
            EXPECT_EQ(page.section(n).FONT.COLOR, clBlack);
            EXPECT_TRUE(page.memo(n)->toPlainText().isEmpty());
            EXPECT_EQ(page.memo(n)->FONT.HEIGHT, -15);
            EXPECT_FALSE(page.memo(n)->FONT.BOLD);
            EXPECT_EQ(page.memo(n)->COLOR, row.background);
            EXPECT_EQ(page.memo(n)->FONT.COLOR, clBlack);
        }
        EXPECT_EQ(page.section(0).COLOR, row.background);
        EXPECT_EQ(page.dishNameEdit()->COLOR, row.background);
        EXPECT_EQ(page.keywordEdit()->COLOR, row.background);
        EXPECT_EQ(page.totalLabel()->text(), QStringLiteral("@合計"));
        // The total label takes the fill of heading 3, the ingredients heading, held in
        // heading[2]. The palette gives a QColor while the row holds a TColor, so the expected
        // value goes through ResolveColour.
        EXPECT_EQ(page.totalLabel()->palette().color(QPalette::Window), ResolveColour(row.heading[2]));
        // The dividers of a new recipe.
        EXPECT_EQ(page.section(2).BOX.TOP, 180);
        EXPECT_EQ(page.section(4).BOX.TOP, 640);
        EXPECT_EQ(page.section(0).BOX, (TRect{5, 0, 753, 20}));
        // The placeholder photo.
        EXPECT_EQ(page.held().IMAGESIZE, 340);
        EXPECT_EQ(box(), QSize(340, 340));
        EXPECT_EQ(page.photo().size(), QSize(340, 340));
        EXPECT_TRUE(page.held().PHOTOFILEBYTES.isEmpty());
        EXPECT_TRUE(page.held().OBSOLETEPHOTOFILES.isEmpty());
        // Every identity and date field is cleared. A leftover CURRECIPEDIR would send the next
        // save into the old folder, since a later save keeps the ID it finds (see
        // LaterSaveReplacesTheIndexLineAndKeepsTheId).
        for (const QString *s : {&page.held().CURRECIPEDIR, &page.held().CURTITLE, &page.held().CURKEYWORD,
                                 &page.held().CURIMAGEFILENAME, &page.held().DATENEW, &page.held().DATERENEW})
            EXPECT_TRUE(s->isEmpty());
        // A fresh page counts as unchanged, so leaving it asks no save question.
        EXPECT_FALSE(page.isChanged());
    }
}

TEST_F(RecipeTest, SaveWithNothingToSaveAsksNothingAndWritesNothing)
{
    // The flag only chooses whether to ask first. With nothing changed, both forms return false
    // without asking or writing, both for a blank page and for a recipe that was just saved.
    EXPECT_FALSE(store.SAVERECIPE(true));
    EXPECT_FALSE(store.SAVERECIPE(false));
    EXPECT_TRUE(dialogs.asked.isEmpty());
    EXPECT_TRUE(snapshot().isEmpty());
    // Saved once, then saved again without an edit.
    saveNew(QStringLiteral("a"));
    // Equal snapshots before and after mean the repeated save altered nothing the rig records.
    const auto before = snapshot();
    EXPECT_FALSE(store.SAVERECIPE(true));
    EXPECT_EQ(dialogs.asked.size(), 0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(RecipeTest, SaveAnsweredNoKeepsTheChange)
{
    edit(QStringLiteral("肉じゃが"));
    // answerMessage queues the reply for the next question. What was asked is read back through
    // dialogs.asked, with its text, kind and buttons.
    dialogs.answerMessage(MessageResult::No);
    EXPECT_FALSE(store.SAVERECIPE(true));
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked.at(0).text, kAskSave);
    EXPECT_EQ(dialogs.asked.at(0).messageKind, MessageKind::Confirmation);
    EXPECT_EQ(dialogs.asked.at(0).buttons, MessageButtons::YesNo);
    // After No the page keeps its changed mark, so the same content can still be saved, as the Yes
    // below does.
    EXPECT_TRUE(page.isChanged());
    EXPECT_TRUE(snapshot().isEmpty());

    dialogs.answerMessage(MessageResult::Yes);
    EXPECT_TRUE(store.SAVERECIPE(true));
    EXPECT_FALSE(page.isChanged());
}

// The one question before the page is replaced or left, and what the caller
// is told: go on (unchanged, saved, discarded) or stay (refused).
TEST_F(RecipeTest, SaveIfWantedTellsWhatBecameOfTheChanges)
{
    using Outcome = RecipeStore::SaveOutcome;
    // title drives the edit, and answer is queued for the question. messages lists every text
    // shown, in order, and written says whether the stored files must differ afterwards.
    struct Row {
        const char *what;
        std::optional<QString> title; // typed into the page; none: no edit
        std::optional<MessageResult> answer;
        Outcome outcome;
        QStringList messages;
        bool written;
    };
    const Row rows[] = {
        {"no changes", std::nullopt, std::nullopt, Outcome::Unchanged, {}, false},
        {"answered No", QStringLiteral("肉じゃが"), MessageResult::No, Outcome::Discarded, {kAskSave}, false},
        {"blank dish name", QStringLiteral(" \t "), MessageResult::Yes, Outcome::Refused, {kAskSave, kNoName}, false},
        {"answered Yes", QStringLiteral("肉じゃが"), MessageResult::Yes, Outcome::Saved, {kAskSave}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from a default page and an empty question log, so no row sees another
        // row's edit or answer.
        store.DEFAULTRECIPE();
        dialogs.asked.clear();
        if (row.title)
            edit(*row.title);
        if (row.answer)
            dialogs.answerMessage(*row.answer);
        const auto before = snapshot();

        // A dish name of blanks and a tab gets past the question and is then refused with the
        // no-name warning. That is why its messages hold both texts and its outcome is Refused.
        EXPECT_EQ(store.saveIfWanted(), row.outcome);
        EXPECT_EQ(dialogs.messageTexts(), row.messages);
        EXPECT_TRUE(dialogs.allAnswered());
        EXPECT_EQ(snapshot() != before, row.written);
        // Discarded or refused changes stay marked: the caller decides.
        EXPECT_EQ(page.isChanged(), row.title && !row.written);
        // An ID is given only by a save that wrote files. Discarded and refused rows keep the
        // empty ID of a new page.
        EXPECT_EQ(page.held().CURRECIPEDIR.isEmpty(), !row.written);
    }
}

TEST_F(RecipeTest, SaveWithABlankNameWarnsAndWritesNothing)
{
    // Blanks and a tab only, so the trimmed name is empty.
    edit(QStringLiteral(" \t "));
    EXPECT_FALSE(store.SAVERECIPE(false));
    EXPECT_EQ(dialogs.messageTexts(), QStringList{kNoName});
    // Without the question (false), a blank name gives a warning rather than a confirmation.
    // Nothing is written, and the page stays changed with no ID.
    EXPECT_EQ(dialogs.asked.at(0).messageKind, MessageKind::Warning);
    EXPECT_TRUE(page.isChanged());
    EXPECT_TRUE(page.held().CURRECIPEDIR.isEmpty());
    EXPECT_TRUE(snapshot().isEmpty());
}

// The rig's clock is fixed, so the first save's date text and its 14-digit ID are known in
// advance. The ID is the date text with its slashes, space and colons removed.
TEST_F(RecipeTest, FirstSaveMakesTheIdFromTheDateAndWritesEveryFile)
{
    edit(QStringLiteral("  肉じゃが　"));
    // The keyword is trimmed of its ASCII spaces in the same way before it goes into the index
    // line.
    page.keywordEdit()->setText(QStringLiteral(" 和食 "));
    page.featuresMemo()->setPlainText(QStringLiteral("ほっとする味\n\n二行目"));
    page.ingredientsMemo()->setPlainText(QStringLiteral("じゃがいも @100"));
    EXPECT_TRUE(store.SAVERECIPE(false));

    EXPECT_EQ(page.held().DATENEW, QStringLiteral("2026/12/13 13:30:45"));
    EXPECT_EQ(page.held().DATERENEW, page.held().DATENEW);
    EXPECT_EQ(page.held().CURRECIPEDIR, QStringLiteral("20261213133045"));
    // Blanks (not the full-width space) trimmed.
    EXPECT_EQ(page.held().CURTITLE, QStringLiteral("肉じゃが　"));
    EXPECT_EQ(page.held().CURKEYWORD, QStringLiteral("和食"));
    EXPECT_FALSE(page.isChanged());
    // The index line joins title, ID and keyword with commas. A title without a comma needs no
    // quotes.
    EXPECT_EQ(indexLines(), QStringList{QStringLiteral("肉じゃが　,20261213133045,和食")});

    const QString f = folderOf(page.held().CURRECIPEDIR);
    // The empty middle line is kept, so blank lines inside a block survive a save.
    EXPECT_EQ(ReadTextLines(f + "Memo1.txt"),
              (QStringList{QStringLiteral("ほっとする味"), QString(), QStringLiteral("二行目")}));
    // Text blocks are written as UTF-8 with a CRLF after each line, the last line included.
    EXPECT_EQ(tmp.read("DATA/20261213133045/Memo3.txt"), QString("じゃがいも @100\r\n").toUtf8());
    // An empty block gives a zero-byte file, not a lone line break.
    EXPECT_EQ(tmp.read("DATA/20261213133045/Memo2.txt"), QByteArray());
    // With no photo loaded, the placeholder is stored under the default name image.jpg.
    EXPECT_EQ(page.held().CURIMAGEFILENAME, QStringLiteral("image.jpg"));
    // The placeholder is stored as the photo, with a square thumbnail.
    EXPECT_EQ(PictureSize(f + "image.jpg"), QSize(340, 340));
    // FF D8 opens every JPEG stream and "BM" every BMP file, so these prefixes check the format
    // and not just the file name.
    EXPECT_TRUE(tmp.read("DATA/20261213133045/image.jpg").startsWith("\xFF\xD8"));
    EXPECT_TRUE(tmp.read("DATA/20261213133045/Thumbnail.bmp").startsWith("BM"));
    EXPECT_EQ(PictureSize(f + "Thumbnail.bmp"), QSize(48, 48));
    const QStringList ini = ReadTextLines(f + "VeDividi.ini");
    // The settings file has a fixed layout of 90 lines. The title sits at index 1, the photo name
    // at 3 and the creation date at 88, each written with its key padding as shown.
    ASSERT_EQ(ini.size(), 90);
    EXPECT_EQ(ini.at(1), QStringLiteral("TITLE    = 肉じゃが　"));
    EXPECT_EQ(ini.at(3), QStringLiteral("IMAGE    = image.jpg"));
    EXPECT_EQ(ini.at(88), QStringLiteral("DATENEW = 2026/12/13 13:30:45"));
    // Nothing but the recipe's files, no temporary ones left behind.
    QStringList files = QDir(f).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    // Memo4.txt is written even though the notes block was never filled.
    EXPECT_EQ(files, (QStringList{"Memo1.txt", "Memo2.txt", "Memo3.txt", "Memo4.txt", "Thumbnail.bmp", "VeDividi.ini",
                                  "image.jpg"}));
}

// Saving again keeps the ID and the creation date and moves only the renewal date. The recipe's
// index line is replaced, and other lines are left alone.
TEST_F(RecipeTest, LaterSaveReplacesTheIndexLineAndKeepsTheId)
{
    const QString id = saveNew(QStringLiteral("a"), QStringLiteral("k"));
    // A second index line that the save must not touch.
    index.SAVEINDEX(QStringLiteral("999"), QStringLiteral("other"), QString());
    // The clock is moved on by a day and an hour, so the renewal date differs from the creation
    // date by a known amount.
    desktop.clock = desktop.clock.addDays(1).addSecs(3600);
    edit(QStringLiteral("b, 改"));
    EXPECT_TRUE(store.SAVERECIPE(false));
    EXPECT_EQ(page.held().CURRECIPEDIR, id);
    EXPECT_EQ(page.held().DATENEW, QStringLiteral("2026/12/13 13:30:45"));
    EXPECT_EQ(page.held().DATERENEW, QStringLiteral("2026/12/14 14:30:45"));
    // A title holding a comma is quoted in the index line, so the comma is not read as a field
    // separator. The other recipe's line follows unchanged.
    EXPECT_EQ(indexLines(), (QStringList{QStringLiteral("\"b, 改\",20261213133045,k"), QStringLiteral("other,999,")}));
    // There is only one folder, so the later save reused the ID instead of making a new one.
    EXPECT_EQ(QDir(data()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{id});
}

TEST_F(RecipeTest, TwoFirstSavesInOneSecondGetTheirOwnFolders)
{
    // With the clock stopped, the three first saves fall in the same second. Each later one is
    // pushed one second on, so no two share a folder.
    const QString first = saveNew(QStringLiteral("a"));
    const QString second = saveNew(QStringLiteral("b"));
    const QString third = saveNew(QStringLiteral("c"));
    EXPECT_EQ(first, QStringLiteral("20261213133045"));
    EXPECT_EQ(second, QStringLiteral("20261213133046"));
    EXPECT_EQ(third, QStringLiteral("20261213133047"));
    // The date text follows the ID that was given, one second per bump, not the clock's reading.
    EXPECT_EQ(page.held().DATENEW, QStringLiteral("2026/12/13 13:30:47")); // the ID is still its digits
    EXPECT_EQ(indexLines().size(), 3);
    // Opening the first ID still gives its own title, so no later save overwrote its folder.
    store.OPENRECIPE(data(first));
    EXPECT_EQ(page.held().CURTITLE, QStringLiteral("a"));
}

TEST_F(RecipeTest, PhotoBoxAndThumbnailFollowThePhotoProportions)
{
    struct Row {
        QSize photo, box, thumbnail;
    };
    // The box scales the longer side to 340: 4000 by 3000 gives 340 by 255 (340 × 3000 / 4000).
    // The thumbnail scales that box to a longer side of 48: 48 × 255 / 340 = 36. For 3400 by 10,
    // the box height is 340 × 10 / 3400 = 1, and 48 × 1 / 340 would cut down to 0, so the stored
    // height is 1.
    const Row rows[] = {
        {{4000, 3000}, {340, 255}, {48, 36}},
        {{3000, 4000}, {255, 340}, {36, 48}},
        {{500, 500}, {340, 340}, {48, 48}},
        {{3400, 10}, {340, 1}, {48, 1}}, // never a thumbnail of no height
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.photo.width());
        store.DEFAULTRECIPE();
        writeJpeg(tmp.file("in/p.jpg"), row.photo.width(), row.photo.height());
        // Loading a photo marks the page changed and takes the loaded file's name as the photo
        // name.
        store.OPENIMAGEJPG(tmp.file("in/p.jpg"));
        EXPECT_EQ(box(), row.box);
        EXPECT_EQ(page.photo().size(), row.photo);
        EXPECT_EQ(page.held().CURIMAGEFILENAME, QStringLiteral("p.jpg"));
        EXPECT_TRUE(page.isChanged());
        // A dish name is needed, or the save would be refused.
        edit(QStringLiteral("photo"));
        ASSERT_TRUE(store.SAVERECIPE(false));
        const QString f = folderOf(page.held().CURRECIPEDIR);
        EXPECT_EQ(PictureSize(f + "Thumbnail.bmp"), row.thumbnail);
        // It shows the photo: red on the left, blue on the right.
        const QImage thumbnail = LoadBmp(f + "Thumbnail.bmp");
        // Middle row, outermost columns. The loose bounds (above 170, below 60) allow for JPEG and
        // scaling error while still telling red from blue.
        const QColor left = thumbnail.pixelColor(0, thumbnail.height() / 2);
        const QColor right = thumbnail.pixelColor(thumbnail.width() - 1, thumbnail.height() / 2);
        EXPECT_GT(left.red(), 170);
        EXPECT_LT(left.blue(), 60);
        EXPECT_GT(right.blue(), 170);
        EXPECT_LT(right.red(), 60);
        // The photo is stored at its own size, as it was loaded.
        EXPECT_EQ(ReadFileBytes(f + "p.jpg"), ReadFileBytes(tmp.file("in/p.jpg")));
    }
}

TEST_F(RecipeTest, BmpPhotoIsStoredAsBmpAndUpperCaseJpgReadsAsJpeg)
{
    tmp.write("in/写真.bmp", EncodeBmp(TwoTonePicture(200, 100)));
    store.OPENIMAGEBMP(tmp.file("in/写真.bmp"));
    // 200 by 100 scales to 340 by 170.
    EXPECT_EQ(box(), QSize(340, 170));
    // The picture changed after loading: it is encoded again, as BMP.
    ShowUnfiledPhoto(page, page.photo());
    edit(QStringLiteral("bmp"));
    ASSERT_TRUE(store.SAVERECIPE(false));
    const QString id = page.held().CURRECIPEDIR;
    // The stored file keeps the loaded file's name, non-ASCII letters included, and its BMP
    // format. No default image.jpg is written beside it.
    EXPECT_TRUE(tmp.read("DATA/" + id + "/写真.bmp").startsWith("BM"));
    EXPECT_FALSE(QFileInfo::exists(folderOf(id) + "image.jpg"));
    EXPECT_EQ(ReadTextLines(folderOf(id) + "VeDividi.ini").at(3), QStringLiteral("IMAGE    = 写真.bmp"));

    store.DEFAULTRECIPE();
    ASSERT_TRUE(store.OPENRECIPE(data(id)));
    // After reopening, the box is worked out again from the stored picture.
    EXPECT_EQ(box(), QSize(340, 170));
    EXPECT_EQ(page.held().CURIMAGEFILENAME, QStringLiteral("写真.bmp"));

    // ".JPG" in capitals.
    writeJpeg(folderOf(id) + "PHOTO.JPG", 100, 200);
    // A minimal settings file naming only the title and the photo. The upper-case extension must
    // still pick the JPEG decoder, giving 170 by 340 for a 100 by 200 picture.
    tmp.write("DATA/" + id + "/VeDividi.ini", "TITLE = jpg\r\nIMAGE = PHOTO.JPG\r\n");
    ASSERT_TRUE(store.OPENRECIPE(data(id)));
    EXPECT_EQ(box(), QSize(170, 340));
    EXPECT_EQ(page.held().CURIMAGEFILENAME, QStringLiteral("PHOTO.JPG"));
}

// A missing file is ignored without an error. A file that exists but does not decode raises
// PictureError. In every case the shown photo, the box and the changed mark stay as they were.
TEST_F(RecipeTest, PhotoLoadersIgnoreAMissingFileAndRaiseOnABrokenOne)
{
    const QImage before = page.photo();
    store.OPENIMAGEJPG(tmp.file("none.jpg"));
    EXPECT_FALSE(page.isChanged());
    EXPECT_EQ(page.photo(), before);
    // A JPEG start marker followed by junk, so it is the decoding that fails, not the choice of
    // decoder.
    tmp.write("bad.jpg", "\xFF\xD8 not a picture");
    EXPECT_THROW(store.OPENIMAGEJPG(tmp.file("bad.jpg")), PictureError);
    tmp.write("bad.bmp", "BM nope");
    EXPECT_THROW(store.OPENIMAGEBMP(tmp.file("bad.bmp")), PictureError);
    EXPECT_EQ(page.photo(), before);
    EXPECT_EQ(box(), QSize(340, 340));
    EXPECT_FALSE(page.isChanged());
}

TEST_F(RecipeTest, ExifOrientationGivesTheUprightBox)
{
    // 40 x 20 stored, tagged "turn 90 degrees clockwise".
    QByteArray jpeg = EncodeJpeg(TwoTonePicture(40, 20), 90);
    const unsigned char exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 0x2A, 0, 0, 0, 8,
                                  0,    1,    0x01, 0x12, 0,   3,   0,   0,   0, 1, 0,   6,   0, 0,    0, 0, 0, 0};
    // The bytes go in at offset 2, right after the two-byte start marker, so this segment comes
    // before the picture data.
    jpeg.insert(2, reinterpret_cast<const char *>(exif), sizeof exif);
    tmp.write("phone.jpg", jpeg);
    store.OPENIMAGEJPG(tmp.file("phone.jpg"));
    // The loaded picture is turned upright, so 40 by 20 becomes 20 by 40. The box is then 340 × 20
    // / 40 = 170 wide, and the thumbnail 48 × 170 / 340 = 24 wide.
    EXPECT_EQ(page.photo().size(), QSize(20, 40));
    EXPECT_EQ(box(), QSize(170, 340));
    edit(QStringLiteral("phone"));
    ASSERT_TRUE(store.SAVERECIPE(false));
    EXPECT_EQ(PictureSize(folderOf(page.held().CURRECIPEDIR) + "Thumbnail.bmp"), QSize(24, 48));
    // Reopened, the stored photo is upright again.
    store.DEFAULTRECIPE();
    // This is the ID the fixed clock gives the first save.
    store.OPENRECIPE(data("20261213133045"));
    EXPECT_EQ(box(), QSize(170, 340));
}

// Ten open-edit-save rounds must leave the photo file identical to what was loaded. Because JPEG
// encoding is lossy, any decode and re-encode along the way would show here.
TEST_F(RecipeTest, UnchangedPhotoIsWrittenBackByteForByte)
{
    writeJpeg(tmp.file("in/cat.jpg"), 640, 480);
    const QByteArray original = ReadFileBytes(tmp.file("in/cat.jpg"));
    store.OPENIMAGEJPG(tmp.file("in/cat.jpg"));
    edit(QStringLiteral("cat"));
    ASSERT_TRUE(store.SAVERECIPE(false));
    const QString id = page.held().CURRECIPEDIR;
    for (int i = 0; i < 10; ++i) {
        store.DEFAULTRECIPE();
        ASSERT_TRUE(store.OPENRECIPE(data(id)));
        // The ID is set explicitly so the save goes back to this folder. An empty ID makes a new
        // recipe, as the end of SaveWritesBackExactlyTheTextTheUserHas shows.
        page.setRecipeId(id);
        page.methodMemo()->setPlainText(QString::number(i));
        ASSERT_TRUE(store.SAVERECIPE(false));
    }
    EXPECT_EQ(ReadFileBytes(folderOf(id) + "cat.jpg"), original);
    // Only the last round's method text remains in Memo2.txt.
    EXPECT_EQ(ReadTextLines(folderOf(id) + "Memo2.txt"), QStringList{QStringLiteral("9")});
}

// Any photo that cannot be shown leaves the placeholder and a square box. Only a file that exists
// and holds bytes that do not decode is marked PHOTONOTSHOWN with those bytes held.
TEST_F(RecipeTest, OpenRecipeWithoutItsPhotoShowsThePlaceholder)
{
    // A recipe with a photo is on the page first.
    writeJpeg(tmp.file("in/a.jpg"), 400, 200);
    store.OPENIMAGEJPG(tmp.file("in/a.jpg"));
    // The placeholder is captured from a fresh default page, to compare each opened page against.
    const QImage placeholder = [this] {
        store.DEFAULTRECIPE();
        return page.photo();
    }();
    struct Row {
        const char *why;
        const char *ini;
        QByteArray photo; // written as the named photo; null: none
        bool kept;        // the file is kept for the save to leave alone
    };
    const Row rows[] = {
        {"missing photo file", "TITLE = b\r\nIMAGE = b.jpg\r\n", QByteArray(), false},
        {"photo that does not decode", "TITLE = b\r\nIMAGE = b.jpg\r\n", QByteArray("\xFF\xD8garbage"), true},
        {"empty photo file", "TITLE = b\r\nIMAGE = b.jpg\r\n", QByteArray(""), false},
        {"photo of another kind", "TITLE = b\r\nIMAGE = b.png\r\n", QByteArray("PNG"), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // A real 400 by 200 photo is shown before each row (box 340 by 170), so a square box
        // afterwards shows that the open replaced it.
        store.OPENIMAGEJPG(tmp.file("in/a.jpg"));
        ASSERT_EQ(box(), QSize(340, 170));
        // Each row starts from a clean folder, so no photo file from the previous row is still
        // there.
        QDir(data("b")).removeRecursively();
        tmp.write("DATA/b/VeDividi.ini", row.ini);
        // The photo name is whatever follows "IMAGE = " in the row's settings text, with the
        // trailing CRLF trimmed off.
        const QString name = TrimBlanks(QString::fromUtf8(row.ini).section(QStringLiteral("IMAGE = "), 1));
        // A null QByteArray means no file at all. An empty but non-null one writes a zero-byte
        // file.
        if (!row.photo.isNull())
            tmp.write(QStringLiteral("DATA/b/") + name, row.photo);
        ASSERT_TRUE(store.OPENRECIPE(data("b")));
        EXPECT_EQ(box(), QSize(340, 340));
        EXPECT_EQ(page.photo(), placeholder);
        EXPECT_EQ(page.held().PHOTONOTSHOWN, row.kept);
        EXPECT_EQ(page.held().PHOTOFILEBYTES, row.kept ? row.photo : QByteArray());
        EXPECT_EQ(page.held().CURTITLE, QStringLiteral("b"));
    }
}

// Photo names read from the settings, or queued for removal, are used only when they are a plain
// file name that is not one of the recipe's own files. Otherwise the folder's image.jpg is shown,
// and no file inside or outside the folder is removed.
TEST_F(RecipeTest, PhotoNamesThatAreNoPlainFileNameAreNeverUsed)
{
    // A file outside the recipe folder that a crafted name points at.
    writeJpeg(data("victim.jpg"), 100, 300);
    writeJpeg(tmp.file("outside.jpg"), 100, 300);
    const QByteArray victim = tmp.read("DATA/victim.jpg");
    // The names cover parent steps with either slash, a subfolder, an absolute path, the parent
    // itself, and the recipe's own file names, one of them in another letter case.
    const char *names[] = {"../victim.jpg", "../../outside.jpg", "sub/x.jpg",   "..\\victim.jpg", "/etc/x.jpg", "..",
                           "Thumbnail.bmp", "memo1.txt",         "VeDividi.ini"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        QDir(data("r")).removeRecursively();
        tmp.write("DATA/r/VeDividi.ini", QByteArray("TITLE = r\r\nIMAGE = ") + name + "\r\n");
        // The fallback photo is 300 by 100, so its box is 340 by 113 (340 × 100 / 300 = 113.3, cut
        // down).
        writeJpeg(data("r/image.jpg"), 300, 100);
        ASSERT_TRUE(store.OPENRECIPE(data("r")));
        EXPECT_EQ(page.held().CURIMAGEFILENAME, QStringLiteral("image.jpg"));
        EXPECT_EQ(box(), QSize(340, 113)); // the folder's own image.jpg
        page.setRecipeId(QStringLiteral("r"));
        page.setChanged(true);
        // Names the photo commands may have left for removal.
        SetStored(page, [&](Recipe &r) { r.OBSOLETEPHOTOFILES = QStringList{QString::fromUtf8(name)}; });
        ASSERT_TRUE(store.SAVERECIPE(false));
        EXPECT_EQ(tmp.read("DATA/victim.jpg"), victim);
        EXPECT_TRUE(QFileInfo::exists(tmp.file("outside.jpg")));
        EXPECT_TRUE(QFileInfo::exists(data("r/image.jpg")));
        // 48 by 15 comes from the box, 48 × 113 / 340 = 15.9 cut down. Working from the 300 by 100
        // photo itself would give 16.
        EXPECT_EQ(PictureSize(data("r/Thumbnail.bmp")), QSize(48, 15));
        EXPECT_TRUE(QFileInfo::exists(data("r/Memo1.txt")));
        EXPECT_TRUE(QFileInfo::exists(data("r/VeDividi.ini")));
        // The list is emptied after the save even though no name on it was removed.
        EXPECT_TRUE(page.held().OBSOLETEPHOTOFILES.isEmpty());
    }
}

// Files named in OBSOLETEPHOTOFILES are removed only by a save that completes. A declined or
// failing save removes nothing and keeps the whole list.
TEST_F(RecipeTest, ObsoletePhotoFilesGoWithTheNextSuccessfulSave)
{
    const QString id = saveNew(QStringLiteral("a"));
    const QString f = folderOf(id);
    tmp.write("DATA/" + id + "/old1.jpg", "x");
    tmp.write("DATA/" + id + "/old2.bmp", "x");
    writeJpeg(tmp.file("in/new.jpg"), 50, 50);
    store.OPENIMAGEJPG(tmp.file("in/new.jpg"));
    SetStored(page, [](Recipe &r) {
        // NEW.JPG names the photo now in use, in other letter case, and must survive. gone.jpg
        // does not exist and must not stop the save.
        r.OBSOLETEPHOTOFILES = QStringList{"old1.jpg", "old2.bmp", "NEW.JPG", "gone.jpg"};
    });

    // Declined: nothing removed, the list stays.
    dialogs.answerMessage(MessageResult::No);
    EXPECT_FALSE(store.SAVERECIPE(true));
    EXPECT_TRUE(QFileInfo::exists(f + "old1.jpg"));
    EXPECT_EQ(page.held().OBSOLETEPHOTOFILES.size(), 4);

    // Failed part-way: nothing removed, the list stays.
    QFile::remove(f + "Memo3.txt");
    // A folder where a text file should go makes the write fail with FileError.
    QDir().mkdir(f + "Memo3.txt");
    EXPECT_THROW(store.SAVERECIPE(false), FileError);
    EXPECT_TRUE(QFileInfo::exists(f + "old1.jpg"));
    EXPECT_EQ(page.held().OBSOLETEPHOTOFILES.size(), 4);
    // With the obstacle gone, the next save completes and clears the list.
    QDir().rmdir(f + "Memo3.txt");

    EXPECT_TRUE(store.SAVERECIPE(false));
    EXPECT_FALSE(QFileInfo::exists(f + "old1.jpg"));
    EXPECT_FALSE(QFileInfo::exists(f + "old2.bmp"));
    EXPECT_TRUE(QFileInfo::exists(f + "new.jpg")); // the photo in use, whatever the letter case
    EXPECT_TRUE(page.held().OBSOLETEPHOTOFILES.isEmpty());
}

TEST_F(RecipeTest, SaveFailingPartWayRaisesAndKeepsTheChange)
{
    const QString id = saveNew(QStringLiteral("a"));
    const QString f = folderOf(id);
    const QByteArray oldIni = tmp.read("DATA/" + id + "/VeDividi.ini");
    // A folder in the way of the second text block's file.
    QFile::remove(f + "Memo2.txt");
    QDir().mkdir(f + "Memo2.txt");
    page.featuresMemo()->setPlainText(QStringLiteral("new text"));
    edit(QStringLiteral("b"));
    // The save raises, but the page stays changed, so the user can still try again.
    EXPECT_THROW(store.SAVERECIPE(false), FileError);
    EXPECT_TRUE(page.isChanged());
    // The files written are whole; no temporary files are left.
    EXPECT_EQ(ReadTextLines(f + "Memo1.txt"), QStringList{QStringLiteral("new text")});
    // Memo1.txt and the settings file hold the new content, the latter complete at 90 lines, so
    // both were written before the failing Memo2.txt.
    EXPECT_EQ(ReadTextLines(f + "VeDividi.ini").size(), 90);
    EXPECT_NE(tmp.read("DATA/" + id + "/VeDividi.ini"), oldIni);
    // Any name outside the recipe's own files would be a left-over temporary file.
    for (const QString &name : QDir(f).entryList(QDir::Files | QDir::Hidden))
        EXPECT_TRUE(QStringList({"Memo1.txt", "Memo3.txt", "Memo4.txt", "Thumbnail.bmp", "VeDividi.ini", "image.jpg"})
                        .contains(name))
            << name.toStdString();
    QDir().rmdir(f + "Memo2.txt");
    // Once the folder is removed, the same recipe saves into its old ID.
    EXPECT_TRUE(store.SAVERECIPE(false));
    EXPECT_FALSE(page.isChanged());
    EXPECT_EQ(page.held().CURRECIPEDIR, id);
}

TEST_F(RecipeTest, TitleWithHashAndCommaSurvivesSaveReopenAndRebuild)
{
    // A "#" and a comma in the title, and a "#" in the keyword, must survive the settings file,
    // the quoted index line and a rebuild of the index.
    const QString id = saveNew(QStringLiteral("カレー #2, 辛口"), QStringLiteral("#夏"));
    store.DEFAULTRECIPE();
    ASSERT_TRUE(store.OPENRECIPE(data(id)));
    EXPECT_EQ(page.dishNameEdit()->text(), QStringLiteral("カレー #2, 辛口"));
    EXPECT_EQ(page.keywordEdit()->text(), QStringLiteral("#夏"));
    index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    // After the index file is reset, OPENINDEX finds the one recipe again, with its name and
    // folder intact.
    EXPECT_EQ(index.OPENINDEX(QString()), 1);
    EXPECT_EQ(index.RECIPEMENU.NAME.at(0), QStringLiteral("カレー #2, 辛口"));
    EXPECT_EQ(index.RECIPEMENU.RECIPEDIR.at(0), id);
}

TEST_F(RecipeTest, HandWrittenRecipeFolderOpensRight)
{
    installHandmade(QStringLiteral("20250101120000"));
    writeJpeg(data("20250101120000/PHOTO.JPG"), 800, 600);
    // Text left in the notes block from before. The fixture has no Memo4.txt, so opening must
    // clear the block rather than keep it.
    page.notesMemo()->setPlainText(QStringLiteral("前のレシピの備考"));
    ASSERT_TRUE(store.OPENRECIPE(data("20250101120000")));

    EXPECT_EQ(page.dishNameEdit()->text(), QStringLiteral("鶏の照り焼き"));
    EXPECT_EQ(page.keywordEdit()->text(), QStringLiteral("鶏肉"));
    EXPECT_EQ(page.held().CURIMAGEFILENAME, QStringLiteral("PHOTO.JPG"));
    EXPECT_EQ(page.held().DATENEW, QStringLiteral("2025/01/01 12:00:00"));
    EXPECT_EQ(page.held().DATERENEW, QStringLiteral("2025/03/02 18:40:10"));
    EXPECT_EQ(page.dishNameEdit()->FONT.HEIGHT, -24);
    EXPECT_EQ(page.dishNameEdit()->FONT.COLOR, Colours::clOlive);
    EXPECT_EQ(page.section(0).COLOR, Colours::RGB(252, 241, 228));
    EXPECT_EQ(page.section(2).BOX.TOP, 230);
    EXPECT_EQ(page.section(4).BOX.TOP, 760);
    EXPECT_EQ(page.section(3).CAP, QStringLiteral("材料"));
    EXPECT_EQ(page.methodMemo()->COLOR, Colours::RGB(252, 241, 228));
    // The 800 by 600 photo scales to 340 by 255.
    EXPECT_EQ(box(), QSize(340, 255));
    // The leading empty line of Memo1.txt is kept in the block.
    EXPECT_EQ(page.featuresMemo()->lines(), (QStringList{QString(), "甘辛いたれの定番おかず", "ご飯に合う"}));
    EXPECT_EQ(page.ingredientsMemo()->lines(), (QStringList{"鶏もも肉 1枚 @300", "しょうゆ 大さじ2 @20"}));
    EXPECT_TRUE(page.notesMemo()->toPlainText().isEmpty()); // no file: emptied
    EXPECT_EQ(page.totalLabel()->text(), QStringLiteral("@合計"));
    // OPENRECIPECAP skips that empty first line and returns the first non-empty one.
    EXPECT_EQ(RecipeStore::OPENRECIPECAP(data("20250101120000/Memo1.txt")), QStringLiteral("甘辛いたれの定番おかず"));

    // The page draws from what was read.
    page.DRAWRECIPE();
    EXPECT_EQ(page.section(2).BOX.TOP, 230);
    EXPECT_EQ(page.keywordEdit()->COLOR, Colours::RGB(252, 241, 228));
    // The pixel near the right edge of heading 1's picture has the heading fill read from the
    // settings.
    EXPECT_EQ(page.headingPicture(1).pixelColor(page.headingPicture(1).width() - 2, 1),
              ResolveColour(Colours::RGB(244, 213, 176)));
}

TEST_F(RecipeTest, SaveWritesBackExactlyTheTextTheUserHas)
{
    const QString id = QStringLiteral("20250101120000");
    const QString f = folderOf(id);
    const QString nbsp = QStringLiteral("塩\u00A0少々");
    const QString separated = QStringLiteral("一行目\u2028二行目");
    // As the program writes it, holding a no-break space and a line separator.
    const QByteArray special = EncodeTextLines({nbsp, separated, QString()});
    // "カレーを煮る" and "手順" in CP932, as a Windows editor saves them.
    const QByteArray cp932("\x83\x4A\x83\x8C\x81\x5B\x82\xF0\x8E\xCF\x82\xE9\r\n\x8E\xE8\x8F\x87\r\n");
    // Neither UTF-8 nor CP932.
    const QByteArray neither("\x83\x4A\xFF\xFE text\r\n\x82");
    // The folder is built by hand, so each block holds exactly the chosen bytes.
    QDir().mkpath(data(id));
    WriteTextLines(f + "VeDividi.ini", {QStringLiteral("TITLE    = カレー")});
    tmp.write("DATA/" + id + "/Memo1.txt", special);
    tmp.write("DATA/" + id + "/Memo2.txt", cp932);
    tmp.write("DATA/" + id + "/Memo3.txt", neither);
    tmp.write("DATA/" + id + "/Memo4.txt", special);

    ASSERT_TRUE(store.OPENRECIPE(data(id)));
    page.setRecipeId(id);
    page.DRAWRECIPE();
    // The CP932 file is recognised and shown decoded, both in the block and in the caption line.
    EXPECT_EQ(page.methodMemo()->lines(), (QStringList{QStringLiteral("カレーを煮る"), QStringLiteral("手順")}));
    EXPECT_EQ(RecipeStore::OPENRECIPECAP(f + "Memo2.txt"), QStringLiteral("カレーを煮る"));

    // Only the dish name changed: every text block is written back as it was.
    edit(QStringLiteral("カレー2"));
    ASSERT_TRUE(store.SAVERECIPE(false));
    // Untouched blocks are written back with their original bytes, whatever their encoding, even
    // when those bytes decode as neither encoding.
    EXPECT_EQ(tmp.read("DATA/" + id + "/Memo1.txt"), special);
    EXPECT_EQ(tmp.read("DATA/" + id + "/Memo2.txt"), cp932) << "an untouched CP932 file stays as it is";
    EXPECT_EQ(tmp.read("DATA/" + id + "/Memo3.txt"), neither);
    EXPECT_EQ(tmp.read("DATA/" + id + "/Memo4.txt"), special);

    // Typed into: the block is written as UTF-8 from what it holds, its
    // no-break space and line separator included.
    const auto typeAtStart = [](PageMemo *memo) {
        // A key press carrying text inserts that text at the cursor, which sits at the start of
        // the block after loading.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("ね"));
        QApplication::sendEvent(memo, &key);
    };
    typeAtStart(page.methodMemo());
    typeAtStart(page.notesMemo());
    ASSERT_TRUE(store.SAVERECIPE(false));
    // Only the typed blocks are encoded again from what they hold. The method block, read as
    // CP932, is now stored as UTF-8 lines.
    EXPECT_EQ(tmp.read("DATA/" + id + "/Memo2.txt"),
              EncodeTextLines({QStringLiteral("ねカレーを煮る"), QStringLiteral("手順")}));
    EXPECT_EQ(tmp.read("DATA/" + id + "/Memo4.txt"),
              EncodeTextLines({QStringLiteral("ね") + nbsp, separated, QString()}));
    EXPECT_EQ(tmp.read("DATA/" + id + "/Memo3.txt"), neither) << "still untouched";

    // Reopened, then saved through a new recipe (an imported one is saved so).
    ASSERT_TRUE(store.OPENRECIPE(data(id)));
    // An empty ID makes the save store a new recipe with a fresh ID, yet untouched blocks are
    // still copied byte for byte.
    page.setRecipeId(QString());
    page.setChanged(true);
    ASSERT_TRUE(store.SAVERECIPE(false));
    ASSERT_NE(page.held().CURRECIPEDIR, id);
    EXPECT_EQ(tmp.read("DATA/" + page.held().CURRECIPEDIR + "/Memo1.txt"), special);
    EXPECT_EQ(tmp.read("DATA/" + page.held().CURRECIPEDIR + "/Memo3.txt"), neither);
}

TEST_F(RecipeTest, OpenRecipeWithoutAFolderOrSettingsFile)
{
    edit(QStringLiteral("keep"));
    // A missing folder returns false and leaves the page as it was, unsaved edit included.
    EXPECT_FALSE(store.OPENRECIPE(data("nothere")));
    EXPECT_EQ(page.dishNameEdit()->text(), QStringLiteral("keep"));

    QDir().mkpath(data("bare"));
    writeJpeg(data("bare/image.jpg"), 300, 300);
    tmp.write("DATA/bare/Memo2.txt", "手順\r\n");
    // A folder without a settings file still opens, with an empty title and the default photo name
    // image.jpg.
    ASSERT_TRUE(store.OPENRECIPE(data("bare")));
    EXPECT_EQ(page.dishNameEdit()->text(), QString());
    EXPECT_EQ(page.held().CURIMAGEFILENAME, QStringLiteral("image.jpg"));
    EXPECT_EQ(page.methodMemo()->lines(), QStringList{QStringLiteral("手順")});
    // The photo file's bytes are held after opening, so an unchanged photo can be written back as
    // it was read.
    EXPECT_EQ(page.held().PHOTOFILEBYTES, tmp.read("DATA/bare/image.jpg"));
}

// A value that cannot be converted raises ConversionError, naming the file and the bad text. The
// recipe already shown, its settings, its page and all stored files stay exactly as before.
TEST_F(RecipeTest, UnconvertibleSettingsLeaveTheShownRecipeWhole)
{
    installHandmade(QStringLiteral("1"));
    ASSERT_TRUE(store.OPENRECIPE(data("1")));
    page.setRecipeId(QStringLiteral("1"));
    page.setChanged(false);
    // The settings' current recipe is taken before the failed open, to compare field by field
    // afterwards.
    const Recipe shown = settings.current();
    const QString memo = page.methodMemo()->toPlainText();

    QByteArray bad = FixtureBytes("handmade/VeDividi.ini");
    // A letter O in place of a zero makes the divider position unconvertible.
    bad.replace("SECTION2_TOP = 230", "SECTION2_TOP = 23O");
    QDir().mkpath(data("2"));
    tmp.write("DATA/2/VeDividi.ini", bad);
    tmp.write("DATA/2/Memo2.txt", "other\r\n");
    const auto before = snapshot();
    try {
        store.OPENRECIPE(data("2"));
        ADD_FAILURE() << "no error";
    } catch (const ConversionError &e) {
        EXPECT_TRUE(e.message().contains(data("2/VeDividi.ini"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("23O")));
    }
    const Recipe after = settings.current();
    EXPECT_EQ(after.CURTITLE, shown.CURTITLE);
    EXPECT_EQ(after.dishNameFont, shown.dishNameFont);
    EXPECT_EQ(after.SECTIONSET[1].COLOR, shown.SECTIONSET[1].COLOR);
    EXPECT_EQ(page.dishNameEdit()->text(), QStringLiteral("鶏の照り焼き"));
    EXPECT_EQ(page.methodMemo()->toPlainText(), memo);
    EXPECT_EQ(page.held().CURRECIPEDIR, QStringLiteral("1"));
    EXPECT_FALSE(page.isChanged());
    EXPECT_EQ(snapshot(), before);
}

// Deleting asks first, and only on Yes removes the folder and its index line. It refuses without
// asking when there is no ID, when the folder is gone, or when the ID is not a plain folder name.
TEST_F(RecipeTest, DeleteRecipe)
{
    // A new recipe: nothing to delete, nothing asked.
    EXPECT_FALSE(store.DELETERECIPE());
    EXPECT_TRUE(dialogs.asked.isEmpty());

    const QString keep = saveNew(QStringLiteral("keep"));
    const QString id = saveNew(QStringLiteral("delete me"));
    // An unsaved edit on the page. Deleting on Yes drops it too, so the page is no longer changed.
    edit(QStringLiteral("edited"));

    dialogs.answerMessage(MessageResult::No);
    EXPECT_FALSE(store.DELETERECIPE());
    EXPECT_EQ(dialogs.messageTexts(), QStringList{kAskDelete});
    EXPECT_EQ(dialogs.asked.at(0).buttons, MessageButtons::YesNo);
    EXPECT_TRUE(QFileInfo(data(id)).isDir());
    EXPECT_TRUE(page.isChanged());

    dialogs.answerMessage(MessageResult::Yes);
    EXPECT_TRUE(store.DELETERECIPE());
    EXPECT_FALSE(QFileInfo::exists(data(id)));
    EXPECT_FALSE(page.isChanged());
    EXPECT_EQ(indexLines(), QStringList{QStringLiteral("keep,") + keep + QStringLiteral(",")});
    // The busy state raised for the delete has been lowered again.
    EXPECT_EQ(desktop.busyDepth, 0);

    // A folder that is gone, or a name that is no plain folder name, is not
    // asked about and nothing is removed.
    for (const char *name : {"20991231000000", "..", "../DATA", ""}) {
        page.setRecipeId(QString::fromUtf8(name));
        EXPECT_FALSE(store.DELETERECIPE()) << name;
    }
    // Only the No and the Yes above were asked. The loop added no question.
    EXPECT_EQ(dialogs.asked.size(), 2);
    EXPECT_TRUE(QFileInfo(data(keep)).isDir());
}

// Links lead out of the data folder: deleting removes a link as a link and
// never touches what it points to, whether the recipe folder itself is one
// or links lie inside it.
TEST_F(RecipeTest, DeleteFollowsNoLink)
{
    tmp.write("outside/VeDividi.ini", "TITLE = 外の料理\r\n");
    tmp.write("outside/keep/deep.txt", "deep");
    tmp.write("outside/file.txt", "file");
    // Lists every file under outside, sorted, so any file removed from or added there shows as a
    // difference.
    const auto outside = [this] {
        QStringList files;
        QDirIterator it(tmp.file("outside"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        files.sort();
        return files;
    };
    const QStringList before = outside();
    // Three files: the settings file, keep/deep.txt and file.txt.
    ASSERT_EQ(before.size(), 3);

    struct Case {
        const char *why;
        std::function<QString()> make; // the recipe's ID
    };
    // Each case makes a recipe ID whose folder reaches outside through a link made by QFile::link.
    // Inside a folder, links point both at a folder and at a file, one of them a level down.
    const Case cases[] =
        {
            {"the recipe folder is a link",
             [this] {
        EXPECT_TRUE(QFile::link(tmp.file("outside"), data(QStringLiteral("linked"))));
        return QStringLiteral("linked");
             }},
            {"links inside a recipe folder",
             [this] {
        const QString id = saveNew(QStringLiteral("リンク入り"));
        EXPECT_TRUE(QFile::link(tmp.file("outside"), data(id + QStringLiteral("/folder-link"))));
        EXPECT_TRUE(QFile::link(tmp.file("outside/file.txt"), data(id + QStringLiteral("/file-link"))));
        QDir().mkpath(data(id + QStringLiteral("/sub")));
        EXPECT_TRUE(QFile::link(tmp.file("outside/keep"), data(id + QStringLiteral("/sub/deeper-link"))));
        return id;
             }},
               };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const QString id = c.make();
        // The index is reset before each delete, so each case's check on index lines starts from a
        // known file.
        index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
        page.setRecipeId(id);
        dialogs.answerMessage(MessageResult::Yes);
        EXPECT_TRUE(store.DELETERECIPE());
        EXPECT_FALSE(QFileInfo::exists(data(id)));
        // Checking isSymLink on the removed path shows that the link itself went, not just what it
        // led to.
        EXPECT_FALSE(QFileInfo(data(id)).isSymLink());
        EXPECT_EQ(outside(), before);
        EXPECT_EQ(tmp.read("outside/file.txt"), QByteArray("file"));
        // No index line may still name the deleted ID.
        for (const QString &line : indexLines())
            EXPECT_FALSE(line.contains(id)) << line.toStdString();
    }
}

TEST_F(RecipeTest, SaveWithAFolderNameThatIsNoPlainNameStoresANewRecipe)
{
    edit(QStringLiteral("x"));
    // An ID of ".." is not used as a folder. The save makes a fresh ID and writes no settings file
    // into the folder above the data folder.
    page.setRecipeId(QStringLiteral(".."));
    EXPECT_TRUE(store.SAVERECIPE(false));
    EXPECT_EQ(page.held().CURRECIPEDIR, QStringLiteral("20261213133045"));
    EXPECT_FALSE(QFileInfo::exists(tmp.file("VeDividi.ini")));
}

TEST(OpenRecipeCap, FirstNonEmptyLine)
{
    // OPENRECIPECAP returns the first line of the file that is not empty. It returns an empty
    // string when there is no such line or no file.
    TempFolder tmp;
    struct Row {
        const char *why;
        QByteArray file; // null: no file
        const char *cap;
    };
    // A lone CR and a lone LF each end a line, so all three line ends before the first text are
    // skipped. A line of spaces counts as text and is returned as it is.
    const Row rows[] = {
        {"missing file", QByteArray(), ""},
        {"empty file", QByteArray(""), ""},
        {"empty lines first", QByteArray("\r\n\n\r甘い\r\n辛い\r\n"), "甘い"},
        {"a line of blanks is not empty", QByteArray("\r\n  \r\nx\r\n"), "  "},
        {"no line end", QByteArray("only"), "only"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // The file is removed before each row, so the "missing file" row finds none.
        QFile::remove(tmp.file("Memo1.txt"));
        if (!row.file.isNull())
            tmp.write("Memo1.txt", row.file);
        EXPECT_EQ(RecipeStore::OPENRECIPECAP(tmp.file("Memo1.txt")), QString::fromUtf8(row.cap));
    }
}

TEST(DateText, FixedFormatWhoseDigitsSortByTime)
{
    // Every field is zero-padded to a fixed width, so comparing two date texts as strings orders
    // them by time. Dropping the separators gives the 14-digit ID.
    const QDateTime t(QDate(2026, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(RecipeStore::dateText(t), QStringLiteral("2026/01/02 03:04:05"));
    // Midnight prints as zeros rather than leaving the time out.
    EXPECT_EQ(RecipeStore::dateText(QDateTime(QDate(2026, 1, 2), QTime(0, 0))), QStringLiteral("2026/01/02 00:00:00"));
}
