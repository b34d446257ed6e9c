/*
 * Tests the main window end to end through a Shell fixture that runs it on a temporary portable
 * folder, a fake desktop and scripted dialogs. Each test writes StartUp.ini, recipe folders or an
 * index into that folder, then starts a window with start(), or with make() followed by
 * startWindow(). It then drives FormActivate, close, drops, clicks, timers or resizes and checks
 * the window state, the dialogs recorded in s.dialogs and the files left behind. Tests that
 * involve the background index rebuild call waitUntilDone() before checking, so that they see a
 * finished rebuild rather than a race. Several tests start a second window on the same Shell to
 * check what the next run reads back.
 */
#include "shellfixture.h"

#include "app/application.h"
#include "app/fileintake.h"
#include "common/errors.h"
#include "common/picture.h"
#include "common/textfile.h"
#include "navigation/recipelist.h"
#include "navigation/tabbar.h"
#include "page/recipepage.h"
#include "store/backgroundrebuild.h"
#include "store/recipeindex.h"
#include "widgets/picturebox.h"

#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <functional>

namespace {

// Names every kind of file that opens.
const QString UnsupportedDrop = QStringLiteral(
    "開けるファイルは、キッチョラファイル(*.kch)、Webページ(*.html, *.htm)、キッチョラのバックアップ(*.zip)、"
    "他のレシピソフトのファイル(*.mmf, *.mm, *.txt, *.paprikarecipes, *.paprikarecipe, *.json, *.zip)です\n"
    "写真(*.jpg)は、レシピの写真の上に落として下さい");

// Stored bounds of 100,10 with a size of 800 x 900. APPMODE = 1 marks the agreement as accepted
// and ICONDLGVISIBLE = 0 turns the shortcut offer off. The lines end in CRLF, as close writes
// them, and list the same ten keys in the same order.
const QByteArray AcceptedIni = "WIN_LEFT = 100\r\nWIN_TOP = 10\r\nWIN_WIDTH = 800\r\nWIN_HEIGHT = 900\r\n"
                               "ICONDLGVISIBLE = 0\r\nAPPMODE = 1\r\nBACKCOLOR = clWindow\r\n"
                               "MENUCOLOR = clWindow\r\nSELECTCOLOR = clMoneyGreen\r\n"
                               "MOVECOLOR = clInactiveCaption\r\n";

} // namespace

// A first start on a folder that does not exist yet creates DATA, TEMP and the lock file. It
// writes no StartUp.ini until close. startupSettings already reports Accepted while runStart still
// asks for the agreement, so the dialog follows STARTUPDLG and not APPMODE.
TEST(FormCreate, FirstStartMakesTheFoldersAndTheLock)
{
    TempFolder base;
    Shell s(base.file("portable"));
    TFormMain &f = s.start();
    EXPECT_TRUE(QFileInfo(base.file("portable/DATA")).isDir());
    EXPECT_TRUE(QFileInfo(base.file("portable/TEMP")).isDir());
    EXPECT_EQ(base.read("portable/Kitchora.run"), QByteArray("Kitchora\r\n"));
    EXPECT_FALSE(QFileInfo::exists(base.file("portable/StartUp.ini")));
    // Folder paths end in a slash, so file names are appended directly.
    EXPECT_EQ(f.appFolders().DATA_FOLDER, base.file("portable/DATA/"));
    EXPECT_EQ(f.appFolders().INDEXFILENAME, base.file("portable/DATA/VeDividi.idx"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("キッチョラ Ver1.0.2.1"));
    EXPECT_TRUE(f.runStart().STARTUPDLG);
    EXPECT_EQ(f.startupSettings().APPMODE, AppMode::Accepted);
    EXPECT_EQ(f.tabBar()->view(), View::List);
    EXPECT_EQ(f.scrollArea()->verticalScrollBar()->singleStep(), 20);
    EXPECT_FALSE(f.savedNoticeLabel()->isVisibleTo(&f));
    EXPECT_FALSE(f.noticeHider()->isActive());
    // The photo-box re-enabler starts running at start-up, while the saved-notice hider stays
    // stopped until a notice is shown.
    EXPECT_TRUE(f.photoBoxReenabler()->isActive());
}

struct PlacementCase {
    const char *why;
    QRect area;
    QByteArray ini;
    QRect bounds;
};

// The width defaults to 800, or to a stored width, and is centred. With area 1920 x 1080: (1920 -
// 800) / 2 = 560, and the height is 1080 - 40 = 1040. Areas taller than 1080 give 1080, so 1081
// gives 1080 and 1200 gives 1080. For the area at 100,30 with a width of 1601: 100 + (1601 - 800)
// / 2 = 500, with the top taken from the area. Width 1000 gives (1920 - 1000) / 2 = 460.
TEST(FormCreate, FirstRunPlacement)
{
    const PlacementCase rows[] = {
        {"area 1080 high gives 1040", QRect(0, 0, 1920, 1080), {}, QRect(560, 0, 800, 1040)},
        {"area 1200 high gives 1080", QRect(0, 0, 1920, 1200), {}, QRect(560, 0, 800, 1080)},
        {"area 1081 high gives 1080 at its top", QRect(100, 30, 1601, 1081), {}, QRect(500, 30, 800, 1080)},
        {"declined agreement keeps the stored width", QRect(0, 0, 1920, 1200), "WIN_WIDTH = 1000\r\nAPPMODE = 0\r\n",
         QRect(460, 0, 1000, 1080)},
    };
    for (const PlacementCase &c : rows) {
        SCOPED_TRACE(c.why);
        Shell s;
        s.desktop.area = c.area;
        // The rows with no ini stay true first runs, with no file at all.
        if (!c.ini.isEmpty())
            s.tmp.write("StartUp.ini", c.ini);
        TFormMain &f = s.start();
        EXPECT_EQ(QRect(f.pos(), f.size()), c.bounds);
        // Every row still asks for the agreement, the declined row included, because APPMODE = 0
        // is not an acceptance.
        EXPECT_TRUE(f.runStart().STARTUPDLG);
    }
}

// Once accepted, the stored rectangle is used as written, with no agreement and no shortcut offer.
TEST(FormCreate, StoredBoundsAreUsedOnceAccepted)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start();
    EXPECT_EQ(QRect(f.pos(), f.size()), QRect(100, 10, 800, 900));
    EXPECT_FALSE(f.runStart().STARTUPDLG);
    EXPECT_FALSE(f.startupSettings().ICONDLGVISIBLE);
}

