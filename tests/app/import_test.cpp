// The shell with the real store, archive and page: archives from the command
// line and from drops, photos dropped on the page, and closing with changes.
#include "shellfixture.h"

#include "app/application.h"
#include "app/fileintake.h"
#include "common/errors.h"
#include "common/picture.h"
#include "navigation/recipelist.h"
#include "navigation/tabbar.h"
#include "page/recipepage.h"
#include "store/backgroundrebuild.h"
#include "store/recipearchive.h"
#include "store/recipebackup.h"
#include "store/recipeindex.h"
#include "store/recipestore.h"
#include "webimport/localserver.h"

#include <QDirIterator>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <minizip/zip.h>
#include <zlib.h>

namespace {

// Written as StartUp.ini before most starts; its lines end in CR LF. The last Activation test
// writes none and meets TFormDlg and TFormIcon on activation.
const QByteArray AcceptedIni = "WIN_LEFT = 100\r\nWIN_TOP = 0\r\nWIN_WIDTH = 800\r\nWIN_HEIGHT = 1000\r\n"
                               "ICONDLGVISIBLE = 0\r\nAPPMODE = 1\r\n";
// The exact save-changes question. The "\n\r" order is part of the text compared.
const QString SaveQuestion = QStringLiteral("表示されているレシピは変更されています\n\r変更を保存しますか？");

// A ".kch" with one recipe, written by another installation of the program.
void MakeArchive(const QString &title, const QString &file)
{
    // A separate Shell with its own temporary folders stands for the other installation, so none
    // of its files reach the Shell under test.
    Shell maker;
    TFormMain &f = maker.start();
    f.recipePage()->dishNameEdit()->setText(title);
    f.recipePage()->methodMemo()->setLines({QStringLiteral("弱火で煮込む")});
    ASSERT_TRUE(f.recipeStore()->SAVERECIPE(false));
    // The save above is what gives CURRECIPEDIR a value. The archive is written from that recipe
    // folder.
    f.recipeArchive()->SAVERECIPEZIPFILE(f.recipePage()->held().CURRECIPEDIR, file);
    ASSERT_TRUE(QFileInfo(file).size() > 0);
}

// A ZIP archive with these entries, as any archiver makes it.
void WriteZip(const QString &file, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    // QFile::encodeName gives the local 8-bit file name that minizip's C API takes.
    // APPEND_STATUS_CREATE starts a new archive.
    zipFile zip = zipOpen64(QFile::encodeName(file).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto &[name, bytes] : entries) {
        // A zero-initialised zip_fileinfo: no date and no attributes are stored for the entry.
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                      Z_DEFAULT_COMPRESSION),
                  ZIP_OK);
        // An empty entry gets no write call and stays zero-length.
        if (!bytes.isEmpty()) {
            ASSERT_EQ(zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())), ZIP_OK);
        }
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// A ".kch" that holds a saved recipe's files at its top level, with no
// folder around them.
void MakeTopLevelArchive(const QString &title, const QString &file)
{
    Shell maker;
    TFormMain &f = maker.start();
    f.recipePage()->dishNameEdit()->setText(title);
    f.recipePage()->methodMemo()->setLines({QStringLiteral("弱火で煮込む")});
    ASSERT_TRUE(f.recipeStore()->SAVERECIPE(false));
    // The saved recipe's folder is DATA_FOLDER followed by CURRECIPEDIR.
    const QDir folder(maker.tmp.folders.DATA_FOLDER + f.recipePage()->held().CURRECIPEDIR);
    QList<QPair<QByteArray, QByteArray>> entries;
    for (const QString &name : folder.entryList(QDir::Files))
        entries.append({name.toUtf8(), maker.tmp.read("DATA/" + f.recipePage()->held().CURRECIPEDIR + "/" + name)});
    // The save must have written at least five files, so the archive carries a full recipe folder.
    ASSERT_GE(entries.size(), 5);
    WriteZip(file, entries);
}

// Every path below the folder, links not followed.
QStringList Below(const QString &folder)
{
    QStringList out;
    // Hidden entries are listed too. Without the FollowSymlinks flag the iterator does not descend
    // through links, so a link appears as one path.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    // Sorted, so two listings of the same tree compare equal whatever order the file system gives.
    out.sort();
    return out;
}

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
    // Returns the folder names under DATA joined by commas, or an empty string when there are
    // none. Callers use only its emptiness or its count after splitting.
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
    // start passes these as command-line arguments. With an archive among them, the window starts
    // on the page view even before activation.
    TFormMain &f = s.start({files.file("nikujaga.kch")});
    EXPECT_EQ(f.tabBar()->view(), View::Page);
    // The archive is read on this first activation, not at start.
    f.FormActivate();
    EXPECT_TRUE(s.dialogs.asked.isEmpty());
    EXPECT_EQ(f.recipePage()->dishNameEdit()->text(), QStringLiteral("肉じゃが"));
    EXPECT_EQ(f.recipePage()->methodMemo()->lines(), QStringList{QStringLiteral("弱火で煮込む")});
    // The imported recipe has no folder yet and counts as changed, so it exists only on the page
    // until it is saved.
    EXPECT_TRUE(f.recipePage()->held().CURRECIPEDIR.isEmpty());
    EXPECT_TRUE(f.recipePage()->isChanged());
    EXPECT_TRUE(f.pageArea()->isVisibleTo(f.clientArea()));
    EXPECT_FALSE(f.listArea()->isVisibleTo(f.clientArea()));
    // DROPUPFILENAME is empty once the import is done.
    EXPECT_TRUE(f.fileIntake()->DROPUPFILENAME.isEmpty());

    // Saving gives it a folder of its own under DATA.
    ASSERT_TRUE(f.recipeStore()->SAVERECIPE(false));
    EXPECT_FALSE(f.recipePage()->held().CURRECIPEDIR.isEmpty());
    // The save creates a folder for the recipe under DATA, holding VeDividi.ini.
    EXPECT_TRUE(QFileInfo(s.tmp.folders.DATA_FOLDER + f.recipePage()->held().CURRECIPEDIR + "/VeDividi.ini").isFile());

    // A later activation does not import again.
    f.FormActivate();
    // Had the archive been imported again, the page would again hold a changed, unsaved recipe.
    EXPECT_FALSE(f.recipePage()->isChanged());
}

// A file manager hands the name as it is on disk: capitals open as the
// lower-case name does, as kitchora-tool takes them, from the command line
// and from a drop.
TEST(CommandLineArchive, ACapitalExtensionOpensAsWell)
{
    TempFolder files;
    MakeArchive(QStringLiteral("肉じゃが"), files.file("NIKUJAGA.KCH"));
    // Each way in runs in a fresh Shell.
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "dropped" : "on the command line");
        Shell s;
        s.tmp.write("StartUp.ini", AcceptedIni);
        // For the drop the window starts without arguments, so it opens on the list. The archive
        // is dropped on the list after activation.
        TFormMain &f = s.start(dropped ? QStringList() : QStringList{files.file("NIKUJAGA.KCH")});
        EXPECT_EQ(f.tabBar()->view(), dropped ? View::List : View::Page);
        f.FormActivate();
        if (dropped)
            Drop(f.listArea(), {files.file("NIKUJAGA.KCH")});
        EXPECT_TRUE(s.dialogs.asked.isEmpty()) << s.dialogs.messageTexts().join('|').toStdString();
        EXPECT_EQ(f.recipePage()->dishNameEdit()->text(), QStringLiteral("肉じゃが"));
        EXPECT_TRUE(f.recipePage()->isChanged());
        EXPECT_TRUE(f.pageArea()->isVisibleTo(f.clientArea()));
        EXPECT_FALSE(f.listArea()->isVisibleTo(f.clientArea()));
    }
}

