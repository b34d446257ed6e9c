// The shell with the real store, archive and page: archives from the command
// line and from drops, photos dropped on the page, and closing with changes.
#include "shellfixture.h"

#include "app/application.h"
#include "common/errors.h"
#include "common/picture.h"
#include "navigation/tabbar.h"
#include "page/recipepage.h"
#include "store/recipearchive.h"
#include "store/recipeindex.h"
#include "store/recipestore.h"

#include <QMimeData>
#include <QUrl>

namespace {

const QByteArray AcceptedIni = "WIN_LEFT = 100\r\nWIN_TOP = 0\r\nWIN_WIDTH = 800\r\nWIN_HEIGHT = 1000\r\n"
                               "ICONDLGVISIBLE = 0\r\nAPPMODE = 1\r\n";
const QString SaveQuestion = QStringLiteral("表示されているレシピは変更されています\n\r変更を保存しますか？");

// A ".kch" with one recipe, written by another installation of the program.
void MakeArchive(const QString &title, const QString &file)
{
    Shell maker;
    TFormMain &f = maker.start();
    f.page->Edit1->setText(title);
    f.page->Memo2->setLines({QStringLiteral("弱火で煮込む")});
    ASSERT_TRUE(f.store->SAVERECIPE(false));
    f.archive->SAVERECIPEZIPFILE(f.page->CURRECIPEDIR, file);
    ASSERT_TRUE(QFileInfo(file).size() > 0);
}

// Routes the error box of the application's boundary to these dialogs.
struct ErrorBox {
    explicit ErrorBox(Dialogs &d) { app()->setDialogs(&d); }
    ~ErrorBox() { app()->setDialogs(nullptr); }
    static KitchoraApplication *app() { return qobject_cast<KitchoraApplication *>(QCoreApplication::instance()); }
};

// Drops files on a control of the window, as the window system does.
void Drop(QWidget *target, const QStringList &files)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &f : files)
        urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(3, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(3, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

QString StoredTitle(const TempFolder &tmp)
{
    const QStringList ids = QDir(tmp.folders.DATA_FOLDER).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return ids.join(',');
}

} // namespace

TEST(CommandLineArchive, OpensAsANewRecipeWithChanges)
{
    TempFolder files;
    MakeArchive(QStringLiteral("肉じゃが"), files.file("nikujaga.kch"));

    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start({files.file("nikujaga.kch")});
    EXPECT_EQ(f.tabs->SELECTTAB, 1);
    f.FormActivate();
    EXPECT_TRUE(s.dialogs.asked.isEmpty());
    EXPECT_EQ(f.page->Edit1->text(), QStringLiteral("肉じゃが"));
    EXPECT_EQ(f.page->Memo2->lines(), QStringList{QStringLiteral("弱火で煮込む")});
    EXPECT_TRUE(f.page->CURRECIPEDIR.isEmpty());
    EXPECT_EQ(f.page->DATACHANGED, 1);
    EXPECT_TRUE(f.Panel1->isVisibleTo(f.Client));
    EXPECT_FALSE(f.Panel0->isVisibleTo(f.Client));
    EXPECT_TRUE(f.DROPUPFILENAME.isEmpty());

    // Saving gives it a folder of its own under DATA.
    ASSERT_TRUE(f.store->SAVERECIPE(false));
    EXPECT_FALSE(f.page->CURRECIPEDIR.isEmpty());
    EXPECT_TRUE(QFileInfo(s.tmp.folders.DATA_FOLDER + f.page->CURRECIPEDIR + "/VeDividi.ini").isFile());

    // A later activation does not import again.
    f.FormActivate();
    EXPECT_EQ(f.page->DATACHANGED, 0);
}

TEST(CommandLineArchive, CapitalExtensionShowsTheList)
{
    TempFolder files;
    MakeArchive(QStringLiteral("肉じゃが"), files.file("nikujaga.kch"));
    QFile::copy(files.file("nikujaga.kch"), files.file("NIKUJAGA.KCH"));
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start({files.file("NIKUJAGA.KCH")});
    f.FormActivate();
    EXPECT_EQ(f.tabs->SELECTTAB, 0);
    EXPECT_TRUE(f.Panel0->isVisibleTo(f.Client));
    EXPECT_FALSE(f.Panel1->isVisibleTo(f.Client));
    EXPECT_EQ(f.page->Edit1->text(), QStringLiteral("新しい料理"));
}

TEST(CommandLineArchive, AnUnreadableArchiveIsReportedOnce)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    s.tmp.write("broken.kch", "this is not a zip archive");
    TFormMain &f = s.start({s.tmp.file("broken.kch")});
    EXPECT_THROW(f.FormActivate(), ArchiveError);
    EXPECT_NO_THROW(f.FormActivate());
    EXPECT_TRUE(f.DROPUPFILENAME.isEmpty());

    // A named file that is not there, or an archive without a recipe folder,
    // is an error too, not an empty recipe.
    s.tmp.write("TEMP/leftover/VeDividi.ini", "TITLE = 古い\r\n");
    EXPECT_THROW(f.importArchive(s.tmp.file("missing.kch"), false), ArchiveError);
    EXPECT_FALSE(QFileInfo::exists(s.tmp.file("TEMP/leftover"))) << "TEMP is emptied before each import";
    EXPECT_NE(f.page->Edit1->text(), QStringLiteral("古い"));
}