// One off-screen row: extra screens beside the 1920 x 1040 primary, the stored left and top, and
// the rectangle expected.
struct OffScreenCase {
    const char *why;
    QList<QRect> otherScreens;
    int left, top;
    QRect bounds;
};

// A replaced position also takes the first-run height: 1040 - 40 = 1000, not the stored 950. Left
// 1870 with a width of 900 leaves only 50 pixels on the primary and is replaced. Left 1400 leaves
// 520 pixels and is kept.
TEST(FormCreate, SavedBoundsOnNoScreenArePlacedAsOnAFirstRun)
{
    // First-run placement on the 1920 x 1040 primary screen: 1000 high, top
    // centre, the stored width kept.
    const OffScreenCase rows[] = {
        {"on the primary screen stays", {}, 100, 10, QRect(100, 10, 900, 950)},
        {"on a second screen that is gone", {}, 2500, 100, QRect(510, 0, 900, 1000)},
        {"on a second screen that is there stays", {QRect(1920, 0, 1280, 1024)}, 2500, 30, QRect(2500, 30, 900, 950)},
        {"below every screen", {QRect(1920, 0, 1280, 1024)}, 300, 1500, QRect(510, 0, 900, 1000)},
        {"a sliver of fifty pixels is not enough", {}, 1870, 10, QRect(510, 0, 900, 1000)},
        {"half on the screen stays", {}, 1400, 10, QRect(1400, 10, 900, 950)},
    };
    for (const OffScreenCase &c : rows) {
        SCOPED_TRACE(c.why);
        Shell s;
        s.desktop.area = QRect(0, 0, 1920, 1040);
        s.desktop.otherScreens = c.otherScreens;
        s.tmp.write("StartUp.ini",
                    QStringLiteral("WIN_LEFT = %1\r\nWIN_TOP = %2\r\nWIN_WIDTH = 900\r\nWIN_HEIGHT = 950\r\n"
                                   "ICONDLGVISIBLE = 0\r\nAPPMODE = 1\r\n")
                        .arg(c.left)
                        .arg(c.top)
                        .toLatin1());
        TFormMain &f = s.start();
        EXPECT_EQ(QRect(f.pos(), f.size()), c.bounds);
        EXPECT_FALSE(f.runStart().STARTUPDLG) << "no agreement: it was accepted";
        f.close();
        // Close writes the position actually used, so a replaced placement is what the next run
        // reads.
        EXPECT_EQ(s.iniLines().size(), 10);
        EXPECT_EQ(s.iniLines().at(0), QStringLiteral("WIN_LEFT = %1").arg(c.bounds.left()));
    }
}