TEST(CommandLineArchive, AnUnreadableArchiveIsReportedOnce)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    // Any bytes that do not form a zip archive.
    s.tmp.write("broken.kch", "this is not a zip archive");
    TFormMain &f = s.start({s.tmp.file("broken.kch")});
    f.FormActivate();
    ASSERT_EQ(s.dialogs.asked.size(), 1);
    EXPECT_EQ(s.dialogs.asked[0].messageKind, MessageKind::Error);
    // A second activation neither retries the file nor shows the error again.
    f.FormActivate();
    EXPECT_EQ(s.dialogs.asked.size(), 1);
    EXPECT_TRUE(f.fileIntake()->DROPUPFILENAME.isEmpty());

    // A named file that is not there, or an archive without a single entry,
    // is an error too, not an empty recipe.
    const QString leftover = f.runStart().scratch.path() + QStringLiteral("/leftover/VeDividi.ini");
    QDir().mkpath(QFileInfo(leftover).absolutePath());
    QFile old(leftover);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("TITLE = 古い\r\n");
    old.close();
    // Called directly, importArchive reports failure by throwing ArchiveError rather than through
    // its return value.
    EXPECT_THROW(f.fileIntake()->importArchive(s.tmp.file("missing.kch"), false), ArchiveError);
    EXPECT_FALSE(QFileInfo::exists(leftover)) << "the scratch folder is emptied before each import";
    // The leftover VeDividi.ini must not have been read as a recipe.
    EXPECT_NE(f.recipePage()->dishNameEdit()->text(), QStringLiteral("古い"));
    // The end record alone: an archive with no entry, as archivers write it.
    s.tmp.write("empty.kch", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    EXPECT_THROW(f.fileIntake()->importArchive(s.tmp.file("empty.kch"), false), ArchiveError);
    // Neither failed import leaves the page changed.
    EXPECT_FALSE(f.recipePage()->isChanged());
}

