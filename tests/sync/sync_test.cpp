// One notebook on two computers: two Syncthing instances, started and
// stopped here, share two data folders over 127.0.0.1 with every kind of
// discovery, relaying, NAT traversal and reporting off, and kitchora-tool
// works on each folder as it would on its own computer.
#include "common/recipefiles.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Each wait in eventually gives up after two minutes, long enough for both instances to find each
// other over loopback, scan and exchange a change.
constexpr int kSyncTimeoutMs = 120000;

// The outcome of one tool run. code stays -1 when the run timed out or did not end normally, so a
// test comparing it with 0 or 1 fails rather than passes.
struct Result {
    int code = -1;
    QString out;
    QString err;
    // Standard output split into lines with empty ones dropped, so the trailing newline of the
    // last line adds no empty entry and no output gives an empty list.
    QStringList lines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// Listening on port 0 lets the system choose a loopback port that is free; the server closes when
// it leaves scope, and the number is then given to one Syncthing instance to listen on.
quint16 FreePort()
{
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    return server.serverPort();
}

// Parent folders are made first, so a path deep inside a data folder or a Syncthing home can be
// written in one call.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A missing or unopenable file reads as empty bytes; the conflict check and log() treat it like an
// empty file.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One computer: a Syncthing home and a data folder.
struct Computer {
    // name labels the computer in failure messages and in the names of its files in the shared
    // temporary folder; home holds that instance's config.xml and log.txt; data is the folder the
    // two instances share.
    QString name;
    QString home;
    QString data;
    // Parsed in SetUp from the output of "syncthing generate"; writeConfig writes it into this
    // computer's configuration and into the peer's.
    QString id;
    // The port this instance listens on, which the peer's configuration dials.
    quint16 port = 0;
    // Null until start(), which stop() checks, so TearDown works even after a SetUp that failed
    // before starting anything.
    std::unique_ptr<QProcess> syncthing;