TEST(DropArchive, FromTheListSwitchesToThePage)
{
    TempFolder files;
    MakeArchive(QStringLiteral("親子丼"), files.file("oyakodon.kch"));
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start();
    f.FormActivate();
    ASSERT_EQ(f.tabs->SELECTTAB, 0);

    Drop(f.Panel0, {files.file("oyakodon.kch"), s.tmp.file("ignored.txt")});
    EXPECT_TRUE(s.dialogs.asked.isEmpty());
    EXPECT_EQ(f.tabs->SELECTTAB, 1);
    EXPECT_EQ(f.page->Edit1->text(), QStringLiteral("親子丼"));
    EXPECT_EQ(f.page->DATACHANGED, 1);
    EXPECT_TRUE(f.Panel1->isVisibleTo(f.Client));
    EXPECT_GT(s.desktop.eventPasses, 0);
}

TEST(DropArchive, OnAChangedPageAsksFirst)
{
    TempFolder files;
    MakeArchive(QStringLiteral("親子丼"), files.file("oyakodon.kch"));
    for (const MessageResult answer : {MessageResult::No, MessageResult::Yes}) {
        Shell s;
        s.tmp.write("StartUp.ini", AcceptedIni);
        TFormMain &f = s.start({files.file("oyakodon.kch")});
        f.FormActivate();
        f.page->Edit1->setText(QStringLiteral("わたしの親子丼"));
        ASSERT_EQ(f.page->DATACHANGED, 1);

        s.dialogs.answerMessage(answer);
        f.FormDropFiles({files.file("oyakodon.kch")});
        EXPECT_EQ(s.dialogs.messageTexts(), QStringList{SaveQuestion});
        EXPECT_EQ(f.page->Edit1->text(), QStringLiteral("親子丼"));
        EXPECT_EQ(f.page->DATACHANGED, 1);
        // Saved under its own name only when the user said so.
        EXPECT_EQ(StoredTitle(s.tmp).isEmpty(), answer == MessageResult::No);
    }
}