// Whatever keeps the start argument from giving a recipe, the window goes
// on as a plain start: the list with the stored recipes, and the page tab
// draws a page.
TEST(CommandLineArchive, AnArgumentThatGivesNoRecipeLeavesTheList)
{
    // A local HTTP server. /article answers with a page that holds no recipe; /silent answers with
    // an empty body.
    LocalServer server;
    server.serve("/article", "<html><body><h1>Today</h1></body></html>");
    server.route("/silent", [] { return QByteArray(); });
    TempFolder files;
    files.write("broken.kch", "this is not a zip archive");

    struct Row {
        const char *why;
        QString argument;
        bool fails; // with an error box
        std::function<void(Shell &)> before;
    };
    // Each row names what keeps the argument from giving a recipe. fails says whether that ends in
    // an error box, and before prepares the scripted dialogs where needed.
    const Row rows[] = {
        {"a file that is not there", files.file("missing.kch"), true, nullptr},
        {"an archive that cannot be read", files.file("broken.kch"), true, nullptr},
        {"an address nobody answers", QStringLiteral("http://127.0.0.1:1/recipe"), true, nullptr},
        {"a download the user cancels", server.url("/silent").toString(), false,
         [](Shell &s) { s.dialogs.cancelProgressAt(0); }},
        {"a page without a recipe", server.url("/article").toString(), false, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        Shell s;
        s.tmp.write("StartUp.ini", AcceptedIni);
        s.tmp.write("DATA/202601019999/VeDividi.ini", "TITLE = 鯖の味噌煮\r\n");
        TFormMain &f = s.start({row.argument});
        ASSERT_EQ(f.tabBar()->view(), View::Page);
        // A 2-second timeout keeps the unanswered-address row short. The cancel row gets 60
        // seconds, so its download ends by the cancel and not by the timeout.
        f.fileIntake()->webImport.webLimits.timeout = std::chrono::milliseconds(row.before ? 60000 : 2000);
        if (row.before)
            row.before(s);
        f.FormActivate();
        // Counts only when the last dialog is an error message, so a final progress or information
        // dialog does not count as an error.
        const bool errorShown = !s.dialogs.asked.isEmpty() && s.dialogs.asked.last().messageKind == MessageKind::Error;
        EXPECT_EQ(errorShown, row.fails);
        // The list of the rebuild that the activation began.
        f.backgroundRebuild()->waitUntilDone();

        EXPECT_EQ(f.tabBar()->view(), View::List);
        EXPECT_TRUE(f.listArea()->isVisibleTo(f.clientArea()));
        EXPECT_FALSE(f.pageArea()->isVisibleTo(f.clientArea()));
        EXPECT_TRUE(f.searchEntry()->isVisibleTo(f.clientArea()));
        // The single recipe written under DATA before start is the one the list must show.
        ASSERT_EQ(f.recipeList()->RECIPEMENU.COUNT, 1);
        EXPECT_EQ(f.recipeList()->RECIPEMENU.NAME[0], QStringLiteral("鯖の味噌煮"));
        EXPECT_TRUE(f.recipeList()->listImage->isVisibleTo(f.clientArea()));
        EXPECT_FALSE(f.recipePage()->isChanged());

        // The page tab shows a page, a new recipe.
        const TRect tab = f.tabBar()->MYTAB[ItemIndex(View::Page)].BOX;
        // A click on the page tab after the failed start must still give a page with a new recipe.
        QTest::mouseClick(f.tabStripBox(), Qt::LeftButton, {}, QPoint(tab.LEFT + 10, tab.TOP + 10));
        EXPECT_EQ(f.tabBar()->view(), View::Page);
        EXPECT_TRUE(f.pageArea()->isVisibleTo(f.clientArea()));
        EXPECT_EQ(f.recipePage()->dishNameEdit()->text(), QStringLiteral("新しい料理"));
    }
}

TEST(ImportArchive, RecipeFilesAtTheTopLevelOpenFromEveryWayIn)
{
    TempFolder files;
    MakeTopLevelArchive(QStringLiteral("筑前煮"), files.file("chikuzenni.kch"));
    const QString archive = files.file("chikuzenni.kch");
    // Three ways in, each in a fresh Shell. All must end on the same unsaved page.
    for (const char *way : {"command line", "drop", "open command"}) {
        SCOPED_TRACE(way);
        Shell s;
        s.tmp.write("StartUp.ini", AcceptedIni);
        const QByteArray wayName(way);
        TFormMain &f = s.start(wayName == "command line" ? QStringList{archive} : QStringList{});
        f.FormActivate();
        if (wayName == "drop") {
            Drop(f.listArea(), {archive});
        } else if (wayName == "open command") {
            f.tabBar()->setView(View::Page);
            f.tabBar()->DESIGNTAB();
            f.tabBar()->DRAWTAB();
            // The file dialog answers with the archive and filter index 1, the 1-based position of
            // the chosen file type.
            s.dialogs.answerFile(FileChoice{archive, 1});
            f.tabBar()->tabStripMouseUp(Qt::LeftButton, {f.tabBar()->commandBox(PageCommand::OpenFile).LEFT + 2,
                                                         f.tabBar()->commandBox(PageCommand::OpenFile).TOP + 2});
        }
        // No message of any kind: the top-level layout is read without an error or a warning.
        for (const AskedDialog &a : s.dialogs.asked)
            EXPECT_NE(a.kind, QStringLiteral("message")) << a.text.toStdString();
        EXPECT_EQ(f.recipePage()->dishNameEdit()->text(), QStringLiteral("筑前煮"));
        EXPECT_EQ(f.recipePage()->methodMemo()->lines(), QStringList{QStringLiteral("弱火で煮込む")});
        EXPECT_TRUE(f.recipePage()->held().CURRECIPEDIR.isEmpty());
        EXPECT_TRUE(f.recipePage()->isChanged());
        EXPECT_TRUE(f.pageArea()->isVisibleTo(f.clientArea()));

        // Saved as a recipe of its own.
        ASSERT_TRUE(f.recipeStore()->SAVERECIPE(false));
        // Exactly one folder under DATA: the top-level files came in as one recipe, not one per
        // entry.
        EXPECT_EQ(StoredTitle(s.tmp).split(',').size(), 1);
    }
}

TEST(Temp, ALinkedTempIsNotEmptiedThroughAndArchivesUnpackElsewhere)
{
    TempFolder files;
    MakeArchive(QStringLiteral("肉じゃが"), files.file("nikujaga.kch"));
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    s.tmp.write("elsewhere/keep.txt", "k");
    s.tmp.write("elsewhere/1234/Memo1.txt", "m");
    // TEMP is replaced with a link to elsewhere, which holds files that must survive the whole
    // run.
    QDir(s.tmp.file("TEMP")).removeRecursively();
    ASSERT_TRUE(QFile::link(s.tmp.file("elsewhere"), s.tmp.file("TEMP")));
    // A snapshot of everything under elsewhere, compared after close to show nothing was added or
    // deleted through the link.
    const QStringList elsewhere = Below(s.tmp.file("elsewhere"));

    TFormMain &f = s.start({files.file("nikujaga.kch")});
    f.FormActivate();
    // Said once, in the user's words, and the archive still opens.
    ASSERT_EQ(s.dialogs.asked.size(), 1);
    EXPECT_EQ(s.dialogs.asked[0].messageKind, MessageKind::Warning);
    EXPECT_TRUE(s.dialogs.asked[0].text.contains(QStringLiteral("シンボリックリンク")));
    // The warning names the TEMP folder in native separators.
    EXPECT_TRUE(s.dialogs.asked[0].text.contains(QDir::toNativeSeparators(s.tmp.folders.TEMP_FOLDER)));
    EXPECT_EQ(f.recipePage()->dishNameEdit()->text(), QStringLiteral("肉じゃが"));
    const QString scratch = f.runStart().scratch.path();
    // The scratch folder is made under the system temporary folder instead of TEMP.
    EXPECT_TRUE(scratch.startsWith(QDir::tempPath() + QLatin1Char('/'))) << scratch.toStdString();
    f.FormActivate();
    EXPECT_EQ(s.dialogs.asked.size(), 1);

    // Every import goes there, never through the link.
    s.dialogs.answerMessage(MessageResult::No);
    f.FormDropFiles({files.file("nikujaga.kch")});
    EXPECT_EQ(f.recipePage()->dishNameEdit()->text(), QStringLiteral("肉じゃが"));
    s.dialogs.answerMessage(MessageResult::No);
    f.close();
    EXPECT_EQ(Below(s.tmp.file("elsewhere")), elsewhere);
    EXPECT_TRUE(QFileInfo(s.tmp.file("TEMP")).isSymLink());
    // Closing removes the scratch folder.
    EXPECT_FALSE(QFileInfo::exists(scratch)) << "the scratch folder goes with the run";
}

TEST(Temp, EachProcessUnpacksIntoAFolderOfItsOwn)
{
    TempFolder files;
    MakeArchive(QStringLiteral("肉じゃが"), files.file("nikujaga.kch"));
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    // kitchora-tool importing at the same time holds a scratch folder in TEMP;
    // a run that ended left another behind.
    ScratchFolder tool(s.tmp.folders.TEMP_FOLDER);
    const QString toolFile = tool.path() + QStringLiteral("/0/20260101000000/VeDividi.ini");
    QDir().mkpath(QFileInfo(toolFile).absolutePath());
    // Only creates the file; it stays empty.
    QFile(toolFile).open(QIODevice::WriteOnly);
    // A folder left by an ended run and a stray file; the start must remove both.
    s.tmp.write("TEMP/kitchora-ended/20260101000000/VeDividi.ini", "TITLE = 古い\r\n");
    s.tmp.write("TEMP/stray.txt", "x");

    TFormMain &f = s.start({files.file("nikujaga.kch")});
    // Checked right after start, before any activation. Start has cleared TEMP except for the
    // folder held by tool.
    EXPECT_TRUE(QFileInfo(toolFile).isFile()) << "the running tool's folder stays";
    EXPECT_FALSE(QFileInfo::exists(s.tmp.file("TEMP/kitchora-ended")));
    EXPECT_FALSE(QFileInfo::exists(s.tmp.file("TEMP/stray.txt")));

    f.FormActivate();
    EXPECT_EQ(f.recipePage()->dishNameEdit()->text(), QStringLiteral("肉じゃが"));
    const QString scratch = f.runStart().scratch.path();
    // This run's scratch folder is a direct child of TEMP, distinct from tool's.
    EXPECT_EQ(QFileInfo(scratch).absolutePath(), QFileInfo(s.tmp.folders.TEMP_FOLDER).absoluteFilePath());
    EXPECT_NE(scratch, tool.path());
    EXPECT_TRUE(QFileInfo(toolFile).isFile());

    s.dialogs.answerMessage(MessageResult::No);
    f.close();
    // Close removes this run's folder only; tool's file remains.
    EXPECT_FALSE(QFileInfo::exists(scratch));
    EXPECT_TRUE(QFileInfo(toolFile).isFile());
}

TEST(DropArchive, FromTheListSwitchesToThePage)
{
    TempFolder files;
    MakeArchive(QStringLiteral("親子丼"), files.file("oyakodon.kch"));
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start();
    f.FormActivate();
    ASSERT_EQ(f.tabBar()->view(), View::List);

    // The .txt file is never created. Dropped beside an archive, it is ignored without a message.
    Drop(f.listArea(), {files.file("oyakodon.kch"), s.tmp.file("ignored.txt")});
    EXPECT_TRUE(s.dialogs.asked.isEmpty());
    EXPECT_EQ(f.tabBar()->view(), View::Page);
    EXPECT_EQ(f.recipePage()->dishNameEdit()->text(), QStringLiteral("親子丼"));
    EXPECT_TRUE(f.recipePage()->isChanged());
    EXPECT_TRUE(f.pageArea()->isVisibleTo(f.clientArea()));
    EXPECT_GT(s.desktop.eventPasses, 0);
}

TEST(DropArchive, OnAChangedPageAsksFirst)
{
    TempFolder files;
    MakeArchive(QStringLiteral("親子丼"), files.file("oyakodon.kch"));
    // Each answer runs in a fresh Shell. No discards the edit. Yes first saves the edited recipe,
    // and then the archive replaces the page either way.
    for (const MessageResult answer : {MessageResult::No, MessageResult::Yes}) {
        Shell s;
        s.tmp.write("StartUp.ini", AcceptedIni);
        TFormMain &f = s.start({files.file("oyakodon.kch")});
        f.FormActivate();
        f.recipePage()->dishNameEdit()->setText(QStringLiteral("わたしの親子丼"));
        ASSERT_TRUE(f.recipePage()->isChanged());

        s.dialogs.answerMessage(answer);
        f.FormDropFiles({files.file("oyakodon.kch")});
        // One message and one only: the save question.
        EXPECT_EQ(s.dialogs.messageTexts(), QStringList{SaveQuestion});
        EXPECT_EQ(f.recipePage()->dishNameEdit()->text(), QStringLiteral("親子丼"));
        // The page now holds the archive's recipe as an unsaved, changed one.
        EXPECT_TRUE(f.recipePage()->isChanged());
        // Saved under its own name only when the user said so.
        EXPECT_EQ(StoredTitle(s.tmp).isEmpty(), answer == MessageResult::No);
    }
}

// Captions of the restore's stages, compared exactly against what the progress dialog showed.
const QString ReadingText = QStringLiteral("バックアップの目次を読んでいます...");
const QString UnpackingText = QStringLiteral("バックアップのファイルを展開しています...");
const QString AddingText = QStringLiteral("バックアップからレシピを追加しています...");
// The caption of the cleanup after a cancel; the comparison includes its [no cancel] suffix.
const QString RemovingText =
    QStringLiteral("中止しています。追加しなかったレシピの展開したファイルを削除しています... [no cancel]");

// A backup of three recipes made by another installation.
void MakeBackup(const QString &file)
{
    Shell maker;
    TFormMain &f = maker.start();
    for (const char *title : {"親子丼", "味噌汁", "肉じゃが"}) {
        f.recipeStore()->DEFAULTRECIPE();
        f.recipePage()->dishNameEdit()->setText(QString::fromUtf8(title));
        // Advancing the fake clock one second before each save keeps the three saves at distinct
        // times.
        maker.desktop.clock = maker.desktop.clock.addSecs(1);
        ASSERT_TRUE(f.recipeStore()->SAVERECIPE(false));
    }
    // Writes a backup of the maker's stored recipes to file, and isBackup must recognise the
    // result.
    RecipeBackup(maker.tmp.folders, maker.desktop).backup(file);
    ASSERT_TRUE(RecipeBackup::isBackup(file));
}

TEST(DropBackup, RestoresAfterOneQuestionAndTheListShowsTheRecipes)
{
    TempFolder files;
    MakeBackup(files.file("notebook.zip"));
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start();
    f.FormActivate();
    ASSERT_EQ(f.recipeIndex()->RECIPEMENU.COUNT, 0);

    // No: nothing happens.
    s.dialogs.answerMessage(MessageResult::No);
    Drop(f.listArea(), {files.file("notebook.zip")});
    ASSERT_EQ(s.dialogs.asked.size(), 1);
    EXPECT_EQ(s.dialogs.asked[0].messageKind, MessageKind::Confirmation);
    EXPECT_TRUE(s.dialogs.asked[0].text.contains(files.file("notebook.zip"))) << s.dialogs.asked[0].text.toStdString();
    EXPECT_EQ(StoredTitle(s.tmp), QString());

    s.dialogs.asked.clear();
    s.dialogs.answerMessage(MessageResult::Yes);
    Drop(f.listArea(), {files.file("notebook.zip")});
    // A Yes yields three dialogs: the confirmation, the progress and the closing report.
    ASSERT_EQ(s.dialogs.asked.size(), 3);
    EXPECT_EQ(s.dialogs.asked[1].kind, QStringLiteral("progress"));
    EXPECT_EQ(s.dialogs.asked[2].text,
              QStringLiteral("3 件のレシピを追加しました (新しい ID で追加 0 件、同じ内容のため省略 0 件)。"));
    // Each stage says what it does, and moves from its start: the table of
    // contents, the 21 files, the 3 recipes.
    const QStringList &shown = s.dialogs.progressShown;
    // The first stage begins with its caption, then counts from 0/21 through the 21 files of the
    // table of contents.
    EXPECT_EQ(shown.mid(0, 3), (QStringList{ReadingText, QStringLiteral("0/21"), QStringLiteral("1/21")}));
    // The stage before unpacking must reach its end, 21/21, just before the unpacking caption
    // appears.
    const qsizetype unpacking = shown.indexOf(UnpackingText);
    ASSERT_GT(unpacking, 0);
    EXPECT_EQ(shown.value(unpacking - 1), QStringLiteral("21/21"));
    // Adding is the last stage shown: its caption, then 0/3 up to 3/3 for the three recipes.
    EXPECT_EQ(shown.mid(shown.indexOf(AddingText)),
              (QStringList{AddingText, QStringLiteral("0/3"), QStringLiteral("1/3"), QStringLiteral("2/3"),
                           QStringLiteral("3/3")}));
    EXPECT_EQ(f.tabBar()->view(), View::List);
    EXPECT_EQ(f.recipeIndex()->RECIPEMENU.COUNT, 3);
    EXPECT_EQ(f.recipeIndex()->RECIPEMENU.NAME.size(), 3);

    // The open command takes the same way; the same recipes are skipped.
    s.dialogs.asked.clear();
    s.dialogs.answerMessage(MessageResult::Yes);
    // The same backup a second time: importArchive returns true, and the report counts all three
    // as skipped for identical content, none added under a new id.
    EXPECT_TRUE(f.fileIntake()->importArchive(files.file("notebook.zip"), false));
    EXPECT_EQ(s.dialogs.messageTexts().value(1),
              QStringLiteral("0 件のレシピを追加しました (新しい ID で追加 0 件、同じ内容のため省略 3 件)。"));
}

TEST(DropBackup, ACancelledRestoreKeepsWhatWasAddedAndSaysSo)
{
    TempFolder files;
    MakeBackup(files.file("notebook.zip"));
    // Each case gives the stage whose progress is cancelled, the step given to cancelProgressAt,
    // and how many recipes remain added.
    struct Case {
        const char *why;
        const QString &stage;
        qint64 at;
        qint64 added;
    } cases[] = {
        {"cancelled after the first recipe was added", AddingText, 1, 1},
        {"cancelled while unpacking", UnpackingText, 4, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        Shell s;
        s.tmp.write("StartUp.ini", AcceptedIni);
        TFormMain &f = s.start();
        f.FormActivate();

        s.dialogs.answerMessage(MessageResult::Yes);
        s.dialogs.cancelProgressAt(c.at, c.stage);
        f.FormDropFiles({files.file("notebook.zip")});
        EXPECT_EQ(s.dialogs.messageTexts().value(1),
                  QStringLiteral("中止しました。それまでに追加したレシピは残っています。\n"
                                 "%1 件のレシピを追加しました (新しい ID で追加 0 件、同じ内容のため省略 0 件)。")
                      .arg(c.added));
        // The unpacked recipes that were not added are removed a step each,
        // with nothing left to cancel.
        const QStringList &shown = s.dialogs.progressShown;
        const qsizetype removing = shown.indexOf(RemovingText);
        ASSERT_GT(removing, 0) << shown.join(u' ').toStdString();
        // The backup holds 3 recipes, and the ones not added are removed. Cancelled while
        // unpacking, 0 were added and the cleanup counts 0/3 to 3/3; after one was added, it
        // counts 0/2 to 2/2.
        const QString left = QString::number(3 - c.added);
        EXPECT_EQ(shown.value(removing + 1), QStringLiteral("0/") + left);
        EXPECT_EQ(shown.last(), left + QLatin1Char('/') + left);
        EXPECT_EQ(f.recipeIndex()->RECIPEMENU.COUNT, c.added);
        // DATA holds exactly the folders of the recipes that were added.
        EXPECT_EQ(QDir(s.tmp.folders.DATA_FOLDER).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), c.added);
    }
}

// The index cannot be written after the recipes came in (a folder stands
// where it goes): the window says so and goes on, and the recipes list once
// the index can be written again.
TEST(DropBackup, AnIndexThatCannotBeWrittenIsToldAndTheWindowGoesOn)
{
    TempFolder files;
    MakeBackup(files.file("notebook.zip"));
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start();
    f.FormActivate();
    // A folder at the index file's path makes every write of the index fail.
    ASSERT_TRUE(QDir().mkpath(s.tmp.folders.INDEXFILENAME));

    s.dialogs.answerMessage(MessageResult::Yes);
    Drop(f.listArea(), {files.file("notebook.zip")});
    const QList<AskedDialog> &asked = s.dialogs.asked;
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[2].messageKind, MessageKind::Warning);
    EXPECT_TRUE(asked[2].text.startsWith(
        QStringLiteral("3 件のレシピを追加しました (新しい ID で追加 0 件、同じ内容のため省略 0 件)。\n"
                       "一覧を作り直せませんでした。")))
        << asked[2].text.toStdString();
    EXPECT_TRUE(asked[2].text.contains(QStringLiteral("VeDividi.idx"))) << asked[2].text.toStdString();
    // Four folders under DATA: the three restored recipes, and the folder standing at
    // INDEXFILENAME, so the index path lies inside DATA.
    EXPECT_EQ(QDir(s.tmp.folders.DATA_FOLDER).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 4);

    ASSERT_TRUE(QDir().rmdir(s.tmp.folders.INDEXFILENAME));
    // With the folder gone, the index is reset and reopened, and OPENINDEX returns 3 for the
    // restored recipes.
    f.recipeIndex()->RESETINDEXFILE(s.tmp.folders.INDEXFILENAME);
    EXPECT_EQ(f.recipeIndex()->OPENINDEX(QString()), 3);
}

