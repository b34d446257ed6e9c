// A process saving recipes in a loop is killed (SIGKILL) at random moments.
// After every kill each recipe folder opens, each of its files is the version
// of the last finished save or of the save that was running (never torn), no
// saved recipe is lost, and the rebuilt index matches the folders.
//
// KITCHORA_CRASH_KILLS sets the number of kills (200 by default).
#include "crashgen.h"
#include "storerig.h"

#include "common/errors.h"
#include "common/picture.h"
#include "common/textfile.h"
#include "support/tempfolder.h"

#include <QMap>
#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Runs the helper until it says it is ready, lets it save for `delayUs`
// microseconds, kills it and returns its journal.
QStringList RunAndKill(const QString &app, qint64 run, int delayUs)
{
    int out[2];
    if (::pipe(out) != 0)
        return {QStringLiteral("pipe failed")};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const QByteArray exe = KITCHORA_CRASHSAVER;
    const QByteArray folder = QFile::encodeName(app);
    const QByteArray number = QByteArray::number(run);
    char *args[] = {const_cast<char *>(exe.constData()), const_cast<char *>(folder.constData()),
                    const_cast<char *>(number.constData()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.constData(), &actions, nullptr, args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return {QStringLiteral("spawn failed")};
    }

    QByteArray text;
    char buffer[4096];
    while (!text.contains("ready\n")) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, n);
    }
    ::usleep(useconds_t(delayUs));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, n);
    }
    ::close(out[0]);
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && !text.endsWith('\n'))
        lines.removeLast(); // a line cut by the kill
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL))
        lines << QStringLiteral("ended by itself, status %1").arg(status);
    return lines;
}

bool Allowed(const QString &file, qint64 found, const QSet<qint64> &possible)
{
    if (found < 0)
        return false;
    if (file == QLatin1String("Thumbnail.bmp"))
        return true;
    for (const qint64 g : possible)
        if (file == QLatin1String("image.jpg") ? g % 40000 == found : g == found)
            return true;
    return false;
}

TEST(Crash, KilledWhileSavingLosesNoRecipeAndTearsNoFile)
{
    const int kills =
        qEnvironmentVariableIsSet("KITCHORA_CRASH_KILLS") ? qEnvironmentVariableIntValue("KITCHORA_CRASH_KILLS") : 200;
    TempFolder tmp;
    StoreRig rig(tmp.folders);
    QRandomGenerator random(20261213);
    const QStringList files = {QStringLiteral("VeDividi.ini"), QStringLiteral("Memo1.txt"), QStringLiteral("Memo2.txt"),
                               QStringLiteral("Memo3.txt"),    QStringLiteral("Memo4.txt"), QStringLiteral("image.jpg"),
                               QStringLiteral("Thumbnail.bmp")};

    // For each recipe, the generations its files may hold: the last finished
    // save, and any save that was running when the helper died.
    QMap<QString, QSet<qint64>> possible;
    QSet<QString> complete; // recipes with one finished save: nothing may be missing
    int midSave = 0, saves = 0, lost = 0;
    for (int k = 1; k <= kills; ++k) {
        const QStringList journal = RunAndKill(tmp.path(), k, int(random.bounded(100000)));
        QString pendingId;
        qint64 pending = -1;
        for (const QString &line : journal) {
            const QStringList w = line.split(QLatin1Char(' '));
            if (w.value(0) == QLatin1String("begin")) {
                pendingId = w.at(1);
                pending = w.at(2).toLongLong();
                if (pendingId != QLatin1String("new"))
                    possible[pendingId].insert(pending);
            } else if (w.value(0) == QLatin1String("saved")) {
                possible[w.at(1)] = {w.at(2).toLongLong()};
                complete.insert(w.at(1));
                pending = -1;
                ++saves;
            } else if (!line.isEmpty() && line != QLatin1String("ready")) {
                FAIL() << "helper: " << line.toStdString();
            }
        }
        if (pending >= 0)
            ++midSave;

        const QStringList ids = QDir(tmp.folders.DATA_FOLDER).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &id : ids) {
            if (!possible.contains(id)) {
                // The first save of a new recipe, cut short.
                ASSERT_TRUE(pendingId == QLatin1String("new")) << id.toStdString();
                possible[id] = {pending};
            }
            const QString folder = tmp.folders.DATA_FOLDER + id + QLatin1Char('/');
            bool whole = true;
            for (const QString &file : files) {
                if (!QFileInfo::exists(folder + file)) {
                    whole = whole && !complete.contains(id);
                    continue;
                }
                const qint64 g = crashgen::GenerationOf(folder, file);
                if (!Allowed(file, g, possible.value(id))) {
                    whole = false;
                    ADD_FAILURE() << "kill " << k << ": " << id.toStdString() << "/" << file.toStdString()
                                  << " is torn or of another save (" << g << ")";
                }
            }
            try {
                EXPECT_TRUE(rig.store.OPENRECIPE(tmp.folders.DATA_FOLDER + id));
            } catch (const KitchoraError &e) {
                whole = false;
                ADD_FAILURE() << "kill " << k << ": " << id.toStdString()
                              << " does not open: " << e.message().toStdString();
            }
            if (!whole && complete.contains(id))
                ++lost;
        }
        for (const QString &id : std::as_const(complete))
            if (!ids.contains(id)) {
                ++lost;
                ADD_FAILURE() << "kill " << k << ": recipe " << id.toStdString() << " vanished";
            }

        // The index file is whole, and once rebuilt lists every folder once
        // under the title its settings file holds. Before the first save has
        // written it there is none yet: the program builds it at start.
        if (!complete.isEmpty() || QFileInfo::exists(tmp.folders.INDEXFILENAME)) {
            EXPECT_NO_THROW(ReadTextLines(tmp.folders.INDEXFILENAME)) << "kill " << k;
        }
        rig.index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
        ASSERT_EQ(rig.index.OPENINDEX(QString()), ids.size()) << "kill " << k;
        const VeDividiMenu &menu = rig.index.RECIPEMENU;
        for (qint32 i = 0; i < menu.COUNT; ++i) {
            QString keyword;
            EXPECT_EQ(menu.NAME.at(i),
                      RecipeSettings::GETTITLEONINIFILE(
                          tmp.folders.DATA_FOLDER + menu.RECIPEDIR.at(i) + QStringLiteral("/VeDividi.ini"), keyword));
        }
        EXPECT_EQ(QSet<QString>(menu.RECIPEDIR.begin(), menu.RECIPEDIR.begin() + menu.COUNT),
                  QSet<QString>(ids.begin(), ids.end()));
    }
    std::printf("[ crash ] %d kills, %d during a save, %d saves finished, %d recipes, %d lost\n", kills, midSave, saves,
                int(complete.size()), lost);
    EXPECT_EQ(lost, 0);
    EXPECT_GT(midSave, kills / 4) << "too few kills landed during a save";
}

} // namespace