// Start-up empties TEMP, nested folders included, but keeps TEMP itself.
TEST(FormCreate, EmptiesTempAndKeepsTheFolder)
{
    Shell s;
    s.tmp.write("TEMP/old.txt", "x");
    s.tmp.write("TEMP/1234/Memo1.txt", "y");
    s.start();
    EXPECT_TRUE(QFileInfo(s.tmp.file("TEMP")).isDir());
    // The filter includes hidden entries, so a hidden leftover would count as content.
    EXPECT_TRUE(QDir(s.tmp.file("TEMP")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// One command-line row: the arguments and the file name expected in DROPUPFILENAME (empty when
// ignored).
struct ArgumentCase {
    const char *why;
    QStringList arguments;
    QString taken;
};

// Only the first argument is looked at. A .kch file or a saved web page is taken, matched without
// regard to case. Text files and zip archives are ignored here even though a drop lists them. A
// taken file switches the tab bar to the recipe page.
TEST(FormCreate, CommandLine)
{
    const ArgumentCase rows[] = {
        {"none", {}, {}},
        {"kch taken", {"/home/u/カレー.kch"}, "/home/u/カレー.kch"},
        {"kch in capitals taken", {"/home/u/curry.KCH"}, "/home/u/curry.KCH"},
        {"a saved web page taken", {"/home/u/page.HTM"}, "/home/u/page.HTM"},
        {"another kind ignored", {"/home/u/notes.txt"}, {}},
        {"zip ignored", {"/home/u/curry.zip"}, {}},
        {"only the first counts", {"/a/x.zip", "/a/y.kch"}, {}},
        {"further arguments ignored", {"/a/y.kch", "/a/x.zip"}, "/a/y.kch"},
    };
    for (const ArgumentCase &c : rows) {
        SCOPED_TRACE(c.why);
        Shell s;
        TFormMain &f = s.start(c.arguments);
        EXPECT_EQ(f.fileIntake()->DROPUPFILENAME, c.taken);
        EXPECT_EQ(f.tabBar()->view(), c.taken.isEmpty() ? View::List : View::Page);
    }
}

namespace {
// Counts the times a widget is shown.
struct ShowCounter : QObject {
    // The counter installs itself on the widget. It returns false, so every event still reaches
    // the widget.
    explicit ShowCounter(QWidget *w) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            ++shows;
        return false;
    }
    int shows = 0;
};
} // namespace

// A second start must not disturb the copy that holds the lock. The test fakes that copy: it takes
// the lock and writes the run file, then leaves a pending agreement and a TEMP import that a
// normal start would show or delete.
TEST(SecondInstance, ShowsOnlyTheWarningWithNoWindowAndTouchesNothing)
{
    Shell s;
    // A copy running on the folder holds the lock, as its window does.
    RunLock running;
    // The lock is taken on the same run-file path the window uses, so the window sees it as held.
    ASSERT_TRUE(running.take(s.tmp.file("Kitchora.run")));
    StartupSettings::SAVERUNNINGFILE(s.tmp.file("Kitchora.run"));
    // An agreement still pending would be shown by a normal start.
    const QByteArray ini = "WIN_LEFT = 7\r\nAPPMODE = 0\r\n";
    s.tmp.write("StartUp.ini", ini);
    s.tmp.write("TEMP/4711/Memo1.txt", "the running copy's import");

    // make() builds the window without showing it, so the counter is in place before any Show
    // event.
    TFormMain &f = s.make();
    ShowCounter window(&f);
    EXPECT_FALSE(f.startWindow());
    EXPECT_TRUE(f.runStart().DUPLICATIONRUN);
    ASSERT_EQ(s.dialogs.asked.size(), 1);
    EXPECT_EQ(s.dialogs.asked[0].text, DuplicateWarning());
    EXPECT_EQ(s.dialogs.asked[0].messageKind, MessageKind::Warning);
    EXPECT_EQ(window.shows, 0) << "no window behind the warning";
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(s.shown.isEmpty());
    // With no RUNFILENAME, closing this window has no run file of its own to remove, so the other
    // copy's file stays.
    EXPECT_TRUE(f.runStart().RUNFILENAME.isEmpty());

    // Activating and closing after a refused start must show no agreement and write nothing. The
    // checks below compare the ini, the run file and TEMP byte for byte.
    f.FormActivate();
    f.close();
    EXPECT_EQ(s.dialogs.asked.size(), 1);
    EXPECT_EQ(s.tmp.read("Kitchora.run"), QByteArray("Kitchora\r\n"));
    EXPECT_EQ(s.tmp.read("StartUp.ini"), ini);
    EXPECT_EQ(s.tmp.read("TEMP/4711/Memo1.txt"), QByteArray("the running copy's import"));

    // Once that copy is gone, a start shows its window and no warning.
    running.release();
    // After release, make() on the same Shell starts normally: startWindow shows the window once
    // and adds no warning.
    TFormMain &g = s.make();
    ShowCounter shown(&g);
    EXPECT_TRUE(g.startWindow());
    EXPECT_EQ(shown.shows, 1);
    EXPECT_TRUE(g.isVisible());
    EXPECT_EQ(s.dialogs.asked.size(), 1);
    g.hide();
}

// Closing releases the lock and writes ten CRLF lines. A first run closed without an activation
// stores ICONDLGVISIBLE = -1, so the offer is still pending. It also stores APPMODE = 1, which is
// why the next start asks for no agreement.
TEST(Close, WritesTheTenLinesAndRemovesTheLock)
{
    Shell s;
    s.desktop.area = QRect(0, 0, 1920, 1080);
    TFormMain &f = s.start();
    ASSERT_TRUE(s.locked());
    f.close();
    EXPECT_FALSE(s.locked());
    EXPECT_EQ(s.iniLines(),
              QStringList({"WIN_LEFT = 560", "WIN_TOP = 0", "WIN_WIDTH = 800", "WIN_HEIGHT = 1040",
                           "ICONDLGVISIBLE = -1", "APPMODE = 1", "BACKCOLOR = clWindow", "MENUCOLOR = clWindow",
                           "SELECTCOLOR = clMoneyGreen", "MOVECOLOR = clInactiveCaption"}));
    EXPECT_TRUE(s.ini().endsWith(QStringLiteral("\r\n")));

    // The next run finds the window where this one left it.
    TFormMain &g = s.start();
    EXPECT_EQ(QRect(g.pos(), g.size()), QRect(560, 0, 800, 1040));
    EXPECT_FALSE(g.runStart().STARTUPDLG);
}

// Close stores the window's current rectangle, not the one it started with. ICONDLGVISIBLE keeps
// the 0 it was read with.
TEST(Close, CurrentBoundsAreWritten)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start();
    f.move(250, 40);
    f.resize(900, 950);
    f.close();
    EXPECT_EQ(s.iniLines().mid(0, 4),
              QStringList({"WIN_LEFT = 250", "WIN_TOP = 40", "WIN_WIDTH = 900", "WIN_HEIGHT = 950"}));
    EXPECT_EQ(s.iniLines().at(4), QStringLiteral("ICONDLGVISIBLE = 0"));
}

// s.modal holds one action for each modal dialog, in the order they appear. Here the agreement is
// accepted and the shortcut offer is answered no, unticked. s.shown records the dialogs' class
// names in order.
TEST(Agreement, AgreeThenTheOfferThenNothingMore)
{
    Shell s;
    TFormMain &f = s.start();
    s.modal = {Press("agreeButton"), Press("noButton")};
    f.FormActivate();
    EXPECT_EQ(s.shown, QStringList({"TFormDlg", "TFormIcon"}));
    EXPECT_FALSE(f.agreement()->DLGCANCEL);
    EXPECT_FALSE(f.runStart().STARTUPDLG);
    EXPECT_TRUE(s.locked());

    // Later activations rebuild, but show nothing again.
    f.FormActivate();
    EXPECT_EQ(s.shown.size(), 2);
    EXPECT_TRUE(s.dialogs.asked.isEmpty());
    f.close();
    EXPECT_TRUE(s.ini().contains(QStringLiteral("APPMODE = 1\r\n")));
}

// Activation with the rebuild on a worker: the list shows the last run's
// index at once, keeps its place while the rebuild runs, and takes in what
// the folders say when it ends.
TEST(Activation, TheRebuildRunsBehindTheListAndUpdatesItInPlace)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    QStringList lastRun;
    // Sixty recipe folders, 料理1000 to 料理1059. Each index line is "title,folder id," in the same
    // order.
    for (int i = 0; i < 60; ++i) {
        const QString id = QString::number(1000 + i);
        s.tmp.write(QStringLiteral("DATA/") + id + QStringLiteral("/VeDividi.ini"),
                    QStringLiteral("TITLE = 料理%1\r\n").arg(1000 + i).toUtf8());
        lastRun << QStringLiteral("料理%1,%2,").arg(1000 + i).arg(id);
    }
    // mid(0, 59) drops 料理1059, so the rebuild finds one recipe the index lacks.
    WriteTextLines(s.tmp.folders.INDEXFILENAME, lastRun.mid(0, 59)); // one recipe came since
    TFormMain &f = s.start();
    f.show();
    f.FormActivate();
    VeDividiMenu &menu = f.recipeIndex()->RECIPEMENU;
    EXPECT_EQ(menu.COUNT, 59); // the last run's index, drawn at once
    // The rebuild runs on a worker while the list already shows the 59 indexed rows.
    EXPECT_TRUE(f.backgroundRebuild()->running());
    f.backgroundRebuild()->waitUntilDone();
    EXPECT_EQ(menu.COUNT, 60);
    EXPECT_EQ(menu.NAME.at(59), QStringLiteral("料理1059"));

    // Scrolled down and searching: a later activation keeps both.
    f.recipeList()->listScrollBar->setValue(10);
    ASSERT_EQ(f.recipeList()->view().TOPROW, 10);
    // The title 料理0999 sorts before every other title, so it lands at row 0 while the top row
    // stays 10.
    s.tmp.write("DATA/2000/VeDividi.ini", "TITLE = 料理0999\r\n");
    f.FormActivate();
    // The activation starts a rebuild but leaves the list as it was until that rebuild ends.
    EXPECT_EQ(menu.COUNT, 60); // until the rebuild is done
    f.backgroundRebuild()->waitUntilDone();
    EXPECT_EQ(menu.COUNT, 61);
    EXPECT_EQ(menu.NAME.at(0), QStringLiteral("料理0999"));
    EXPECT_EQ(f.recipeList()->view().TOPROW, 10);
    EXPECT_EQ(f.recipeList()->listScrollBar->value(), 10);
    EXPECT_TRUE(s.dialogs.asked.isEmpty());
    f.close();
}