TEST(OpenBackup, FromThePageTheListShowsTheRecipesUnlessThePageHasChanges)
{
    TempFolder files;
    MakeBackup(files.file("notebook.zip"));
    const QString added =
        QStringLiteral("3 件のレシピを追加しました (新しい ID で追加 0 件、同じ内容のため省略 0 件)。");
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "dropped on a page with changes" : "opened from the page's strip");
        Shell s;
        s.tmp.write("StartUp.ini", AcceptedIni);
        TFormMain &f = s.start();
        f.FormActivate();
        const TRect pageTab = f.tabBar()->MYTAB[ItemIndex(View::Page)].BOX;
        // A click inside the page tab's box switches to the page view.
        f.tabBar()->tabStripMouseUp(Qt::LeftButton, {pageTab.LEFT + 2, pageTab.TOP + 2});
        ASSERT_EQ(f.tabBar()->view(), View::Page);

        // Two answers are queued: Yes for the restore question and Ok for the report. allAnswered
        // then proves both were asked.
        s.dialogs.answerMessage(MessageResult::Yes);
        s.dialogs.answerMessage(MessageResult::Ok);
        if (changed) {
            f.recipePage()->dishNameEdit()->setText(QStringLiteral("書きかけ"));
            Drop(f.pageArea(), {files.file("notebook.zip")});
        } else {
            // Filter index 2 chooses the backup's file type in the open dialog.
            s.dialogs.answerFile(FileChoice{files.file("notebook.zip"), 2});
            const TRect open = f.tabBar()->commandBox(PageCommand::OpenFile);
            f.tabBar()->tabStripMouseUp(Qt::LeftButton, {open.LEFT + 2, open.TOP + 2});
        }
        EXPECT_EQ(s.dialogs.messageTexts().value(1), added);
        EXPECT_TRUE(s.dialogs.allAnswered());
        // A changed page stays in view with its edit, while an unchanged page gives way to the
        // list with the new recipes.
        if (changed) {
            EXPECT_EQ(f.tabBar()->view(), View::Page);
            EXPECT_EQ(f.recipePage()->dishNameEdit()->text(), QStringLiteral("書きかけ"));
            EXPECT_TRUE(f.recipePage()->isChanged());
        } else {
            EXPECT_EQ(f.tabBar()->view(), View::List);
            EXPECT_TRUE(f.listArea()->isVisibleTo(f.clientArea()));
            EXPECT_EQ(f.recipeIndex()->RECIPEMENU.COUNT, 3);
        }
    }
}

