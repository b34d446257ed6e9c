// The run-lock between real processes: a start of the window in a process of
// its own (kitchora_runhelper) holds it, is killed, or races other starts.
#include "shellfixture.h"

#include <QDirIterator>
#include <QProcess>

#include <csignal>
#include <memory>
#include <vector>

namespace {

const QByteArray AcceptedIni = "WIN_LEFT = 100\r\nWIN_TOP = 0\r\nWIN_WIDTH = 800\r\nWIN_HEIGHT = 1000\r\n"
                               "ICONDLGVISIBLE = 0\r\nAPPMODE = 1\r\n";

// A start of the window in another process over `folder`. It runs
// FormCreate as soon as no one holds the gate file exclusively.
class OtherStart {
public:
    OtherStart(const QString &folder, const QString &gate, bool spawnChild = false)
    {
        QStringList args{folder, gate};
        if (spawnChild)
            args << QStringLiteral("spawn");
        m_process.start(QStringLiteral(KITCHORA_RUNHELPER), args);
        EXPECT_TRUE(m_process.waitForStarted(10000));
        EXPECT_EQ(line(), QStringLiteral("ready"));
    }
    ~OtherStart()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    // The next line it prints.
    QString line()
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(20000))
                return QStringLiteral("(no answer)");
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // Closes its window as the user does, and waits for the end.
    void close()
    {
        m_process.closeWriteChannel();
        EXPECT_TRUE(m_process.waitForFinished(20000));
        EXPECT_EQ(m_process.exitCode(), 0);
    }
    // Ends it as a crash or `kill -9` does.
    void kill()
    {
        m_process.kill();
        EXPECT_TRUE(m_process.waitForFinished(10000));
        EXPECT_EQ(m_process.exitStatus(), QProcess::CrashExit);
    }

private:
    QProcess m_process;
};

QStringList Below(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

} // namespace

TEST(RunLock, ALockLeftByAKilledRunDoesNotBlockTheNextStart)
{
    Shell s;
    s.tmp.write("StartUp.ini", AcceptedIni);
    s.tmp.write("gate", "");
    OtherStart first(s.tmp.path(), s.tmp.file("gate"), true);
    ASSERT_EQ(first.line(), QStringLiteral("running"));
    // It started a program of its own that lives on after it, as a browser
    // opened for the help does.
    const QString child = first.line();
    ASSERT_TRUE(child.startsWith(QStringLiteral("child "))) << child.toStdString();
    const pid_t childPid = pid_t(child.mid(6).toLongLong());
    ASSERT_GT(childPid, 0);
    struct ChildEnd {
        pid_t pid;
        ~ChildEnd() { ::kill(pid, SIGKILL); }
    } childEnd{childPid};

    // While it runs, a second start only warns and changes nothing.
    s.tmp.write("TEMP/kitchora-running/20260101000000/Memo1.txt", "the running copy's import");
    const QByteArray lockBytes = s.tmp.read("Kitchora.run");
    const QDateTime lockTime = QFileInfo(s.tmp.file("Kitchora.run")).lastModified();
    const QStringList temp = Below(s.tmp.file("TEMP"));
    {
        TFormMain &f = s.start();
        EXPECT_TRUE(f.runStart().DUPLICATIONRUN);
        f.FormActivate();
        EXPECT_EQ(s.dialogs.messageTexts(), QStringList{DuplicateWarning()});
        f.close();
    }
    EXPECT_EQ(s.tmp.read("Kitchora.run"), lockBytes);
    EXPECT_EQ(QFileInfo(s.tmp.file("Kitchora.run")).lastModified(), lockTime);
    EXPECT_EQ(s.tmp.read("StartUp.ini"), AcceptedIni);
    EXPECT_EQ(Below(s.tmp.file("TEMP")), temp);

    // Killed: its file stays behind, but not its lock, and the program it
    // started does not keep it either.
    first.kill();
    ASSERT_EQ(::kill(childPid, 0), 0) << "the child is still running";
    ASSERT_TRUE(s.locked());
    s.dialogs.asked.clear();
    TFormMain &g = s.start();
    EXPECT_FALSE(g.runStart().DUPLICATIONRUN);
    g.FormActivate();
    EXPECT_TRUE(s.dialogs.asked.isEmpty()) << s.dialogs.messageTexts().join('|').toStdString();
    EXPECT_EQ(s.tmp.read("Kitchora.run"), QByteArray("Kitchora\r\n"));
    EXPECT_FALSE(QFileInfo::exists(s.tmp.file("TEMP/kitchora-running"))) << "what the killed run left in TEMP goes";

    // This run now holds it: a further start is the second one.
    OtherStart later(s.tmp.path(), s.tmp.file("gate"));
    EXPECT_EQ(later.line(), QStringLiteral("second"));
    later.close();
    EXPECT_TRUE(s.locked());
    g.close();
    EXPECT_FALSE(s.locked());
}

TEST(RunLock, OfStartsAtTheSameMomentExactlyOneRuns)
{
    constexpr int Starts = 3;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        TempFolder folder;
        // What an earlier run left in TEMP keeps a start busy for a moment.
        for (int i = 0; i < 400; ++i)
            folder.write(QStringLiteral("TEMP/left/%1.txt").arg(i), "x");
        // All wait at the gate, then go at once.
        RunLock gate;
        ASSERT_TRUE(gate.take(folder.file("gate")));
        std::vector<std::unique_ptr<OtherStart>> starts;
        for (int i = 0; i < Starts; ++i)
            starts.push_back(std::make_unique<OtherStart>(folder.path(), folder.file("gate")));
        gate.release();
        int running = 0;
        for (auto &start : starts) {
            const QString answer = start->line();
            EXPECT_TRUE(answer == QLatin1String("running") || answer == QLatin1String("second"))
                << answer.toStdString();
            running += answer == QLatin1String("running");
        }
        EXPECT_EQ(running, 1);
        // The one that runs removes the file when it closes; the others
        // leave it alone.
        for (auto &start : starts)
            start->close();
        EXPECT_FALSE(QFileInfo::exists(folder.file("Kitchora.run")));
    }
}