// Recipes that arrive, change and go while the window runs (a sync tool, a
// file manager, another program) show in the list without a click, and the
// scroll position stays.
TEST(Activation, TheListFollowsTheDataFolderWhileTheWindowRuns)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    for (int i = 0; i < 40; ++i)
        s.tmp.write(QStringLiteral("DATA/%1/VeDividi.ini").arg(1000 + i),
                    QStringLiteral("TITLE = 料理%1\r\n").arg(1000 + i).toUtf8());
    TFormMain &f = s.start();
    f.show();
    f.FormActivate();
    f.backgroundRebuild()->waitUntilDone();
    VeDividiMenu &menu = f.recipeIndex()->RECIPEMENU;
    ASSERT_EQ(menu.COUNT, 40);
    f.recipeList()->listScrollBar->setValue(5);
    // Polls every 50 ms for up to 10 seconds until the condition holds. If a rebuild is running,
    // the loop waits for it, so each check sees a finished rebuild rather than one still under
    // way.
    auto eventually = [&f](const std::function<bool()> &what) {
        for (int waited = 0; waited < 10000 && !what(); waited += 50) {
            QTest::qWait(50);
            if (f.backgroundRebuild()->running())
                f.backgroundRebuild()->waitUntilDone();
        }
        return what();
    };

    // A recipe folder copied in.
    s.tmp.write("DATA/2000/VeDividi.ini", "TITLE = 料理0999\r\n");
    // Only the file system changed here; no activation is sent, so the window notices the new
    // folder itself.
    EXPECT_TRUE(eventually([&] { return menu.COUNT == 41 && menu.NAME.value(0) == QStringLiteral("料理0999"); }));
    EXPECT_EQ(f.recipeList()->view().TOPROW, 5);
    // Renamed by another program: its index is written anew.
    s.tmp.write("DATA/2000/VeDividi.ini", "TITLE = 料理2999\r\n");
    // A rename by another program rewrites both the recipe's ini and the index line. The index is
    // edited to match.
    QStringList lines = ReadTextLines(s.tmp.folders.INDEXFILENAME);
    lines.replaceInStrings(QStringLiteral("料理0999,2000"), QStringLiteral("料理2999,2000"));
    WriteTextLines(s.tmp.folders.INDEXFILENAME, lines);
    // With 41 rows, 料理2999 sorts last, at index 40.
    EXPECT_TRUE(eventually([&] { return menu.NAME.value(40) == QStringLiteral("料理2999"); }));
    // Removed.
    ASSERT_TRUE(QDir(s.tmp.file("DATA/2000")).removeRecursively());
    // After the folder is deleted the count returns to 40, and the scroll value set earlier (5) is
    // unchanged.
    EXPECT_TRUE(eventually([&] { return menu.COUNT == 40; }));
    EXPECT_EQ(f.recipeList()->listScrollBar->value(), 5);
    EXPECT_TRUE(s.dialogs.asked.isEmpty());
    f.close();
}

// The start with the rebuild behind the list: the last run's index is read
// before the window is shown, so the window's first paint already shows its
// list (never the empty-list message); the rebuild begins at the activation
// and updates that list in place.
TEST(Activation, TheStartShowsTheLastRunsListInTheFirstPaint)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    QStringList lastRun;
    for (int i = 0; i < 30; ++i) {
        const QString id = QString::number(1000 + i);
        s.tmp.write(QStringLiteral("DATA/") + id + QStringLiteral("/VeDividi.ini"),
                    QStringLiteral("TITLE = 料理%1\r\n").arg(1000 + i).toUtf8());
        lastRun << QStringLiteral("料理%1,%2,").arg(1000 + i).arg(id);
    }
    // mid(1) drops 料理1000, so the first paint starts at 料理1001. The rebuild later puts 料理1000 at
    // row 0.
    WriteTextLines(s.tmp.folders.INDEXFILENAME, lastRun.mid(1)); // one recipe came since
    TFormMain &f = s.make();
    VeDividiMenu &menu = f.recipeIndex()->RECIPEMENU;
    // Records the list's state on its first paint only; a count of -1 means no paint yet. It never
    // consumes the event.
    struct FirstPaint : QObject {
        FirstPaint(TFormMain &form) : f(form) { f.recipeList()->listPanel->installEventFilter(this); }
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && count < 0) {
                count = f.recipeIndex()->RECIPEMENU.COUNT;
                imageShown = f.recipeList()->listImage->isVisible();
                message = f.recipeList()->listPanel->text();
                rebuilding = f.backgroundRebuild()->running();
            }
            return false;
        }
        TFormMain &f;
        qint32 count = -1;
        bool imageShown = false;
        bool rebuilding = false;
        QString message;
    } firstPaint(f);
    // startWindow shows the window. The rebuild has not started yet, because it waits for the
    // activation.
    ASSERT_TRUE(f.startWindow());
    // Shown and laid out, with no event handled yet.
    EXPECT_EQ(menu.COUNT, 29);
    EXPECT_TRUE(f.recipeList()->listImage->isVisible());
    EXPECT_EQ(menu.NAME.at(0), QStringLiteral("料理1001"));
    EXPECT_FALSE(f.backgroundRebuild()->running());
    // grab() paints the window, so the filter captures what the first paint draws.
    f.grab(); // what the first paint shows
    EXPECT_EQ(firstPaint.count, 29);
    EXPECT_TRUE(firstPaint.imageShown);
    EXPECT_TRUE(firstPaint.message.isEmpty()) << qPrintable(firstPaint.message);
    EXPECT_FALSE(firstPaint.rebuilding);

    f.FormActivate();
    // The rebuild starts only at this activation, on the worker.
    EXPECT_TRUE(f.backgroundRebuild()->running());
    f.backgroundRebuild()->waitUntilDone();
    EXPECT_EQ(menu.COUNT, 30);
    EXPECT_EQ(menu.NAME.at(0), QStringLiteral("料理1000"));
    EXPECT_TRUE(s.dialogs.asked.isEmpty());
    f.close();
}