TEST(DropPhoto, OverThePhotoReplacesItAndTheOldFileGoesWithTheNextSave)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start();
    // Two JPEGs of different sizes and colours. The second is saved with a capital extension.
    QImage red = NewPicture(64, 48);
    red.fill(Qt::red);
    SaveJpeg(red, s.tmp.file("red.jpg"));
    QImage blue = NewPicture(40, 60);
    blue.fill(Qt::blue);
    SaveJpeg(blue, s.tmp.file("BLUE.JPG"));

    // A stored recipe with a photo.
    f.recipePage()->dishNameEdit()->setText(QStringLiteral("トマト煮"));
    // OPENIMAGEJPG puts a photo on the page before the first save, so the stored recipe has a
    // photo file.
    f.recipeStore()->OPENIMAGEJPG(s.tmp.file("red.jpg"));
    ASSERT_TRUE(f.recipeStore()->SAVERECIPE(false));
    const QString folder = s.tmp.folders.DATA_FOLDER + f.recipePage()->held().CURRECIPEDIR + QLatin1Char('/');
    const QString oldPhoto = f.recipePage()->held().CURIMAGEFILENAME;
    ASSERT_TRUE(QFileInfo::exists(folder + oldPhoto));

    // Away from the photo: nothing.
    s.desktop.pointer = f.recipePage()->photoImage()->mapToGlobal(QPoint(f.recipePage()->photoImage()->width(), 0));
    f.FormDropFiles({s.tmp.file("BLUE.JPG")});
    EXPECT_EQ(f.recipePage()->held().CURIMAGEFILENAME, oldPhoto);
    EXPECT_TRUE(s.dialogs.asked.isEmpty());

    // Over it (capital extension): the photo changes, the old file stays until the save.
    s.desktop.pointer = f.recipePage()->photoImage()->mapToGlobal(QPoint(f.recipePage()->photoImage()->width() - 1, 0));
    f.FormDropFiles({s.tmp.file("BLUE.JPG")});
    EXPECT_TRUE(s.dialogs.asked.isEmpty());
    // Blue above 200 and red below 60 leave room for JPEG loss while still telling blue from red.
    EXPECT_GT(f.recipePage()->photo().pixelColor(5, 5).blue(), 200);
    EXPECT_LT(f.recipePage()->photo().pixelColor(5, 5).red(), 60);
    EXPECT_TRUE(f.recipePage()->isChanged());
    // The replaced file stays on disk until the save, which removes it and writes the new one.
    EXPECT_TRUE(QFileInfo::exists(folder + oldPhoto));
    ASSERT_TRUE(f.recipeStore()->SAVERECIPE(false));
    EXPECT_FALSE(QFileInfo::exists(folder + oldPhoto));
    EXPECT_TRUE(QFileInfo::exists(folder + f.recipePage()->held().CURIMAGEFILENAME));
}

