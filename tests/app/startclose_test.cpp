// Starts and closes that never block the user: a start-up settings file that
// cannot be read, a data folder that cannot be written, and an end of the
// session (SIGTERM, the session manager) that cannot ask.
#include "shellfixture.h"

#include "common/errors.h"
#include "common/textfile.h"
#include "navigation/recipelist.h"
#include "navigation/tabbar.h"
#include "page/recipepage.h"
#include "robustness/mounts.h"
#include "store/backgroundrebuild.h"
#include "store/recipearchive.h"
#include "store/recipeindex.h"
#include "store/recipesettings.h"
#include "store/recipestore.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include <csignal>

namespace {

const QByteArray AcceptedIni = "WIN_LEFT = 100\r\nWIN_TOP = 0\r\nWIN_WIDTH = 800\r\nWIN_HEIGHT = 900\r\n"
                               "ICONDLGVISIBLE = 0\r\nAPPMODE = 1\r\n";
const QString SaveQuestion = QStringLiteral("表示されているレシピは変更されています\n\r変更を保存しますか？");

// A stored recipe with this dish name; returns its ID.
QString SaveRecipe(TFormMain &f, const QString &title)
{
    f.recipeStore()->DEFAULTRECIPE();
    f.recipePage()->dishNameEdit()->setText(title);
    f.recipePage()->methodMemo()->setLines({QStringLiteral("弱火で煮込む")});
    EXPECT_TRUE(f.recipeStore()->SAVERECIPE(false));
    return f.recipePage()->held().CURRECIPEDIR;
}

QString TitleIn(const QString &recipeFolder)
{
    QString keyword;
    return RecipeSettings::GETTITLEONINIFILE(recipeFolder + QStringLiteral("/VeDividi.ini"), keyword);
}

} // namespace

// A "StartUp.ini" that cannot be read no longer stops every start: it is
// moved aside (never over an earlier one), the user is told once where it
// went, the start goes on with the defaults, and the close writes a good one.
TEST(UnreadableStartupSettings, AreMovedAsideOnceAndAGoodFileIsWrittenAtClose)
{
    struct Row {
        const char *why;
        bool earlierAside;
        const char *aside;
    };
    const Row rows[] = {
        {"the first one", false, "StartUp.ini.unreadable"},
        {"an earlier one already moved aside", true, "StartUp.ini.unreadable-2"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        Shell s;
        if (row.earlierAside)
            s.tmp.write("StartUp.ini.unreadable", "earlier");
        {
            // Over the reading bound, as a disk error or another program leaves it.
            QFile big(s.tmp.file("StartUp.ini"));
            ASSERT_TRUE(big.open(QIODevice::WriteOnly));
            ASSERT_TRUE(big.resize(qint64(17) << 20));
        }
        TFormMain *f = nullptr;
        ASSERT_NO_THROW(f = &s.start());
        EXPECT_FALSE(QFileInfo::exists(s.tmp.file("StartUp.ini")));
        EXPECT_TRUE(QFileInfo::exists(s.tmp.file(QString::fromLatin1(row.aside))));
        if (row.earlierAside) {
            EXPECT_EQ(s.tmp.read("StartUp.ini.unreadable"), QByteArray("earlier"));
        }

        // The defaults: a first run's agreement and offer, after the notice.
        s.modal = {Press("agreeButton"), TickAndPress("noButton")};
        f->FormActivate();
        ASSERT_EQ(s.dialogs.asked.size(), 1);
        EXPECT_EQ(s.dialogs.asked[0].messageKind, MessageKind::Warning);
        EXPECT_TRUE(s.dialogs.asked[0].text.contains(s.tmp.file(QString::fromLatin1(row.aside))))
            << s.dialogs.asked[0].text.toStdString();
        EXPECT_EQ(s.shown, QStringList({"TFormDlg", "TFormIcon"}));
        f->FormActivate();
        EXPECT_EQ(s.dialogs.asked.size(), 1) << "told once";

        f->close();
        EXPECT_EQ(s.iniLines().size(), 10);
        EXPECT_TRUE(s.ini().contains(QStringLiteral("APPMODE = 1\r\n")));
        // The next start reads it and says nothing.
        TFormMain &g = s.start();
        g.FormActivate();
        EXPECT_EQ(s.dialogs.asked.size(), 1);
        EXPECT_FALSE(g.runStart().STARTUPDLG);
        g.close();
    }
}

// A read-only data folder whose index no longer matches its folders (a
// backup disk, a folder made under sudo): the window lists every recipe from
// the folders, says once that the index cannot be written, and writes
// nothing there.
TEST(UnwritableData, TheWindowListsTheFoldersAndSaysSoOnce)
{
    REQUIRE_MOUNTS();
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &maker = s.start();
    const QString curry = SaveRecipe(maker, QStringLiteral("カレー"));
    const QString stew = SaveRecipe(maker, QStringLiteral("シチュー"));
    maker.close();
    // The index of an older state: one of the two recipes.
    WriteTextLines(s.tmp.folders.INDEXFILENAME, {INDEXLINE(QStringLiteral("カレー"), curry, QString())});
    QFile::remove(IndexCache::fileFor(s.tmp.folders.INDEXFILENAME));
    Mounts mounts;
    ASSERT_MOUNTED(mounts.readOnly(s.tmp.folders.DATA_FOLDER));

    {
        TFormMain &f = s.make();
        ASSERT_TRUE(f.startWindow());
        f.FormActivate();
        f.backgroundRebuild()->waitUntilDone();
        EXPECT_EQ(f.recipeIndex()->RECIPEMENU.COUNT, 2);
        EXPECT_EQ(f.recipeIndex()->RECIPEMENU.NAME.mid(0, 2),
                  QStringList({QStringLiteral("カレー"), QStringLiteral("シチュー")}));
        EXPECT_EQ(f.recipeIndex()->RECIPEMENU.RECIPEDIR.mid(0, 2), QStringList({curry, stew}));
        EXPECT_TRUE(f.recipeList()->listImage->isVisible());
        const QStringList told = s.dialogs.messageTexts();
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told[0].contains(QStringLiteral("索引を書き込めません"))) << told[0].toStdString();
        // Said once, not at every activation.
        f.FormActivate();
        f.backgroundRebuild()->waitUntilDone();
        EXPECT_EQ(s.dialogs.messageTexts().size(), 1);
        f.close();
        s.dialogs.asked.clear();
    }
}