TEST(DropPhoto, OverThePhotoReplacesItAndTheOldFileGoesWithTheNextSave)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start();
    QImage red = NewPicture(64, 48);
    red.fill(Qt::red);
    SaveJpeg(red, s.tmp.file("red.jpg"));
    QImage blue = NewPicture(40, 60);
    blue.fill(Qt::blue);
    SaveJpeg(blue, s.tmp.file("BLUE.JPG"));

    // A stored recipe with a photo.
    f.page->Edit1->setText(QStringLiteral("トマト煮"));
    f.store->OPENIMAGEJPG(s.tmp.file("red.jpg"));
    ASSERT_TRUE(f.store->SAVERECIPE(false));
    const QString folder = s.tmp.folders.DATA_FOLDER + f.page->CURRECIPEDIR + QLatin1Char('/');
    const QString oldPhoto = f.page->CURIMAGEFILENAME;
    ASSERT_TRUE(QFileInfo::exists(folder + oldPhoto));

    // Away from the photo: nothing.
    s.desktop.pointer = f.page->Image1->mapToGlobal(QPoint(f.page->Image1->width(), 0));
    f.FormDropFiles({s.tmp.file("BLUE.JPG")});
    EXPECT_EQ(f.page->CURIMAGEFILENAME, oldPhoto);
    EXPECT_TRUE(s.dialogs.asked.isEmpty());

    // Over it (capital extension): the photo changes, the old file stays until the save.
    s.desktop.pointer = f.page->Image1->mapToGlobal(QPoint(f.page->Image1->width() - 1, 0));
    f.FormDropFiles({s.tmp.file("BLUE.JPG")});
    EXPECT_TRUE(s.dialogs.asked.isEmpty());
    EXPECT_GT(f.page->photo().pixelColor(5, 5).blue(), 200);
    EXPECT_LT(f.page->photo().pixelColor(5, 5).red(), 60);
    EXPECT_EQ(f.page->DATACHANGED, 1);
    EXPECT_TRUE(QFileInfo::exists(folder + oldPhoto));
    ASSERT_TRUE(f.store->SAVERECIPE(false));
    EXPECT_FALSE(QFileInfo::exists(folder + oldPhoto));
    EXPECT_TRUE(QFileInfo::exists(folder + f.page->CURIMAGEFILENAME));
}

TEST(DropPhoto, AJpegThatCannotBeReadIsShownAsAnErrorAndChangesNothing)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start();
    f.FormActivate();
    const QString nameBefore = f.page->CURIMAGEFILENAME;
    const QImage before = f.page->photo();
    s.tmp.write("broken.jpg", QByteArray("\xFF\xD8\xFF\xE0 truncated", 15));
    s.desktop.pointer = f.page->Image1->mapToGlobal(QPoint(1, 1));

    ErrorBox box(s.dialogs);
    Drop(f.page->Image1, {s.tmp.file("broken.jpg")});
    ASSERT_EQ(s.dialogs.asked.size(), 1);
    EXPECT_EQ(s.dialogs.asked[0].messageKind, MessageKind::Error);
    EXPECT_EQ(f.page->CURIMAGEFILENAME, nameBefore);
    EXPECT_EQ(f.page->photo(), before);
    EXPECT_EQ(f.page->DATACHANGED, 0);
    EXPECT_TRUE(f.DROPUPFILENAME.isEmpty());

    // The program goes on: the next drop is handled as usual.
    Drop(f.page->Image1, {s.tmp.file("notes.txt")});
    EXPECT_EQ(s.dialogs.messageTexts().last(), QStringLiteral("開けるファイルは、キッチョラファイル(*.kch)です"));
}

TEST(Close, AsksOnceAboutChangesWhateverTheAnswer)
{
    for (const MessageResult answer : {MessageResult::No, MessageResult::Yes}) {
        Shell s;
        s.tmp.write("StartUp.ini", AcceptedIni);
        TFormMain &f = s.start();
        f.FormActivate();
        f.page->Edit1->setText(QStringLiteral("カレー"));
        s.dialogs.answerMessage(answer);
        EXPECT_TRUE(f.close());
        EXPECT_EQ(s.dialogs.messageTexts(), QStringList{SaveQuestion});
        EXPECT_FALSE(s.locked());
        EXPECT_EQ(s.iniLines().size(), 10);
        EXPECT_EQ(StoredTitle(s.tmp).isEmpty(), answer == MessageResult::No);
    }
}