TEST(DropPhoto, AJpegThatCannotBeReadIsShownAsAnErrorAndChangesNothing)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start();
    f.FormActivate();
    const QString nameBefore = f.recipePage()->held().CURIMAGEFILENAME;
    const QImage before = f.recipePage()->photo();
    // Bytes that the photo loader cannot decode into a picture.
    s.tmp.write("broken.jpg", QByteArray("\xFF\xD8\xFF\xE0 truncated", 15));
    s.desktop.pointer = f.recipePage()->photoImage()->mapToGlobal(QPoint(1, 1));

    // Dropped on the photo widget itself, with the pointer set over it.
    Drop(f.recipePage()->photoImage(), {s.tmp.file("broken.jpg")});
    ASSERT_EQ(s.dialogs.asked.size(), 1);
    EXPECT_EQ(s.dialogs.asked[0].messageKind, MessageKind::Error);
    EXPECT_EQ(f.recipePage()->held().CURIMAGEFILENAME, nameBefore);
    EXPECT_EQ(f.recipePage()->photo(), before);
    EXPECT_FALSE(f.recipePage()->isChanged());
    // DROPUPFILENAME is empty again after the failure.
    EXPECT_TRUE(f.fileIntake()->DROPUPFILENAME.isEmpty());

    // The program goes on: the next drop is handled as usual.
    Drop(f.recipePage()->photoImage(), {s.tmp.file("notes.txt")});
    EXPECT_TRUE(s.dialogs.messageTexts().last().startsWith(QStringLiteral("開けるファイルは、")));
}

TEST(Close, AsksOnceAboutChangesWhateverTheAnswer)
{
    // For both answers the same holds: one question, the lock released, StartUp.ini rewritten, and
    // a recipe stored only on Yes.
    for (const MessageResult answer : {MessageResult::No, MessageResult::Yes}) {
        Shell s;
        s.tmp.write("StartUp.ini", AcceptedIni);
        TFormMain &f = s.start();
        f.FormActivate();
        f.recipePage()->dishNameEdit()->setText(QStringLiteral("カレー"));
        s.dialogs.answerMessage(answer);
        EXPECT_TRUE(f.close());
        EXPECT_EQ(s.dialogs.messageTexts(), QStringList{SaveQuestion});
        EXPECT_FALSE(s.locked());
        // After close StartUp.ini holds 10 lines, against the 6 lines of AcceptedIni.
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
    f.recipePage()->dishNameEdit()->setText(QStringLiteral("カレー"));
    // No recipe folder can be made where DATA is a plain file.
    QDir(s.tmp.folders.DATA_FOLDER).removeRecursively();
    s.tmp.write("DATA", "not a folder");

    s.dialogs.answerMessage(MessageResult::Yes);
    EXPECT_FALSE(f.close());
    ASSERT_EQ(s.dialogs.asked.size(), 2);
    EXPECT_EQ(s.dialogs.asked[1].messageKind, MessageKind::Error);
    // The lock stays held, and StartUp.ini is left byte for byte as written, so a refused close
    // writes nothing.
    EXPECT_TRUE(s.locked());
    EXPECT_TRUE(f.recipePage()->isChanged());
    EXPECT_EQ(s.tmp.read("StartUp.ini"), AcceptedIni);

    // Once the folder is back, the same close goes through.
    QFile::remove(s.tmp.file("DATA"));
    QDir().mkpath(s.tmp.folders.DATA_FOLDER);
    // Each close asks again, so a fresh Yes is queued.
    s.dialogs.answerMessage(MessageResult::Yes);
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(s.locked());
    EXPECT_FALSE(StoredTitle(s.tmp).isEmpty());
}

// Where a user's action starts, an error that ends it is shown in the
// window's error box, and the window goes on: the next click is handled as
// ever.
TEST(ActionErrors, AFailedActionIsShownAndTheNextClickWorks)
{
    TempFolder files;
    MakeArchive(QStringLiteral("肉じゃが"), files.file("nikujaga.kch"));
    files.write("broken.kch", "this is not a zip archive");
    struct Row {
        const char *why;
        bool failedSave; // a changed page whose save fails: DATA is a plain file
        std::function<void(Shell &, TFormMain &)> act;
    };
    // Three rows meet a failed save: from a drop on the page, from a close and from the save
    // button. The fourth opens an archive that cannot be read.
    const Row rows[] =
        {
            {"a dropped archive over a page whose save fails", true,
             [&](Shell &s, TFormMain &f) {
        s.dialogs.answerMessage(MessageResult::Yes);
        Drop(f.pageArea(), {files.file("nikujaga.kch")});
             }},
            {"a close whose save fails", true,
             [](Shell &s, TFormMain &f) {
        s.dialogs.answerMessage(MessageResult::Yes);
        EXPECT_FALSE(f.close());
             }},
              {"the save button whose save fails", true,
               [](Shell &, TFormMain &f) {
        const TRect save = f.tabBar()->commandBox(PageCommand::Save);
        QTest::mouseClick(f.tabStripBox(), Qt::LeftButton, {}, QPoint(save.LEFT + 2, save.TOP + 2));
               }},
        {"the open command with an archive that cannot be read", false,
         [&](Shell &s, TFormMain &f) {
        s.dialogs.answerFile(FileChoice{files.file("broken.kch"), 1});
        const TRect open = f.tabBar()->commandBox(PageCommand::OpenFile);
        QTest::mouseClick(f.tabStripBox(), Qt::LeftButton, {}, QPoint(open.LEFT + 2, open.TOP + 2));
         }},
        };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        Shell s;
        s.tmp.write("StartUp.ini", AcceptedIni);
        TFormMain &f = s.start();
        f.FormActivate();
        // The window is shown and events processed, so the simulated mouse clicks on the tab strip
        // reach it.
        f.show();
        QCoreApplication::processEvents();
        const TRect pageTab = f.tabBar()->MYTAB[ItemIndex(View::Page)].BOX;
        QTest::mouseClick(f.tabStripBox(), Qt::LeftButton, {}, QPoint(pageTab.LEFT + 10, pageTab.TOP + 10));
        ASSERT_EQ(f.tabBar()->view(), View::Page);
        if (row.failedSave) {
            f.recipePage()->dishNameEdit()->setText(QStringLiteral("カレー"));
            QDir(s.tmp.folders.DATA_FOLDER).removeRecursively();
            s.tmp.write("DATA", "not a folder");
        }

        row.act(s, f);
        ASSERT_FALSE(s.dialogs.asked.isEmpty());
        EXPECT_EQ(s.dialogs.asked.last().kind, QStringLiteral("message"));
        EXPECT_EQ(s.dialogs.asked.last().messageKind, MessageKind::Error);
        EXPECT_FALSE(s.dialogs.asked.last().text.isEmpty());
        EXPECT_TRUE(f.isVisible());
        // After a failed save the edit is kept; after the failed open the page was never changed.
        EXPECT_EQ(f.recipePage()->isChanged(), row.failedSave);
        if (row.failedSave) {
            EXPECT_EQ(f.recipePage()->dishNameEdit()->text(), QStringLiteral("カレー"));
            // DATA is restored and No is queued. The click on the list tab below then asks about
            // the changes once more and discards them.
            QFile::remove(s.tmp.file("DATA"));
            QDir().mkpath(s.tmp.folders.DATA_FOLDER);
            s.dialogs.answerMessage(MessageResult::No);
        }

        // The list's tab shows the list.
        const TRect listTab = f.tabBar()->MYTAB[ItemIndex(View::List)].BOX;
        QTest::mouseClick(f.tabStripBox(), Qt::LeftButton, {}, QPoint(listTab.LEFT + 10, listTab.TOP + 10));
        EXPECT_EQ(f.tabBar()->view(), View::List);
        EXPECT_TRUE(f.listArea()->isVisibleTo(f.clientArea()));
        EXPECT_FALSE(f.recipePage()->isChanged());
        EXPECT_TRUE(f.close());
    }
}