// With the first rows the last run kept beside its index, the first paint
// shows the list without the whole index read; the list is whole once the
// rebuild behind it is taken in, which has also read the whole list: the
// window's thread never reads the index.
TEST(Activation, TheFirstPaintShowsTheRowsKeptAndTheRebuildMakesTheListWhole)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    QStringList lines, names;
    // Two hundred recipes, 料理000 to 料理199, zero-padded so that text order matches number order.
    // The index is written from 199 down while names is built in ascending order, so the two
    // orders differ.
    for (int i = 199; i >= 0; --i) {
        const QString name = QStringLiteral("料理%1").arg(i, 3, 10, QLatin1Char('0'));
        s.tmp.write(QStringLiteral("DATA/%1/VeDividi.ini").arg(1000 + i), ("TITLE = " + name + "\r\n").toUtf8());
        lines << name + QStringLiteral(",%1,").arg(1000 + i);
        names.prepend(name);
    }
    WriteTextLines(s.tmp.folders.INDEXFILENAME, lines);
    {
        FakeDesktop desktop;
        RecipeIndex lastRun(s.tmp.folders, desktop);
        ASSERT_EQ(lastRun.OPENINDEX(QString()), 200);
    }
    TFormMain &f = s.make();
    f.recipeIndex()->setSettleTime(0); // every file old enough to trust
    const VeDividiMenu &menu = f.recipeIndex()->RECIPEMENU;
    // Each read of the whole index shows the busy pointer, so an unchanged busyCalls means no such
    // read.
    const int reads = s.desktop.busyCalls; // a read of the whole index shows the busy pointer
    ASSERT_TRUE(f.startWindow());
    EXPECT_EQ(s.desktop.busyCalls, reads);
    EXPECT_EQ(menu.COUNT, 200);
    // The start reads only the 128 kept rows, yet COUNT is already 200, so the scroll bar spans
    // the whole list.
    EXPECT_EQ(menu.NAME, names.mid(0, 128));
    EXPECT_FALSE(f.recipeList()->listScrollBar->isHidden());
    // The maximum is the row count less the rows that fit. For example, a panel that fits 20 rows
    // gives 200 - 20 = 180.
    EXPECT_EQ(f.recipeList()->listScrollBar->maximum(),
              200 - f.recipeList()->listPanel->height() / RecipeList::ROWPITCH);
    const QImage shown = f.grab().toImage();

    f.FormActivate();
    f.backgroundRebuild()->waitUntilDone();
    // The same lines in another order than the rebuild's: the order means
    // nothing, so the index stays as it is.
    EXPECT_FALSE(f.recipeIndex()->lastRebuild().written);
    EXPECT_EQ(menu.COUNT, 200);
    EXPECT_EQ(menu.NAME, names);
    EXPECT_EQ(s.desktop.busyCalls, reads);
    // Filling in the list from the rebuild leaves the visible rows pixel for pixel as they were.
    EXPECT_EQ(f.grab().toImage(), shown) << "the same rows, drawn the same";
    // After the rebuild is taken in, the rows still answer the pointer: 60 pixels down lies in row
    // 1.
    f.recipeList()->listImageMouseMove({10, 60});
    EXPECT_EQ(f.recipeList()->view().MOVINDEX, 1);
    EXPECT_TRUE(s.dialogs.asked.isEmpty());
    f.close();
}

// A start whose last index cannot be read as a file (a folder stands in its
// place) shows no list until the rebuild has written one.
TEST(Activation, TheStartWithoutAReadableIndexWaitsForTheRebuild)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    s.tmp.write("DATA/1000/VeDividi.ini", "TITLE = 料理\r\n");
    // A folder made at the index path can't be read as a file, so the start shows no rows.
    ASSERT_TRUE(QDir().mkpath(s.tmp.folders.INDEXFILENAME));
    TFormMain &f = s.make();
    ASSERT_TRUE(f.startWindow());
    EXPECT_EQ(f.recipeIndex()->RECIPEMENU.COUNT, 0);
    ASSERT_TRUE(QDir(s.tmp.folders.INDEXFILENAME).removeRecursively());
    // With no index file at all, the activation rebuilds on this thread, so the count is 1 without
    // waiting.
    f.FormActivate(); // no index file: rebuilt at once, as ever
    EXPECT_EQ(f.recipeIndex()->RECIPEMENU.COUNT, 1);
    EXPECT_TRUE(f.recipeList()->listImage->isVisible());
    f.close();
}

namespace {
// An accepted agreement, five recipes "料理0".."料理4" (IDs 100..104) and
// their index from the last run; the window started with the rebuild on a
// worker, not yet activated.
TFormMain &StartOnFiveRecipes(Shell &s)
{
    s.tmp.write("StartUp.ini", AcceptedIni);
    QStringList lines;
    for (int i = 0; i < 5; ++i) {
        s.tmp.write(QStringLiteral("DATA/%1/VeDividi.ini").arg(100 + i),
                    QStringLiteral("TITLE = 料理%1\r\n").arg(i).toUtf8());
        lines << QStringLiteral("料理%1,%2,").arg(i).arg(100 + i);
    }
    WriteTextLines(s.tmp.folders.INDEXFILENAME, lines);
    TFormMain &f = s.start();
    return f;
}
} // namespace

