// Backups taken while another process keeps saving recipes through the
// store: every recipe of every backup restores whole, all its files from
// one save.
#include "crashgen.h"

#include "store/recipebackup.h"
#include "store/recipeindex.h"
#include "support/fakedesktop.h"
#include "support/tempfolder.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The process environment, handed on to the spawned helper.
extern char **environ;

namespace {

// The save helper, running until it is killed; its journal goes to a file.
class Saver {
public:
    // Starts the save helper on the app folder, with its standard output going into the truncated
    // journal file; run number 7 gives generations 700000, 700001 and so on.
    Saver(const QString &app, const QString &journal)
    {
        const QByteArray exe = KITCHORA_CRASHSAVER;
        const QByteArray folder = QFile::encodeName(app);
        const QByteArray out = QFile::encodeName(journal);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        char run[] = "7";
        char *args[] = {const_cast<char *>(exe.constData()), const_cast<char *>(folder.constData()), run, nullptr};
        // A failed spawn leaves m_pid at -1, so running() reports false.
        if (posix_spawn(&m_pid, exe.constData(), &actions, nullptr, args, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    // Kills the helper even when an assertion ends the test early.
    ~Saver() { stop(); }
    bool running() const { return m_pid > 0; }
    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// Finished saves so far, counted as "\nsaved "; the ready line always comes first, so each saved
// line has a newline before it. An unreadable journal counts 0.
int SavesIn(const QString &journal)
{
    QFile f(journal);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("\nsaved ")) : 0;
}

} // namespace

TEST(BackupRace, EveryRecipeOfABackupTakenDuringSavesRestoresWhole)
{
    TempFolder tmp;
    FakeDesktop desktop;
    RecipeBackup backup(tmp.folders, desktop);
    const QString journal = tmp.file("journal.txt");
    Saver saver(tmp.path(), journal);
    ASSERT_TRUE(saver.running());

    // Four recipes and more before the first backup.
    QElapsedTimer waited;
    waited.start();
    // The helper makes new recipes while fewer than four exist, so six saves mean at least four
    // recipes; polls every 10 ms for at most a minute.
    while (SavesIn(journal) < 6 && waited.elapsed() < 60000)
        ::usleep(10000);
    ASSERT_GE(SavesIn(journal), 6);

    const int firstSaves = SavesIn(journal);
    QStringList backups;
    // Backups one after another until the saver has saved a good many
    // times meanwhile.
    for (int i = 0; i < 10 || (SavesIn(journal) - firstSaves < 20 && i < 200); ++i) {
        const QString file = tmp.file(QStringLiteral("backup%1.zip").arg(i));
        backup.backup(file);
        backups << file;
    }
    const int saves = SavesIn(journal) - firstSaves;
    saver.stop();
    // Checks that saves really ran alongside the backups.
    EXPECT_GE(saves, 20);

    const QStringList files = {QStringLiteral("Memo1.txt"), QStringLiteral("Memo2.txt"), QStringLiteral("Memo3.txt"),
                               QStringLiteral("Memo4.txt")};
    int mixed = 0, recipes = 0;
    for (const QString &file : std::as_const(backups)) {
        TempFolder into;
        RecipeIndex index(into.folders, desktop);
        // Each backup is restored into its own empty folder, so recipes from different backups
        // cannot mix.
        const RestoreSummary s = RecipeBackup(into.folders, desktop).restore(file, into.folders.TEMP_FOLDER, index);
        EXPECT_GE(s.added, 4);
        const QStringList ids = QDir(into.folders.DATA_FOLDER).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &id : ids) {
            const QString folder = into.folders.DATA_FOLDER + id + QLatin1Char('/');
            ++recipes;
            const qint64 g = crashgen::GenerationOf(folder, QStringLiteral("VeDividi.ini"));
            // The image holds the generation modulo 40000 and the thumbnail only proves it is
            // whole; the settings file and all four memos must name the same generation.
            bool whole = g >= 0 && crashgen::GenerationOf(folder, QStringLiteral("image.jpg")) == g % 40000 &&
                         crashgen::GenerationOf(folder, QStringLiteral("Thumbnail.bmp")) == 0;
            for (const QString &memo : files)
                whole = whole && crashgen::GenerationOf(folder, memo) == g;
            if (!whole) {
                ++mixed;
                ADD_FAILURE() << QFileInfo(file).fileName().toStdString() << ": " << id.toStdString()
                              << " holds files of different saves";
            }
        }
    }
    EXPECT_EQ(mixed, 0) << "of " << recipes;
}