TEST(Close, YesWithoutADishNameKeepsTheWindowAndItsChanges)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start();
    f.FormActivate();
    // A name made only of blanks counts as no name at all.
    f.recipePage()->dishNameEdit()->setText(QStringLiteral("   "));
    f.recipePage()->ingredientsMemo()->setPlainText(QStringLiteral("じゃがいも @120"));
    s.dialogs.answerMessage(MessageResult::Yes);
    EXPECT_FALSE(f.close());
    // Yes is followed by a second message, and the close is refused with the page and its changes
    // kept.
    EXPECT_EQ(s.dialogs.messageTexts(), (QStringList{SaveQuestion, QStringLiteral("料理の名前を入力して下さい")}));
    EXPECT_TRUE(s.locked());
    EXPECT_EQ(f.recipePage()->ingredientsMemo()->toPlainText(), QStringLiteral("じゃがいも @120"));
    EXPECT_TRUE(f.recipePage()->isChanged());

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
    EXPECT_EQ(f.recipeIndex()->RECIPEMENU.COUNT, 0);
    // With no recipes, the list area shows a text instead of a list.
    EXPECT_EQ(f.listArea()->text(), QStringLiteral("レシピが見つかりません"));

    // A recipe folder put there by hand shows at the next activation.
    s.tmp.write("DATA/20260102030405/VeDividi.ini", "TITLE    = 手で置いたレシピ\r\n");
    f.FormActivate();
    // The rebuild runs in the background, so the index can be read only after waitUntilDone.
    f.backgroundRebuild()->waitUntilDone();
    EXPECT_EQ(f.recipeIndex()->RECIPEMENU.COUNT, 1);
    EXPECT_EQ(f.recipeIndex()->RECIPEMENU.NAME.value(0), QStringLiteral("手で置いたレシピ"));
    // The rebuild also writes the index file.
    EXPECT_TRUE(QFileInfo(s.tmp.folders.INDEXFILENAME).isFile());
}

TEST(Commands, HelpButtonsOpenTheHelpBesideTheProgram)
{
    Shell s;
    // The help page is written beside the program, in the Shell's folder.
    s.tmp.write("help/index.html", "<html></html>");
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start();
    f.FormActivate();
    // The Help item of the search box opens the same page as the help command.
    const TRect &button = f.tabBar()->searchBoxItem(SearchBoxItem::Help);
    f.tabBar()->tabStripMouseUp(Qt::LeftButton, {button.LEFT + 2, button.TOP + 2});
    ASSERT_EQ(s.desktop.opened.size(), 1);
    EXPECT_EQ(s.desktop.opened[0].toLocalFile(), QFileInfo(s.tmp.file("help/index.html")).canonicalFilePath());
}

TEST(Activation, AnIndexThatCannotBeWrittenIsReportedOnceAndTheStartGoesOn)
{
    Shell s;
    TFormMain &f = s.start();
    // A folder where the index file belongs: it cannot be replaced.
    QDir().mkpath(s.tmp.folders.INDEXFILENAME);
    // No StartUp.ini is written here, so the first activation shows two modal dialogs: agree in
    // TFormDlg, then No in TFormIcon.
    s.modal = {Press("agreeButton"), Press("noButton")};
    f.FormActivate();
    ASSERT_EQ(s.dialogs.asked.size(), 1);
    // A warning: the recipes are read all the same.
    EXPECT_EQ(s.dialogs.asked[0].messageKind, MessageKind::Warning);
    // The agreement is shown first, then the shortcut offer.
    EXPECT_EQ(s.shown, QStringList({"TFormDlg", "TFormIcon"}));
    // Two more activations, with the index still blocked, add no dialog.
    for (int i = 0; i < 2; ++i) {
        f.FormActivate();
        f.backgroundRebuild()->waitUntilDone();
    }
    EXPECT_EQ(s.dialogs.asked.size(), 1);

    // Once it can be written again, a later failure is shown again.
    QDir(s.tmp.folders.INDEXFILENAME).removeRecursively();
    f.FormActivate();
    f.backgroundRebuild()->waitUntilDone();
    QDir().mkpath(s.tmp.folders.INDEXFILENAME);
    f.FormActivate();
    f.backgroundRebuild()->waitUntilDone();
    EXPECT_EQ(s.dialogs.asked.size(), 2);
}

// ------------------------------------------------ other recipe programs

namespace {

// The progress caption of an import from another recipe program.
const QString OtherImportText = QStringLiteral("他のレシピソフトのレシピを取り込んでいます...");

// Three MealMaster recipes, the second without a title.
const QByteArray ThreeMealMaster = "MMMMM----- Recipe via Meal-Master (tm) v8.05\n"
                                   "      Title: Miso Soup\n Categories: Soups\n\n"
                                   "      1 tb miso\n\n  Dissolve the miso.\nMMMMM\n"
                                   "MMMMM----- Recipe via Meal-Master (tm) v8.05\n\n      1    egg\nMMMMM\n"
                                   "MMMMM----- Recipe via Meal-Master (tm) v8.05\n"
                                   "      Title: Boiled Egg\n\n      1    egg\n\n  Boil.\nMMMMM\n";

// The folder names under DATA, one per stored recipe.
QStringList StoredIds(const TempFolder &tmp)
{
    return QDir(tmp.folders.DATA_FOLDER).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

TEST(DropOtherProgram, EveryRecipeComesInAsOneBatchAndTheUnreadableOneIsNamed)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    s.tmp.write("box.mmf", ThreeMealMaster);
    TFormMain &f = s.start();
    f.FormActivate();
    ASSERT_EQ(f.tabBar()->view(), View::List);

    // Ok answers the closing report.
    s.dialogs.answerMessage(MessageResult::Ok);
    Drop(f.listArea(), {s.tmp.file("box.mmf")});
    ASSERT_EQ(s.dialogs.asked.size(), 2);
    EXPECT_EQ(s.dialogs.asked[0].kind, QStringLiteral("progress"));
    EXPECT_EQ(s.dialogs.asked[0].text, OtherImportText);
    // Progress counts over the 2 recipes that can be read, not over all 3 in the file.
    EXPECT_EQ(s.dialogs.progressShown,
              (QStringList{QStringLiteral("0/2"), QStringLiteral("1/2"), QStringLiteral("2/2")}));
    EXPECT_EQ(s.dialogs.asked[1].messageKind, MessageKind::Warning);
    const QString report = s.dialogs.asked[1].text;
    EXPECT_TRUE(report.startsWith(QStringLiteral("2 件のレシピを取り込みました。"))) << report.toStdString();
    // The report names box.mmf and the place of the recipe without a title.
    EXPECT_TRUE(report.contains(QStringLiteral("box.mmf: 2番目のレシピ"))) << report.toStdString();

    // The list shows them at once, read from the index the batch wrote.
    EXPECT_EQ(f.tabBar()->view(), View::List);
    ASSERT_EQ(f.recipeIndex()->RECIPEMENU.COUNT, 2);
    // The list order is not fixed, so the two names are sorted before comparing.
    QStringList names = f.recipeIndex()->RECIPEMENU.NAME.mid(0, 2);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Boiled Egg"), QStringLiteral("Miso Soup")}));
    EXPECT_EQ(StoredIds(s.tmp).size(), 2);
    EXPECT_FALSE(f.recipePage()->isChanged());
}

TEST(DropOtherProgram, ACancelKeepsWhatCameInAndAFileWithoutRecipesSavesNothing)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    s.tmp.write("box.mmf", ThreeMealMaster);
    // Valid JSON whose @type is Person, so it holds no recipe.
    s.tmp.write("person.json", R"({"@type": "Person", "name": "Taro"})");
    TFormMain &f = s.start();
    f.FormActivate();