    // Runs the tool on this computer's data folder only, as it would run on that computer. A run
    // longer than two minutes is killed and returned with code -1 and no output.
    Result tool(const QStringList &args) const
    {
        QProcess p;
        p.start(QStringLiteral(KITCHORA_TOOL_PATH), QStringList{QStringLiteral("--data"), data} + args);
        Result r;
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        // A crash gives -1, never the exit code it happened to leave, so it cannot pass for
        // success.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // The recipe folders as the tool lists them: ID to title.
    QMap<QString, QString> recipes() const
    {
        QMap<QString, QString> listed;
        // Each line is "ID<TAB>title<TAB>keyword"; the ID is the key and the second field the
        // value, so a repeated ID keeps the later line's title.
        for (const QString &line : tool({QStringLiteral("list")}).lines())
            listed.insert(line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1, 1));
        return listed;
    }
    // Sorted by name and filtered by RecipeFiles::isRecipeFolderName, so .stfolder and any other
    // non-recipe entry drop out and the two computers' lists can be compared with ==.
    QStringList folders() const
    {
        QStringList names = QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        names.removeIf([](const QString &n) { return !RecipeFiles::isRecipeFolderName(n); });
        return names;
    }
};

// Each test gets two fresh computers under one temporary folder, their instances started in SetUp
// and stopped in TearDown.
class SyncedNotebook : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    Computer kitchen;
    Computer desk;

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Device IDs for both computers are gathered first, because each configuration names its
        // peer; only then are the two configurations written and the instances started.
        for (Computer *c : {&kitchen, &desk}) {
            c->name = c == &kitchen ? QStringLiteral("kitchen") : QStringLiteral("desk");
            c->home = tmp.filePath(c->name + QStringLiteral("/syncthing"));
            c->data = tmp.filePath(c->name + QStringLiteral("/DATA"));
            c->port = FreePort();
            // The marker Syncthing looks for before it touches a folder.
            ASSERT_TRUE(QDir().mkpath(c->data + QStringLiteral("/.stfolder")));
            // generate creates the home with its keys and prints the device ID;
            // --no-default-folder keeps it from adding a folder beside the shared one.
            QProcess generate;
            generate.start(QStringLiteral(SYNCTHING_PROGRAM),
                           {QStringLiteral("generate"), QStringLiteral("--home=") + c->home,
                            QStringLiteral("--no-default-folder")});
            ASSERT_TRUE(generate.waitForFinished(60000));
            const QString said = QString::fromUtf8(generate.readAllStandardOutput() + generate.readAllStandardError());
            // The ID is looked for in standard output and error together, so either stream may
            // carry it.
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Device ID: ([A-Z0-9-]+)")).match(said);
            ASSERT_TRUE(m.hasMatch()) << said.toStdString();
            c->id = m.captured(1);
        }
        writeConfig(kitchen, desk);
        writeConfig(desk, kitchen);
        start(kitchen);
        start(desk);
    }
    void TearDown() override
    {
        stop(kitchen);
        stop(desk);
    }

    // Writes one shared folder, "kitchora", listing both devices. The arguments fill %1 the data
    // folder, %2 this device, %3 the peer, %4 this port and %5 the peer's port; the peer is
    // dialled only at its loopback address. A rescan every 2 s and a 1 s watcher delay keep the
    // waits short.
    static void writeConfig(const Computer &self, const Computer &peer)
    {
        const QString config =
            QStringLiteral(
                "<configuration version=\"36\">\n"
                "  <folder id=\"kitchora\" label=\"kitchora\" path=\"%1\" type=\"sendreceive\"\n"
                "          rescanIntervalS=\"2\" fsWatcherEnabled=\"true\" fsWatcherDelayS=\"1\">\n"
                "    <device id=\"%2\"></device>\n"
                "    <device id=\"%3\"></device>\n"
                "    <minDiskFree unit=\"%\">0</minDiskFree>\n"
                "    <maxConflicts>10</maxConflicts>\n"
                "  </folder>\n"
                "  <device id=\"%2\" name=\"self\" compression=\"metadata\"><address>dynamic</address></device>\n"
                "  <device id=\"%3\" name=\"peer\" compression=\"metadata\">"
                "<address>tcp://127.0.0.1:%5</address></device>\n"
                "  <gui enabled=\"false\" tls=\"false\"><address>127.0.0.1:0</address></gui>\n"
                "  <options>\n"
                "    <listenAddress>tcp://127.0.0.1:%4</listenAddress>\n"
                "    <globalAnnounceEnabled>false</globalAnnounceEnabled>\n"
                "    <localAnnounceEnabled>false</localAnnounceEnabled>\n"
                "    <relaysEnabled>false</relaysEnabled>\n"
                "    <natEnabled>false</natEnabled>\n"
                "    <urAccepted>-1</urAccepted>\n"
                "    <crashReportingEnabled>false</crashReportingEnabled>\n"
                "    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>\n"
                "    <startBrowser>false</startBrowser>\n"
                "    <stunKeepaliveStartS>0</stunKeepaliveStartS>\n"
                "    <reconnectionIntervalS>1</reconnectionIntervalS>\n"
                "    <minHomeDiskFree unit=\"%\">0</minHomeDiskFree>\n"
                "  </options>\n"
                "</configuration>\n")
                .arg(self.data, self.id, peer.id, QString::number(self.port), QString::number(peer.port));
        WriteFile(self.home + QStringLiteral("/config.xml"), config.toUtf8());
    }
    // HOME points at the instance's own home, so nothing of the user's own setup is read. Output
    // is appended to log.txt, so after the desk is restarted in the conflict test its earlier log
    // is still there for failure messages.
    static void start(Computer &c)
    {
        c.syncthing = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("STNOUPGRADE"), QStringLiteral("1"));
        env.insert(QStringLiteral("STNODEFAULTFOLDER"), QStringLiteral("1"));
        env.insert(QStringLiteral("HOME"), c.home);
        c.syncthing->setProcessEnvironment(env);
        c.syncthing->setProcessChannelMode(QProcess::MergedChannels);
        c.syncthing->setStandardOutputFile(c.home + QStringLiteral("/log.txt"), QIODevice::Append);
        c.syncthing->start(QStringLiteral(SYNCTHING_PROGRAM),
                           {QStringLiteral("serve"), QStringLiteral("--home=") + c.home, QStringLiteral("--no-browser"),
                            QStringLiteral("--no-restart"), QStringLiteral("--no-upgrade")});
        ASSERT_TRUE(c.syncthing->waitForStarted(30000));
    }
    // Ends the instance this test started, by its own process.
    static void stop(Computer &c)
    {
        if (!c.syncthing || c.syncthing->state() == QProcess::NotRunning)
            return;
        c.syncthing->terminate();
        if (!c.syncthing->waitForFinished(15000)) {
            c.syncthing->kill();
            c.syncthing->waitForFinished(5000);
        }
    }
    // The last 3000 characters of the log, added to failure messages so a wait that timed out
    // shows what the instance was doing.
    static QString log(const Computer &c)
    {
        return QString::fromUtf8(ReadFile(c.home + QStringLiteral("/log.txt"))).right(3000);
    }
    // Waits until WHAT holds, at most the sync timeout.
    bool eventually(const std::function<bool()> &what)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kSyncTimeoutMs) {
            if (what())
                return true;
            QThread::msleep(500);
        }
        return what();
    }
    // Writes a one-recipe .mmf file named after the computer, imports it and returns the first
    // field of the first output line, the new recipe's ID; it is empty when the tool printed
    // nothing.
    QString importOne(Computer &c, const QString &title)
    {
        const QString file = tmp.filePath(c.name + QStringLiteral("-one.mmf"));
        WriteFile(file, "MMMMM----- Recipe via Meal-Master (tm) v8.05\n      Title: " + title.toUtf8() +
                            "\n Categories: Test\n\n      1    egg\n\n  Boil it.\nMMMMM\n");
        const Result r = c.tool({QStringLiteral("import"), file});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return r.lines().value(0).section(QLatin1Char('\t'), 0, 0);
    }
    // No file one computer derives for itself is in either data folder.
    void expectNoDerivedFiles()
    {
        // Files ending in .cache, .order or .lock are what one computer derives for itself; one
        // inside a shared data folder would be carried to the other computer.
        for (const Computer *c : {&kitchen, &desk}) {
            QDirIterator it(c->data, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString name = it.next();
                EXPECT_FALSE(name.endsWith(QLatin1String(".cache")) || name.endsWith(QLatin1String(".order")) ||
                             name.endsWith(QLatin1String(".lock")))
                    << name.toStdString();
            }
        }
    }
};

} // namespace