TEST(Close, AFailedSaveKeepsTheWindowAndItsChanges)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start();
    f.FormActivate();
    f.page->Edit1->setText(QStringLiteral("カレー"));
    // No recipe folder can be made where DATA is a plain file.
    QDir(s.tmp.folders.DATA_FOLDER).removeRecursively();
    s.tmp.write("DATA", "not a folder");

    ErrorBox box(s.dialogs);
    s.dialogs.answerMessage(MessageResult::Yes);
    EXPECT_FALSE(f.close());
    ASSERT_EQ(s.dialogs.asked.size(), 2);
    EXPECT_EQ(s.dialogs.asked[1].messageKind, MessageKind::Error);
    EXPECT_TRUE(s.locked());
    EXPECT_EQ(f.page->DATACHANGED, 1);
    EXPECT_EQ(s.tmp.read("StartUp.ini"), AcceptedIni);

    // Once the folder is back, the same close goes through.
    QFile::remove(s.tmp.file("DATA"));
    QDir().mkpath(s.tmp.folders.DATA_FOLDER);
    s.dialogs.answerMessage(MessageResult::Yes);
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(s.locked());
    EXPECT_FALSE(StoredTitle(s.tmp).isEmpty());
}

TEST(Close, YesWithoutADishNameKeepsTheWindowAndItsChanges)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start();
    f.FormActivate();
    f.page->Edit1->setText(QStringLiteral("   "));
    f.page->Memo3->setPlainText(QStringLiteral("じゃがいも @120"));
    s.dialogs.answerMessage(MessageResult::Yes);
    EXPECT_FALSE(f.close());
    EXPECT_EQ(s.dialogs.messageTexts(), (QStringList{SaveQuestion, QStringLiteral("料理の名前を入力して下さい")}));
    EXPECT_TRUE(s.locked());
    EXPECT_EQ(f.page->Memo3->toPlainText(), QStringLiteral("じゃがいも @120"));
    EXPECT_EQ(f.page->DATACHANGED, 1);

    // Answering No the next time lets the window go.
    s.dialogs.answerMessage(MessageResult::No);
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(s.locked());
}

TEST(Activation, RebuildsTheIndexAndTheListFromTheFolders)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start();
    f.FormActivate();
    EXPECT_EQ(f.index->RECIPEMENU.COUNT, 0);
    EXPECT_EQ(f.Panel0->text(), QStringLiteral("レシピが見つかりません"));

    // A recipe folder put there by hand shows at the next activation.
    s.tmp.write("DATA/20260102030405/VeDividi.ini", "TITLE    = 手で置いたレシピ\r\n");
    f.FormActivate();
    EXPECT_EQ(f.index->RECIPEMENU.COUNT, 1);
    EXPECT_EQ(f.index->RECIPEMENU.NAME.value(0), QStringLiteral("手で置いたレシピ"));
    EXPECT_TRUE(QFileInfo(s.tmp.folders.INDEXFILENAME).isFile());
}

TEST(Commands, HelpButtonsOpenTheHelpBesideTheProgram)
{
    Shell s;
    s.tmp.write("help/index.html", "<html></html>");
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start();
    f.FormActivate();
    const TRect &button = f.tabs->SARCHBOX.BOX[4];
    f.tabs->Image5MouseUp(Qt::LeftButton, {button.LEFT + 2, button.TOP + 2});
    ASSERT_EQ(s.desktop.opened.size(), 1);
    EXPECT_EQ(s.desktop.opened[0].toLocalFile(), QFileInfo(s.tmp.file("help/index.html")).canonicalFilePath());
}

TEST(Activation, AnIndexThatCannotBeWrittenIsReportedOnceAndTheStartGoesOn)
{
    Shell s;
    TFormMain &f = s.start();
    // A folder where the index file belongs: it cannot be replaced.
    QDir().mkpath(s.tmp.folders.INDEXFILENAME);
    s.modal = {Press("Button1"), Press("Button2")};
    f.FormActivate();
    ASSERT_EQ(s.dialogs.asked.size(), 1);
    EXPECT_EQ(s.dialogs.asked[0].messageKind, MessageKind::Error);
    EXPECT_EQ(s.shown, QStringList({"TFormDlg", "TFormIcon"}));
    f.FormActivate();
    f.FormActivate();
    EXPECT_EQ(s.dialogs.asked.size(), 1);

    // Once it can be written again, a later failure is shown again.
    QDir(s.tmp.folders.INDEXFILENAME).removeRecursively();
    f.FormActivate();
    QDir().mkpath(s.tmp.folders.INDEXFILENAME);
    f.FormActivate();
    EXPECT_EQ(s.dialogs.asked.size(), 2);
}