    s.dialogs.answerMessage(MessageResult::Ok);
    // With the cancel at step 1, one recipe is stored and indexed before the import stops.
    s.dialogs.cancelProgressAt(1);
    f.FormDropFiles({s.tmp.file("box.mmf")});
    EXPECT_TRUE(s.dialogs.messageTexts().value(0).startsWith(
        QStringLiteral("中止しました。それまでに取り込んだレシピは残っています。\n1 件のレシピを取り込みました。")))
        << s.dialogs.messageTexts().value(0).toStdString();
    EXPECT_EQ(StoredIds(s.tmp).size(), 1);
    EXPECT_EQ(f.recipeIndex()->RECIPEMENU.COUNT, 1);

    // A JSON file that holds no recipe: the error is shown, nothing saved.
    s.dialogs.asked.clear();
    s.dialogs.answerMessage(MessageResult::Ok);
    f.FormDropFiles({s.tmp.file("person.json")});
    // The JSON error is the only message, and the stored count stays at 1.
    ASSERT_EQ(s.dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(s.dialogs.messageTexts().first().contains(QStringLiteral("レシピが見つかりません")))
        << s.dialogs.messageTexts().first().toStdString();
    EXPECT_EQ(StoredIds(s.tmp).size(), 1);
}

TEST(OpenOtherProgram, ARecipeFolderChosenFromThePageListsItsRecipeWithItsPhoto)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    // A folder holding recipe.json with full.jpg beside it. The photo must end up as the new
    // recipe's image.jpg, byte for byte.
    s.tmp.write("cookbook/buri/recipe.json",
                R"({"@type": "Recipe", "name": "ぶり大根", "recipeCategory": "和食",
                    "recipeIngredient": ["ぶり 2切れ", "大根 1/2本"], "recipeInstructions": ["煮る。"]})");
    const QByteArray photo = EncodeJpeg(NewPicture(40, 30));
    s.tmp.write("cookbook/buri/full.jpg", photo);
    TFormMain &f = s.start();
    f.FormActivate();
    const TRect pageTab = f.tabBar()->MYTAB[ItemIndex(View::Page)].BOX;
    f.tabBar()->tabStripMouseUp(Qt::LeftButton, {pageTab.LEFT + 2, pageTab.TOP + 2});
    ASSERT_EQ(f.tabBar()->view(), View::Page);

    // The page's open command imports the JSON file, and the view then changes to the list.
    s.dialogs.answerFile(FileChoice{s.tmp.file("cookbook/buri/recipe.json"), 1});
    s.dialogs.answerMessage(MessageResult::Ok);
    const TRect open = f.tabBar()->commandBox(PageCommand::OpenFile);
    f.tabBar()->tabStripMouseUp(Qt::LeftButton, {open.LEFT + 2, open.TOP + 2});
    EXPECT_EQ(s.dialogs.messageTexts(), QStringList{QStringLiteral("1 件のレシピを取り込みました。")});
    EXPECT_EQ(f.tabBar()->view(), View::List);
    ASSERT_EQ(f.recipeIndex()->RECIPEMENU.COUNT, 1);
    EXPECT_EQ(f.recipeIndex()->RECIPEMENU.NAME.value(0), QStringLiteral("ぶり大根"));
    // recipeCategory becomes the list's KEYWORD.
    EXPECT_EQ(f.recipeIndex()->RECIPEMENU.KEYWORD.value(0), QStringLiteral("和食"));
    EXPECT_EQ(s.tmp.read("DATA/" + f.recipeIndex()->RECIPEMENU.RECIPEDIR.value(0) + "/image.jpg"), photo);
}

TEST(ExportNotebook, EveryRecipeGoesOutWithProgressToEitherFormat)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    s.tmp.write("box.mmf", ThreeMealMaster);
    TFormMain &f = s.start();
    f.FormActivate();
    // Two of the three recipes come in; the one without a title is left out, as in the drop test.
    s.dialogs.answerMessage(MessageResult::Ok);
    f.FormDropFiles({s.tmp.file("box.mmf")});
    ASSERT_EQ(StoredIds(s.tmp).size(), 2);

    for (const bool mealMaster : {false, true}) {
        SCOPED_TRACE(mealMaster ? "one MealMaster file" : "a folder of schema.org recipes");
        s.dialogs.asked.clear();
        s.dialogs.progressShown.clear();
        const QString dest = s.tmp.file(mealMaster ? "out/all" : "out/cookbook");
        // The destination has no extension. Index 1 writes the folder out/cookbook with a
        // subfolder per recipe title; index 2 writes the single file out/all.mmf.
        s.dialogs.answerFile(FileChoice{dest, mealMaster ? 2 : 1});
        s.dialogs.answerMessage(MessageResult::Ok);
        // The export runs through its action, with no click on the tab strip.
        f.tabBar()->commands().action(Command::ExportNotebook)->trigger();
        ASSERT_EQ(s.dialogs.asked.size(), 3);
        EXPECT_EQ(s.dialogs.asked[0].kind, QStringLiteral("save"));
        EXPECT_EQ(s.dialogs.asked[1].kind, QStringLiteral("progress"));
        EXPECT_EQ(s.dialogs.progressShown,
                  (QStringList{QStringLiteral("0/2"), QStringLiteral("1/2"), QStringLiteral("2/2")}));
        EXPECT_TRUE(s.dialogs.asked[2].text.startsWith(QStringLiteral("2 件のレシピを書き出しました。")))
            << s.dialogs.asked[2].text.toStdString();
        if (mealMaster) {
            const QByteArray text = s.tmp.read("out/all.mmf");
            EXPECT_EQ(text.count("MMMMM----- Recipe via Meal-Master"), 2) << text.toStdString();
        } else {
            EXPECT_EQ(s.tmp.read("out/cookbook/Miso Soup/recipe.json").contains("\"Miso Soup\""), true);
            // full.jpg is written, non-empty, even for a recipe that came in from the text file
            // without a photo.
            EXPECT_FALSE(s.tmp.read("out/cookbook/Boiled Egg/full.jpg").isEmpty());
        }
    }
}