// A background rebuild that changed nothing leaves the list as it is: the
// index file is not read again. One that cannot write the index lists the
// folders all the same and says so once while it keeps failing, and again
// after it has worked once.
TEST(Activation, AnUnchangedRebuildReadsNothingAndAFailureIsSaidOnce)
{
    Shell s;
    TFormMain &f = StartOnFiveRecipes(s);
    f.recipeIndex()->setSettleTime(0); // every file old enough to trust
    f.show();
    f.FormActivate();
    f.backgroundRebuild()->waitUntilDone();
    ASSERT_EQ(f.recipeIndex()->RECIPEMENU.COUNT, 5);
    // With a settle time of 0 the listing counts as current. That lets the next rebuild skip
    // re-reading the index.
    ASSERT_TRUE(f.recipeIndex()->listingCurrent());
    const int reads = s.desktop.busyCalls; // each read of the index shows the busy pointer
    f.FormActivate();
    f.backgroundRebuild()->waitUntilDone();
    EXPECT_FALSE(f.recipeIndex()->lastRebuild().written);
    EXPECT_EQ(s.desktop.busyCalls, reads);
    EXPECT_EQ(f.recipeIndex()->RECIPEMENU.COUNT, 5);

    // The index cannot be written: a link to nowhere stands in its place.
    s.tmp.write("DATA/200/VeDividi.ini", "TITLE = 追加\r\n");
    // The kept-rows file is removed as well, so the failing rebuilds below can't fall back on it.
    const QString cache = IndexCache::fileFor(s.tmp.folders.INDEXFILENAME);
    QFile::remove(cache);
    ASSERT_TRUE(QFile::remove(s.tmp.folders.INDEXFILENAME));
    // A symbolic link to a path that does not exist stands where the index was, so writing the
    // index fails.
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent-kitchora/VeDividi.idx"), s.tmp.folders.INDEXFILENAME));
    for (int i = 0; i < 3; ++i) {
        f.backgroundRebuild()->start();
        f.backgroundRebuild()->waitUntilDone();
    }
    // Three failed rebuilds in a row produce one message.
    EXPECT_EQ(s.dialogs.messageTexts().size(), 1);
    // Each failed rebuild still lists the folders it scanned, giving the five recipes plus 追加.
    EXPECT_EQ(f.recipeIndex()->RECIPEMENU.COUNT, 6); // from the folders, as the rebuild read them
    // With the link gone the rebuild writes the index again, and no message is added.
    ASSERT_TRUE(QFile::remove(s.tmp.folders.INDEXFILENAME));
    f.backgroundRebuild()->start();
    f.backgroundRebuild()->waitUntilDone();
    EXPECT_EQ(f.recipeIndex()->RECIPEMENU.COUNT, 6);
    // Failing again after a success is reported again, which makes the second message.
    ASSERT_TRUE(QFile::remove(s.tmp.folders.INDEXFILENAME));
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent-kitchora/VeDividi.idx"), s.tmp.folders.INDEXFILENAME));
    f.backgroundRebuild()->start();
    f.backgroundRebuild()->waitUntilDone();
    EXPECT_EQ(s.dialogs.messageTexts().size(), 2);
    // The link is removed before close so that close does not meet it.
    QFile::remove(s.tmp.folders.INDEXFILENAME);
    f.close();
}

// A rebuild that finds the same recipes as the list shows, while the index
// file is too new to be trusted unread (a save or another program wrote it a
// moment ago): the list is read again, stays as it is, and still answers
// the pointer.
TEST(Activation, AListReadAgainUnchangedStillOpensTheClickedRow)
{
    Shell s;
    TFormMain &f = StartOnFiveRecipes(s);
    f.show();
    f.FormActivate();
    VeDividiMenu &menu = f.recipeIndex()->RECIPEMENU;
    ASSERT_EQ(menu.COUNT, 5);
    // Row 1's box is taken before the rebuild ends. The click below relies on the row staying
    // where it was.
    const TRect row = f.recipeList()->view().BOX.at(1);
    f.backgroundRebuild()->waitUntilDone();
    // Without setSettleTime(0) the index is too new to trust, so the rebuild reads the list again.
    ASSERT_FALSE(f.recipeIndex()->listingCurrent());
    ASSERT_EQ(menu.COUNT, 5);

    // The centre of row 1's box, halfway between its left and right and between its top and
    // bottom.
    const QPoint middle((row.LEFT + row.RIGHT) / 2, (row.TOP + row.BOTTOM) / 2);
    QTest::mouseMove(f.recipeList()->listImage, middle);
    EXPECT_EQ(f.recipeList()->view().MOVINDEX, 1);
    QTest::mouseClick(f.recipeList()->listImage, Qt::LeftButton, {}, middle);
    EXPECT_EQ(f.tabBar()->view(), View::Page);
    // Row 1 is 料理1, folder 101, so the click opens that recipe on the page.
    EXPECT_EQ(f.recipePage()->held().CURRECIPEDIR, QStringLiteral("101"));
    EXPECT_TRUE(s.dialogs.asked.isEmpty());
    f.close();
}

namespace {
// Counts the paints of a widget.
struct PaintCounter : QObject {
    // Installs itself on the widget and counts paints without consuming them.
    explicit PaintCounter(QWidget *w) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};
} // namespace

TEST(Agreement, TheListIsDrawnAndPaintedBeforeTheAgreementShows)
{
    Shell s;
    // Three recipes with red thumbnails: the list's rows show red at the left.
    QImage red = NewPicture(48, 48);
    red.fill(Qt::red);
    for (int i = 1; i <= 3; ++i) {
        const QString folder = QStringLiteral("DATA/2026010203040%1/").arg(i);
        s.tmp.write(folder + "VeDividi.ini", "TITLE    = カレー\r\n");
        SaveBmp(red, s.tmp.file(folder + "Thumbnail.bmp"));
    }
    TFormMain &f = s.start();
    PaintCounter list(f.recipeList()->listImage);
    int paintsBeforeAgreement = -1;
    qint32 rowsBeforeAgreement = -1;
    QColor thumbnailBeforeAgreement;
    // Runs for each modal dialog. For the agreement (class TFormDlg) it first records the list's
    // paint count, its rows and a pixel, then presses agree. For the shortcut offer it presses no.
    s.dialogs.onModal = [&](QDialog &d) {
        const bool agreement = QString::fromLatin1(d.metaObject()->className()) == QLatin1String("TFormDlg");
        if (agreement) {
            paintsBeforeAgreement = list.paints;
            rowsBeforeAgreement = f.recipeIndex()->RECIPEMENU.COUNT;
            const QImage shown = f.recipeList()->listImage->picture();
            // The height check makes sure a second row exists. The pixel at x 10, y ROWPITCH + 10
            // lies inside that row's thumbnail.
            if (shown.height() > 100)
                thumbnailBeforeAgreement = shown.pixelColor(10, RecipeList::ROWPITCH + 10);
        }
        Press(agreement ? "agreeButton" : "noButton")(d);
    };
    // Shown and activated as the program entry does it.
    f.show();
    f.activateWindow();
    for (int i = 0; i < 100 && paintsBeforeAgreement < 0; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (paintsBeforeAgreement < 0)
            QThread::msleep(5);
    }
    ASSERT_GE(paintsBeforeAgreement, 0) << "the agreement was not shown";
    EXPECT_EQ(rowsBeforeAgreement, 3);
    EXPECT_EQ(thumbnailBeforeAgreement, QColor(Qt::red)) << "the second row's thumbnail";
    // A paint count above zero shows the list reached the screen before the dialog blocked.
    EXPECT_GT(paintsBeforeAgreement, 0) << "the list was on the screen before the dialog";
    f.close();
}