TEST_F(SyncedNotebook, ARecipeSavedOnOneIsListedOnTheOtherAndGoesWhenDeleted)
{
    const QString id = importOne(kitchen, QStringLiteral("Miso Soup"));
    ASSERT_FALSE(id.isEmpty());
    // The desk sees the recipe only after the kitchen's instance noticed the new folder and sent
    // it; the wait fails with the desk's log.
    EXPECT_TRUE(eventually([&] { return desk.recipes().value(id) == QLatin1String("Miso Soup"); }))
        << log(desk).toStdString();
    // check on the desk exits 0: what arrived is a complete recipe.
    EXPECT_EQ(desk.tool({QStringLiteral("check")}).code, 0);
    expectNoDerivedFiles();

    // The folder is removed by hand, not through the tool; Syncthing carries the deletion and the
    // desk's list is then empty.
    ASSERT_TRUE(QDir(kitchen.data + QLatin1Char('/') + id).removeRecursively());
    EXPECT_TRUE(eventually([&] { return !QFileInfo::exists(desk.data + QLatin1Char('/') + id); }));
    EXPECT_TRUE(desk.recipes().isEmpty());
}

TEST_F(SyncedNotebook, ARecipeChangedOnBothBecomesAConflictThatCheckNamesAndKeepsBoth)
{
    const QString id = importOne(kitchen, QStringLiteral("Miso Soup"));
    const QString memo = QLatin1Char('/') + id + QStringLiteral("/Memo2.txt");
    // The memo must have arrived on the desk before it is stopped, or there would be no shared
    // starting version to conflict over.
    ASSERT_TRUE(eventually([&] { return QFileInfo::exists(desk.data + memo); })) << log(desk).toStdString();
    QThread::msleep(3000); // the desk has noted what it received

    // The desk is off while both computers change the same text.
    stop(desk);
    WriteFile(desk.data + memo, "the desk's version\r\n");
    QThread::msleep(1100); // the kitchen's change is the later one
    WriteFile(kitchen.data + memo, "the kitchen's version\r\n");
    start(desk);

    // The files of the recipe folder that RecipeFiles::conflictOriginal maps back to Memo2.txt;
    // Memo2.txt itself and every other file are dropped.
    auto conflictOn = [&](const Computer &c) {
        QStringList copies = QDir(c.data + QLatin1Char('/') + id).entryList(QDir::Files);
        copies.removeIf(
            [](const QString &n) { return RecipeFiles::conflictOriginal(n) != QLatin1String("Memo2.txt"); });
        return copies;
    };
    ASSERT_TRUE(eventually([&] { return !conflictOn(kitchen).isEmpty() && !conflictOn(desk).isEmpty(); }))
        << log(desk).toStdString();
    for (const Computer *c : {&kitchen, &desk}) {
        // Both versions are on disk until the cook keeps one.
        const QStringList copies = conflictOn(*c);
        // The memo itself goes in first, then every conflict copy, so the test passes whichever
        // version kept the original name.
        QByteArrayList versions{ReadFile(c->data + memo)};
        for (const QString &copy : copies)
            versions << ReadFile(c->data + QLatin1Char('/') + id + QLatin1Char('/') + copy);
        EXPECT_TRUE(versions.contains("the desk's version\r\n")) << c->name.toStdString();
        EXPECT_TRUE(versions.contains("the kitchen's version\r\n")) << c->name.toStdString();
        const Result check = c->tool({QStringLiteral("check")});
        // check exits 1 and names the first conflict copy in its output.
        EXPECT_EQ(check.code, 1) << c->name.toStdString();
        EXPECT_TRUE(check.out.contains(copies.value(0))) << check.out.toStdString();
        // Still one recipe, not two.
        EXPECT_EQ(c->recipes().keys(), QStringList{id});
    }
}