// A full disk still opens the notebook, so that recipes can be deleted to
// make room: the run-lock's line that cannot be written stops nothing, and
// the list comes from the folders.
TEST(UnwritableData, AFullDiskStillOpensTheNotebook)
{
    REQUIRE_MOUNTS();
    TempFolder base;
    const QString app = base.file("app");
    ASSERT_TRUE(QDir().mkpath(app));
    Mounts mounts;
    ASSERT_MOUNTED(mounts.tmpfs(app, 1024 * 1024));
    Shell s(app);
    s.tmp.write("StartUp.ini", AcceptedIni);
    ASSERT_TRUE(QFile::copy(s.tmp.file("StartUp.ini"), app + QStringLiteral("/StartUp.ini")));
    {
        TFormMain &maker = s.start();
        SaveRecipe(maker, QStringLiteral("カレー"));
        SaveRecipe(maker, QStringLiteral("シチュー"));
        maker.close();
    }
    QFile::remove(app + QStringLiteral("/DATA/VeDividi.idx"));
    QFile::remove(IndexCache::fileFor(app + QStringLiteral("/DATA/VeDividi.idx")));
    QFile::remove(app + QStringLiteral("/Kitchora.run"));
    // Every free block taken.
    QFile filler(app + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    TFormMain &f = s.make();
    bool shown = false;
    ASSERT_NO_THROW(shown = f.startWindow());
    ASSERT_TRUE(shown);
    EXPECT_TRUE(f.runStart().runLock.held());
    f.FormActivate();
    f.backgroundRebuild()->waitUntilDone();
    EXPECT_EQ(f.recipeIndex()->RECIPEMENU.COUNT, 2);
    EXPECT_EQ(s.dialogs.messageTexts().size(), 1);
    f.close(); // the settings cannot be written either: said, and the close goes on
    EXPECT_FALSE(QFileInfo::exists(app + QStringLiteral("/Kitchora.run")));
    s.dialogs.asked.clear();
}

// When the session ends without a question (SIGTERM, the session
// manager's request), a page with changes is kept beside the data and
// offered at the next start: taken back, a stored recipe takes the changes
// when saved, a new one stays new; declined, it is gone. Nothing stored is
// written over.
TEST(SessionEnd, APageWithChangesIsKeptAndOfferedAtTheNextStart)
{
    struct Row {
        const char *why;
        bool stored;
        bool takeBack;
    };
    const Row rows[] = {
        {"a stored recipe with changes, taken back", true, true},
        {"a new recipe without a dish name, taken back", false, true},
        {"a stored recipe with changes, declined", true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        Shell s;
        s.tmp.write("StartUp.ini", AcceptedIni);
        TFormMain &f = s.start();
        QString id;
        if (row.stored) {
            id = SaveRecipe(f, QStringLiteral("カレー"));
            f.recipePage()->dishNameEdit()->setText(QStringLiteral("辛いカレー"));
        } else {
            f.recipeStore()->DEFAULTRECIPE();
            f.recipePage()->dishNameEdit()->setText(QString());
            f.recipePage()->methodMemo()->setLines({QStringLiteral("名前はまだ")});
        }
        ASSERT_TRUE(f.recipePage()->isChanged());
        f.move(120, 30);
        f.closeWithoutAsking();
        EXPECT_TRUE(s.dialogs.asked.isEmpty()) << "nothing asked";
        EXPECT_FALSE(s.locked());
        EXPECT_TRUE(s.iniLines().contains(QStringLiteral("WIN_LEFT = 120")));
        const QString kept = f.recoveryFolder() + QLatin1Char('/') + (row.stored ? id : QStringLiteral("new"));
        EXPECT_EQ(TitleIn(kept), row.stored ? QStringLiteral("辛いカレー") : QString());
        if (row.stored) {
            EXPECT_EQ(TitleIn(s.tmp.folders.DATA_FOLDER + id), QStringLiteral("カレー")) << "the stored one as it was";
        }

        TFormMain &g = s.start();
        s.dialogs.answerMessage(row.takeBack ? MessageResult::Yes : MessageResult::No);
        g.FormActivate();
        ASSERT_EQ(s.dialogs.asked.size(), 1);
        EXPECT_EQ(s.dialogs.asked[0].messageKind, MessageKind::Confirmation);
        EXPECT_TRUE(s.dialogs.asked[0].text.contains(row.stored ? QStringLiteral("辛いカレー")
                                                                : QStringLiteral("料理の名前なし")));
        EXPECT_FALSE(QFileInfo::exists(g.recoveryFolder())) << "offered once";
        if (row.takeBack) {
            EXPECT_EQ(g.tabBar()->view(), View::Page);
            EXPECT_TRUE(g.recipePage()->isChanged());
            EXPECT_EQ(g.recipePage()->held().CURRECIPEDIR, id);
            EXPECT_EQ(g.recipePage()->dishNameEdit()->text(), row.stored ? QStringLiteral("辛いカレー") : QString());
            if (!row.stored) {
                EXPECT_EQ(g.recipePage()->methodMemo()->lines(), QStringList{QStringLiteral("名前はまだ")});
            } else {
                ASSERT_TRUE(g.recipeStore()->SAVERECIPE(false));
                EXPECT_EQ(TitleIn(s.tmp.folders.DATA_FOLDER + id), QStringLiteral("辛いカレー"));
            }
        } else {
            EXPECT_FALSE(g.recipePage()->isChanged());
            EXPECT_EQ(g.tabBar()->view(), View::List);
        }
        g.recipePage()->setChanged(false);
        g.close();
    }
}

// The session manager's request keeps the page but the window stays; a
// close that then asks and saves leaves nothing to offer.
TEST(SessionEnd, ACloseThatAskedAfterTheSessionsRequestLeavesNothingToOffer)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start();
    SaveRecipe(f, QStringLiteral("カレー"));
    f.recipePage()->dishNameEdit()->setText(QStringLiteral("辛いカレー"));
    f.keepForSessionEnd();
    EXPECT_TRUE(QFileInfo(f.recoveryFolder()).isDir());
    EXPECT_EQ(s.iniLines().size(), 10);
    EXPECT_TRUE(s.locked()) << "the window goes on";
    s.dialogs.answerMessage(MessageResult::Yes);
    f.close();
    EXPECT_EQ(s.dialogs.messageTexts(), QStringList{SaveQuestion});
    EXPECT_FALSE(QFileInfo::exists(f.recoveryFolder()));
}

// A later keep that cannot be written (a full disk at logout; here a file
// stands where the new copy goes) leaves the copy kept before.
TEST(SessionEnd, AKeepThatFailsLeavesTheCopyKeptBefore)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    TFormMain &f = s.start();
    SaveRecipe(f, QStringLiteral("カレー"));
    f.recipePage()->dishNameEdit()->setText(QStringLiteral("辛いカレー"));
    f.keepForSessionEnd();
    const QString kept = f.recoveryFolder() + QLatin1Char('/') + f.recipePage()->held().CURRECIPEDIR;
    ASSERT_TRUE(QFileInfo::exists(kept + QStringLiteral("/VeDividi.ini")));

    QFile blocker(f.recoveryFolder() + QStringLiteral(".new"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    f.recipePage()->dishNameEdit()->setText(QStringLiteral("とても辛いカレー"));
    f.keepForSessionEnd();
    EXPECT_TRUE(QFileInfo::exists(kept + QStringLiteral("/VeDividi.ini")));
    QString keyword;
    EXPECT_EQ(RecipeSettings::GETTITLEONINIFILE(kept + QStringLiteral("/VeDividi.ini"), keyword),
              QStringLiteral("辛いカレー"));
    QFile::remove(blocker.fileName());
}

// The session ends while the first start's agreement is open: the
// agreement closes as declined, and the next start shows it again.
TEST(SessionEnd, AnAgreementStillOpenCountsAsNotAccepted)
{
    Shell s;
    TFormMain &f = s.start();
    s.modal = {[&f](QDialog &d) {
        d.show();
        f.closeWithoutAsking();
    }};
    f.FormActivate();
    EXPECT_EQ(s.shown, QStringList{"TFormDlg"});
    EXPECT_TRUE(s.iniLines().contains(QStringLiteral("APPMODE = 0")));
    EXPECT_FALSE(s.locked());
    TFormMain &g = s.start();
    EXPECT_TRUE(g.runStart().STARTUPDLG);
}

namespace {

// Whether the process and all its threads sleep and used no processor time
// between two looks.
bool Idle(qint64 pid, quint64 &ticks)
{
    quint64 now = 0;
    bool sleeping = true;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + QLatin1Char('/') + task + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // After the command's closing parenthesis: state, then fields 4 on;
        // utime and stime are fields 14 and 15.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return false;
        sleeping = sleeping && fields[0] == "S";
        now += fields[11].toULongLong() + fields[12].toULongLong();
    }
    const bool idle = sleeping && now == ticks;
    ticks = now;
    return idle;
}

} // namespace

// The program itself, sent SIGTERM as a logout does while a recipe opened
// from a ".kch" is on the page unsaved: it ends normally, keeps the page for
// the next start, writes its settings and lets go of its lock.
TEST(SessionEnd, ARealSigtermEndsTheProgramKeepingThePageAndTheSettings)
{
    TempFolder files;
    {
        Shell maker;
        TFormMain &f = maker.start();
        SaveRecipe(f, QStringLiteral("肉じゃが"));
        f.recipeArchive()->SAVERECIPEZIPFILE(f.recipePage()->held().CURRECIPEDIR, files.file("nikujaga.kch"));
        f.close();
    }
    TempFolder app;
    // A copy of the program keeps its data beside itself, in this folder.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KITCHORA_EXECUTABLE), app.file("kitchora")));
    app.write("StartUp.ini", AcceptedIni);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(app.file("kitchora"), {files.file("nikujaga.kch")});
    ASSERT_TRUE(program.waitForStarted(10000));
    const auto stop = qScopeGuard([&program] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    });

    // The archive unpacked and shown, and the program waiting for the user.
    QElapsedTimer waited;
    waited.start();
    bool unpacked = false;
    quint64 ticks = 0;
    int idleLooks = 0;
    while (waited.elapsed() < 60000 && idleLooks < 3) {
        QThread::msleep(100);
        ASSERT_EQ(program.state(), QProcess::Running);
        if (!unpacked) {
            QDirIterator it(app.file("TEMP"), {QStringLiteral("VeDividi.ini")}, QDir::Files,
                            QDirIterator::Subdirectories);
            unpacked = it.hasNext();
            continue;
        }
        idleLooks = Idle(program.processId(), ticks) ? idleLooks + 1 : 0;
    }
    ASSERT_EQ(idleLooks, 3) << "the program never settled with the recipe shown";

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(app.file("Kitchora.run")));
    const QStringList ini =
        QString::fromUtf8(app.read("StartUp.ini")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(ini.size(), 10);
    EXPECT_TRUE(ini.contains(QStringLiteral("ICONDLGVISIBLE = 0")));
    EXPECT_EQ(TitleIn(app.file("RECOVERY/new")), QStringLiteral("肉じゃが"));

    // The next start offers it back.
    Shell s(app.path());
    TFormMain &f = s.start();
    s.dialogs.answerMessage(MessageResult::Yes);
    f.FormActivate();
    EXPECT_EQ(f.recipePage()->dishNameEdit()->text(), QStringLiteral("肉じゃが"));
    EXPECT_EQ(f.recipePage()->methodMemo()->lines(), QStringList{QStringLiteral("弱火で煮込む")});
    EXPECT_TRUE(f.recipePage()->isChanged());
    f.recipePage()->setChanged(false);
    f.close();
}