// Both ways of refusing the agreement close the window, release the lock and store APPMODE = 0
// right after ICONDLGVISIBLE = -1. The next start on the same Shell asks again. s.shown keeps
// adding across both windows.
TEST(FormActivate, AgreementRefusedClosesStoresModeZeroAndAsksAgainNextStart)
{
    const struct {
        const char *why;
        ModalAction refuse;
    } rows[] = {{"the decline button", Press("declineButton")}, {"the title bar's close", TitleBarClose()}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.why);
        Shell s;
        TFormMain &f = s.start();
        s.modal = {r.refuse};
        f.FormActivate();
        EXPECT_EQ(s.shown, QStringList({"TFormDlg"}));
        EXPECT_TRUE(f.agreement()->DLGCANCEL);
        EXPECT_FALSE(s.locked());
        EXPECT_TRUE(s.ini().contains(QStringLiteral("ICONDLGVISIBLE = -1\r\nAPPMODE = 0\r\n")));

        TFormMain &g = s.start();
        EXPECT_TRUE(g.runStart().STARTUPDLG);
        s.modal = {Press("agreeButton"), Press("noButton")};
        g.FormActivate();
        EXPECT_EQ(s.shown, QStringList({"TFormDlg", "TFormDlg", "TFormIcon"}));
    }
}

// One offer row: the answer given, whether the next start offers again, and whether a desktop
// entry is written.
struct OfferCase {
    const char *why;
    ModalAction answer;
    bool offeredAgain;
    bool entryWritten;
};

// Yes writes the desktop entry into the fake Desktop folder, ticks the box and stores 0. No with
// the box ticked stores 0 without an entry. No unticked, or the title bar's close, stores -1, so
// the offer comes back.
TEST(FormActivate, ShortcutOfferAnswerDecidesTheNextStart)
{
    const OfferCase rows[] = {
        {"yes ticks the box", Press("yesButton"), false, true},
        {"no, unticked, offers again", Press("noButton"), true, false},
        {"no, ticked, stops offering", TickAndPress("noButton"), false, false},
        {"the title bar's close offers again", TitleBarClose(), true, false},
    };
    for (const OfferCase &c : rows) {
        SCOPED_TRACE(c.why);
        Shell s;
        TFormMain &f = s.start();
        s.modal = {Press("agreeButton"), c.answer};
        f.FormActivate();
        EXPECT_EQ(QFileInfo::exists(s.tmp.file("Desktop/Kitchora.desktop")), c.entryWritten);
        if (c.entryWritten) {
            EXPECT_TRUE(f.shortcutOfferDialog()->dontAskAgainBox->isChecked());
        }
        f.close();
        EXPECT_TRUE(s.ini().contains(c.offeredAgain ? QStringLiteral("ICONDLGVISIBLE = -1\r\n")
                                                    : QStringLiteral("ICONDLGVISIBLE = 0\r\n")));

        TFormMain &g = s.start();
        // Queue an answer only when the offer is expected, since an accepted agreement shows
        // nothing else.
        if (c.offeredAgain)
            s.modal = {Press("noButton")};
        g.FormActivate();
        // Three dialogs mean the agreement, the offer and the offer again; two mean that the
        // second start showed nothing.
        EXPECT_EQ(s.shown.size(), c.offeredAgain ? 3 : 2);
    }
}

TEST(DropFiles, AnythingButAnArchiveOrAPhotoIsRefused)
{
    struct Row {
        QStringList files;
        bool message;
    };
    // Only .jpg, in any case, counts as a photo, so .jpeg and .bmp draw the message. A list that
    // holds any refused file draws the message even when another file in it opens.
    const Row rows[] = {
        {{}, false},
        {{"/d/photo.jpeg"}, true},
        {{"/d/photo.bmp"}, true},
        {{"/d/notes"}, true},
        {{"/d/notes.txt", "/d/curry.kch"}, true},
        // A JPEG away from the photo is ignored without a word.
        {{"/d/photo.JPG"}, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.files.join(',').toStdString());
        Shell s;
        // The pointer is placed far outside the window, so no drop lands on the recipe photo.
        s.desktop.pointer = QPoint(-1000, -1000);
        TFormMain &f = s.start();
        f.FormDropFiles(r.files);
        EXPECT_EQ(s.dialogs.messageTexts(), r.message ? QStringList{UnsupportedDrop} : QStringList());
        if (r.message) {
            EXPECT_EQ(s.dialogs.asked[0].messageKind, MessageKind::Information);
        }
        EXPECT_EQ(f.tabBar()->view(), View::List);
        EXPECT_TRUE(f.fileIntake()->DROPUPFILENAME.isEmpty());
    }
}

// A drag over the memo's viewport is accepted there, but the drop is handled as a window drop. The
// drop shows the message and leaves the memo's text unchanged.
TEST(DropFiles, ADropAnywhereInTheWindowReachesTheWindow)
{
    Shell s;
    TFormMain &f = s.start();
    f.recipePage()->featuresMemo()->setLines({QStringLiteral("作り方")});
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/d/notes.txt"))});
    data.setText(QStringLiteral("/d/notes.txt"));

    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.recipePage()->featuresMemo()->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.recipePage()->featuresMemo()->viewport(), &drop);
    EXPECT_EQ(s.dialogs.messageTexts(), QStringList{UnsupportedDrop});
    EXPECT_EQ(f.recipePage()->featuresMemo()->lines(), QStringList{QStringLiteral("作り方")});
}