TEST_F(SyncedNotebook, TheSameFileImportedOnBothAtOnceMakesDistinctRecipes)
{
    // Two hundred recipes, "Dish 0" to "Dish 199", in one .mmf file.
    QByteArray box;
    for (int i = 0; i < 200; ++i)
        box += "MMMMM----- Recipe via Meal-Master (tm) v8.05\n      Title: Dish " + QByteArray::number(i) +
               "\n\n      1    egg\n\n  Cook.\nMMMMM\n";
    const QString file = tmp.filePath(QStringLiteral("box.mmf"));
    WriteFile(file, box);

    // Both at once, each into its own data folder.
    QProcess a;
    QProcess b;
    a.start(QStringLiteral(KITCHORA_TOOL_PATH),
            {QStringLiteral("--data"), kitchen.data, QStringLiteral("import"), file});
    b.start(QStringLiteral(KITCHORA_TOOL_PATH), {QStringLiteral("--data"), desk.data, QStringLiteral("import"), file});
    // Both processes are started before either is waited for, so the two imports overlap in time.
    ASSERT_TRUE(a.waitForFinished(120000) && b.waitForFinished(120000));
    ASSERT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    ASSERT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();

    // 200 recipes from each computer make 400 folders on each only if no ID made in the kitchen
    // equals one made at the desk, since two recipes with one ID would share one folder.
    EXPECT_TRUE(eventually([&] {
        return kitchen.folders().size() == 400 && desk.folders().size() == 400 && kitchen.recipes().size() == 400 &&
               desk.recipes().size() == 400;
    })) << kitchen.folders().size()
        << " / " << desk.folders().size() << "\n"
        << log(desk).toStdString();
    // The same folder names on both sides, in the same order.
    EXPECT_EQ(kitchen.folders(), desk.folders());
    for (const Computer *c : {&kitchen, &desk}) {
        const Result check = c->tool({QStringLiteral("check")});
        EXPECT_EQ(check.code, 0) << c->name.toStdString() << "\n" << check.out.left(2000).toStdString();
    }
    expectNoDerivedFiles();
}