TEST(Background, RightClickChoosesTheWindowColour)
{
    Shell s;
    TFormMain &f = s.start();
    f.clientArea()->resize(800, 1080);
    // The client area's bottom-right corner has no child widget, so clicks there reach the
    // background.
    const QPoint free(795, 1075);
    ASSERT_EQ(f.clientArea()->childAt(free), nullptr);
    auto click = [&](Qt::MouseButton b, QPoint p) {
        QMouseEvent press(QEvent::MouseButtonPress, p, f.clientArea()->mapToGlobal(p), b, b, Qt::NoModifier);
        QApplication::sendEvent(f.clientArea(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, f.clientArea()->mapToGlobal(p), b, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(f.clientArea(), &release);
    };

    click(Qt::LeftButton, free);
    EXPECT_TRUE(s.dialogs.asked.isEmpty());

    // The colour answer is queued before the click that opens the dialog.
    s.dialogs.answerColour(Colours::RGB(227, 156, 60));
    click(Qt::RightButton, free);
    ASSERT_EQ(s.dialogs.asked.size(), 1);
    EXPECT_EQ(s.dialogs.asked[0].kind, QStringLiteral("colour"));
    EXPECT_EQ(s.dialogs.asked[0].initialColour, Colours::clWindow);
    // The dialog opens on clWindow with 20 custom colours. Choosing a colour changes the palette
    // but does not mark the recipe page as changed.
    EXPECT_EQ(s.dialogs.asked[0].customColours.size(), 20);
    EXPECT_EQ(f.appColours().BACKCOLOR, Colours::RGB(227, 156, 60));
    EXPECT_EQ(f.clientArea()->palette().color(QPalette::Window), QColor(227, 156, 60));
    EXPECT_FALSE(f.recipePage()->isChanged());

    // Cancelled: nothing changes. On a control: no dialog at all.
    s.dialogs.answerColour(std::nullopt);
    click(Qt::RightButton, free);
    EXPECT_EQ(f.appColours().BACKCOLOR, Colours::RGB(227, 156, 60));
    // The tab strip is moved under 10,10, so the next right click lands on a control and opens no
    // dialog.
    f.tabStripBox()->setGeometry(0, 0, 50, 50);
    click(Qt::RightButton, QPoint(10, 10));
    EXPECT_EQ(s.dialogs.asked.size(), 2);
    f.close();
    // Colours are stored as $00BBGGRR. RGB(227, 156, 60) has blue 60 = 3C, green 156 = 9C and red
    // 227 = E3, giving $003C9CE3.
    EXPECT_TRUE(s.ini().contains(QStringLiteral("BACKCOLOR = $003C9CE3\r\n")));
}

TEST(Timers, PhotoBoxComesBackAndNoticeGoes)
{
    Shell s;
    TFormMain &f = s.start();
    // The timeout leaves the timer running while the photo box is enabled. Once it finds the box
    // disabled, it re-enables the box and stops the timer.
    f.photoBoxTimeout();
    EXPECT_TRUE(f.photoBoxReenabler()->isActive()) << "an enabled photo box leaves the timer running";
    f.recipePage()->photoImage()->setEnabled(false);
    f.photoBoxTimeout();
    EXPECT_TRUE(f.recipePage()->photoImage()->isEnabled());
    EXPECT_FALSE(f.photoBoxReenabler()->isActive());

    // The notice timeout hides the label and stops its own timer.
    f.savedNoticeLabel()->show();
    f.noticeHider()->start();
    f.noticeTimeout();
    EXPECT_FALSE(f.savedNoticeLabel()->isVisibleTo(f.clientArea()));
    EXPECT_FALSE(f.noticeHider()->isActive());
}

namespace {
// A User event throws a FileError out of the event handler. A User + 1 event is counted, to show
// that dispatch goes on after the throw.
class Thrower : public QObject {
public:
    int handled = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw FileError(QStringLiteral("「DATA」に書き込めません。"));
        if (e->type() == QEvent::Type(QEvent::User + 1)) {
            ++handled;
            return true;
        }
        return QObject::event(e);
    }
};

// Collects critical log messages while the handler below is installed.
QStringList Logged;

void KeepCritical(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg)
        Logged << message;
}
} // namespace

// An error that no action caught is only logged: nothing is shown from
// inside the event dispatch, and the next event is handled.
TEST(ErrorBoundary, AnErrorThatEscapesAHandlerIsLoggedAndTheProgramGoesOn)
{
    // The error boundary lies in the application subclass's event dispatch, so the test needs that
    // subclass as the running instance.
    ASSERT_NE(qobject_cast<KitchoraApplication *>(QCoreApplication::instance()), nullptr);
    Logged.clear();
    Thrower t;
    // The previous handler is put back before the assertions, so a failing check still restores
    // logging.
    const QtMessageHandler previous = qInstallMessageHandler(KeepCritical);
    QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&t, new QEvent(QEvent::Type(QEvent::User + 1)));
    // Both posted events are delivered in order. The throw from the first must neither stop the
    // second nor open a dialog.
    QCoreApplication::sendPostedEvents(&t);
    qInstallMessageHandler(previous);
    ASSERT_EQ(Logged.size(), 1);
    EXPECT_TRUE(Logged[0].contains(QStringLiteral("「DATA」に書き込めません。"))) << Logged[0].toStdString();
    EXPECT_EQ(t.handled, 1);
}

TEST(Resize, TheStripFollowsTheClientAndTheWheelScrollsByTen)
{
    Shell s;
    // Stored size 1000 x 800. The check below shows that this becomes the client size.
    s.tmp.write("StartUp.ini", "WIN_LEFT = 0\r\nWIN_TOP = 0\r\nWIN_WIDTH = 1000\r\nWIN_HEIGHT = 800\r\n"
                               "ICONDLGVISIBLE = 0\r\nAPPMODE = 1\r\n");
    TFormMain &f = s.start();
    f.show();
    QCoreApplication::processEvents();
    const QSize client = f.clientSize();
    EXPECT_EQ(client, QSize(1000, 800));
    // The tab strip is 760 wide, centred, 5 pixels from the top and 10 less than the client
    // height. At 1000 x 800 that gives left (1000 - 760) / 2 = 120 and a height of 790. At 900 x
    // 780 it gives 70 and 770.
    EXPECT_EQ(f.tabStripBox()->geometry(), QRect((1000 - 760) / 2, 5, 760, 790));

    f.resize(900, 780);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.tabStripBox()->geometry(), QRect((900 - 760) / 2, 5, 760, 770));
    EXPECT_EQ(f.searchEntry()->isVisible(), true);

    // The page is taller than the window: it scrolls, 10 pixels a wheel step.
    f.tabBar()->setView(View::Page);
    f.tabBar()->DESIGNTAB();
    f.tabBar()->DRAWTAB();
    f.recipePage()->DRAWRECIPE();
    QCoreApplication::processEvents();
    QScrollBar *bar = f.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 300);
    QWidget *viewport = f.scrollArea()->viewport();
    // A delta of -120 is one wheel notch downwards, which scrolls by 10 pixels.
    QWheelEvent down(QPointF(2, 2), viewport->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &down);
    EXPECT_EQ(bar->value(), 10);
    f.close();
}
