// Faults from the disk and from other users' files: a full disk, a read-only
// data folder, a recipe folder that vanishes, junk where the program expects
// its own files, and a TEMP that cannot be emptied. A save either completes
// or fails with a clear message; no file saved earlier is ever torn.
#include "mounts.h"
#include "storerig.h"

#include "common/appfolder.h"
#include "common/errors.h"
#include "common/picture.h"
#include "common/textfile.h"
#include "store/recipebackup.h"
#include "support/tempfolder.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// Every file below `folder` with its bytes, by path relative to it.
QMap<QString, QByteArray> Snapshot(const QString &folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        out.insert(base.relativeFilePath(path), f.readAll());
    }
    return out;
}

// Random pixels, so that the photo takes real room on the disk.
QImage Noise(int w, int h, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage img = NewPicture(w, h);
    for (int y = 0; y < h; ++y) {
        uchar *line = img.scanLine(y);
        for (int x = 0; x < w * 3; ++x)
            line[x] = uchar(random.bounded(256));
    }
    return img;
}

QByteArray Junk(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (char &c : out)
        c = char(random.bounded(256));
    return out;
}

// The files of a saved recipe, as they must be after a save of the page as
// it is now: each one whole.
void ExpectWholeRecipe(const QString &folder, const QStringList &memo, const QString &title)
{
    const QStringList ini = ReadTextLines(folder + QStringLiteral("VeDividi.ini"));
    ASSERT_EQ(ini.size(), 90);
    QString keyword;
    EXPECT_EQ(RecipeSettings::GETTITLEONINIFILE(folder + QStringLiteral("VeDividi.ini"), keyword), title);
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(ReadTextLines(folder + QStringLiteral("Memo%1.txt").arg(n)), memo) << n;
    EXPECT_NO_THROW(LoadJpeg(folder + QStringLiteral("image.jpg")));
    const QImage thumb = LoadBmp(folder + QStringLiteral("Thumbnail.bmp"));
    EXPECT_EQ(qMax(thumb.width(), thumb.height()), 48);
}

struct ToolRun {
    bool crashed = false;
    int code = -1;
    QString out;
    QString err;
};

// kitchora-tool on the data folder DATA; killed after KILLAFTERMS when that
// is given.
ToolRun RunTool(const QString &data, const QStringList &args, int killAfterMs = -1)
{
    QProcess p;
    p.start(QStringLiteral(KITCHORA_TOOL_PATH), QStringList{QStringLiteral("--data"), data} + args);
    EXPECT_TRUE(p.waitForStarted());
    if (killAfterMs < 0 || !p.waitForFinished(killAfterMs)) {
        if (killAfterMs >= 0)
            p.kill();
        EXPECT_TRUE(p.waitForFinished(120000));
    }
    return {p.exitStatus() == QProcess::CrashExit, p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// What a data folder shows after a restore that may have failed: no empty
// recipe folder and none named like the index, each recipe of the backup
// (known by its title) at most once, and a list the tool can read. Returns
// the titles held.
QStringList ExpectRestoredAtMostOnce(const QString &data, const QStringList &backupTitles)
{
    QStringList titles;
    for (const QString &id : QDir(data).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_FALSE(id.startsWith(QLatin1String("VeDividi.idx"), Qt::CaseInsensitive));
        const QString ini = data + id + QStringLiteral("/VeDividi.ini");
        EXPECT_TRUE(QFileInfo(ini).isFile()) << "a recipe folder without its settings file";
        QString keyword;
        if (QFileInfo(ini).isFile())
            titles << RecipeSettings::GETTITLEONINIFILE(ini, keyword);
    }
    for (const QString &title : backupTitles)
        EXPECT_LE(titles.count(title), 1) << title.toStdString() << " came in twice";
    // Listed from a copy, so that a disk kept full for the test does not
    // keep the index from being written: what counts is what the folder
    // holds.
    TempFolder copy;
    QDirIterator it(data, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = copy.folders.DATA_FOLDER + QDir(data).relativeFilePath(from);
        if (it.fileInfo().isDir())
            EXPECT_TRUE(QDir().mkpath(to));
        else
            EXPECT_TRUE(QFile::copy(from, to)) << to.toStdString();
    }
    const ToolRun listed = RunTool(copy.folders.DATA_FOLDER, {QStringLiteral("list")});
    EXPECT_FALSE(listed.crashed);
    EXPECT_EQ(listed.code, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.out.count(QLatin1Char('\n')), titles.size()) << listed.out.toStdString();
    return titles;
}

// Names the store itself leaves in a recipe folder, and the index with its
// lock file in the data folder.
bool OwnFile(const QString &relative)
{
    static const QStringList own = {QStringLiteral("VeDividi.ini"), QStringLiteral("Memo1.txt"),
                                    QStringLiteral("Memo2.txt"),    QStringLiteral("Memo3.txt"),
                                    QStringLiteral("Memo4.txt"),    QStringLiteral("image.jpg"),
                                    QStringLiteral("Thumbnail.bmp")};
    return relative == QLatin1String("VeDividi.idx") || relative == QLatin1String("VeDividi.idx.lock") ||
           own.contains(relative.section(QLatin1Char('/'), -1));
}

class Faults : public ::testing::Test {
protected:
    QString data(const QString &relative = QString()) const { return tmp.folders.DATA_FOLDER + relative; }

    // Saves a new recipe with these memo lines; returns its ID.
    QString saveNew(StoreRig &rig, const QString &title, const QStringList &memo)
    {
        rig.store.DEFAULTRECIPE();
        rig.fill(title, memo);
        EXPECT_TRUE(rig.store.SAVERECIPE(false));
        return rig.shown.CURRECIPEDIR;
    }

    TempFolder tmp;
};

// The disk fills at every point of a save in turn: each attempt either saves
// or throws a FileError naming the file; the recipe's files and the index
// stay whole (the old or the new version), and no scrap is left behind.
TEST_F(Faults, FullDiskAtAnyPointOfASaveLeavesEveryFileWhole)
{
    REQUIRE_MOUNTS();
    Mounts mounts;
    ASSERT_MOUNTED(mounts.tmpfs(data(), 2 * 1024 * 1024));
    StoreRig rig(tmp.folders);
    const QStringList oldMemo = {QStringLiteral("古い行"), QString(3000, QLatin1Char('o'))};
    const QString id = saveNew(rig, QStringLiteral("古いカレー"), oldMemo);
    const QString other = saveNew(rig, QStringLiteral("肉じゃが"), {QStringLiteral("そのまま")});
    const QString folder = data(id + QLatin1Char('/'));
    const auto otherFiles = Snapshot(data(other));

    // The recipe to save: a photo of noise, so the save needs many pages.
    ASSERT_TRUE(rig.store.OPENRECIPE(data(id)));
    rig.shown.CURRECIPEDIR = id;
    const QStringList newMemo = {QStringLiteral("新しい行"), QString(9000, QLatin1Char('n'))};
    rig.fill(QStringLiteral("新しいカレー"), newMemo);
    rig.showUnfiledPhoto(Noise(200, 150, 7));

    // Fill the disk, then give back one page at a time.
    QFile filler(data(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    qint64 size = QFileInfo(filler).size();

    int failures = 0;
    bool saved = false;
    while (!saved && size > 0) {
        const auto before = Snapshot(folder);
        try {
            saved = rig.store.SAVERECIPE(false);
            ASSERT_TRUE(saved);
        } catch (const FileError &e) {
            ++failures;
            EXPECT_TRUE(e.message().contains(data())) << e.message().toStdString();
            EXPECT_TRUE(rig.held.isChanged());
        }
        // Every file is the old one or the new one, in full.
        const auto after = Snapshot(folder);
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            EXPECT_TRUE(OwnFile(it.key())) << "scrap left behind";
            if (before.value(it.key()) == it.value())
                continue;
            if (it.key().startsWith(QLatin1String("Memo")))
                EXPECT_EQ(ReadTextLines(folder + it.key()), newMemo);
            else if (it.key() == QLatin1String("VeDividi.ini"))
                EXPECT_EQ(it.value(), EncodeTextLines(rig.settings.iniLines()));
            else if (it.key() == QLatin1String("image.jpg"))
                EXPECT_EQ(it.value(), EncodeJpeg(rig.shown.photo()));
            else
                EXPECT_NO_THROW(DecodeBmp(it.value()));
        }
        for (const QString &name : Snapshot(data()).keys())
            EXPECT_TRUE(OwnFile(name) || name == QLatin1String("filler")) << name.toStdString();
        const QStringList index = ReadTextLines(tmp.folders.INDEXFILENAME);
        EXPECT_EQ(index.size(), 2);
        size = qMax<qint64>(0, size - 4096);
        ASSERT_TRUE(filler.resize(size));
    }
    EXPECT_TRUE(saved);
    std::printf("[ full disk ] %d saves failed on a full disk before one fitted, no file torn\n", failures);
    EXPECT_GT(failures, 3) << "the disk never filled in the middle of a save";
    ExpectWholeRecipe(folder, newMemo, QStringLiteral("新しいカレー"));
    EXPECT_EQ(Snapshot(data(other)), otherFiles);
}

// A first save on a full disk fails clearly; once there is room it saves, and
// the rebuilt index lists every recipe once.
TEST_F(Faults, FirstSaveOnAFullDiskFailsThenSavesOnceThereIsRoom)
{
    REQUIRE_MOUNTS();
    Mounts mounts;
    ASSERT_MOUNTED(mounts.tmpfs(data(), 512 * 1024));
    StoreRig rig(tmp.folders);
    const QString first = saveNew(rig, QStringLiteral("一つ目"), {QStringLiteral("a")});
    const auto firstFiles = Snapshot(data(first));

    QFile filler(data(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    while (filler.write(QByteArray(4096, 'f')) == 4096 && filler.flush()) {
    }
    filler.close();

    rig.store.DEFAULTRECIPE();
    rig.fill(QStringLiteral("二つ目"), {QStringLiteral("b")});
    EXPECT_THROW(rig.store.SAVERECIPE(false), FileError);
    EXPECT_TRUE(rig.held.isChanged());
    EXPECT_EQ(Snapshot(data(first)), firstFiles);
    EXPECT_EQ(ReadTextLines(tmp.folders.INDEXFILENAME).size(), 1);

    ASSERT_TRUE(filler.remove());
    EXPECT_TRUE(rig.store.SAVERECIPE(false));
    rig.index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    EXPECT_EQ(rig.index.OPENINDEX(QString()), 2);
    EXPECT_EQ(QSet<QString>(rig.index.RECIPEMENU.RECIPEDIR.begin(), rig.index.RECIPEMENU.RECIPEDIR.end()),
              (QSet<QString>{first, rig.shown.CURRECIPEDIR}));
}

// A backup of three recipes, one of whose IDs the data folder to restore
// into holds with another recipe, and a top folder named like the index
// (written by a backup that takes the index to be another file).
struct RestoreFixture {
    TempFolder from;
    QString backup = from.file(QStringLiteral("all.zip"));
    const QStringList titles = {QStringLiteral("親子丼"), QStringLiteral("味噌汁"), QStringLiteral("肉じゃが")};
    QString firstId;

    void make()
    {
        StoreRig rig(from.folders);
        for (const QString &title : titles) {
            rig.desktop.clock = rig.desktop.clock.addSecs(1);
            rig.store.DEFAULTRECIPE();
            rig.fill(title, {title + QStringLiteral(" の作り方")});
            ASSERT_TRUE(rig.store.SAVERECIPE(false));
            if (firstId.isEmpty())
                firstId = rig.shown.CURRECIPEDIR;
        }
        ASSERT_TRUE(QFile::remove(from.folders.INDEXFILENAME));
        from.write(QStringLiteral("DATA/VeDividi.idx/VeDividi.ini"), "TITLE=索引\r\n");
        AppFolders other = from.folders;
        other.INDEXFILENAME = other.DATA_FOLDER + QStringLiteral("other.idx");
        RecipeBackup(other, rig.desktop).backup(backup);
    }
    // The data folder holds one recipe of its own under the backup's first ID.
    void holdFirstId(const AppFolders &folders)
    {
        StoreRig rig(folders);
        rig.fill(QStringLiteral("ここにある"), {QStringLiteral("x")});
        rig.shown.CURRECIPEDIR = firstId;
        ASSERT_TRUE(rig.store.SAVERECIPE(false));
        rig.index.RESETINDEXFILE(folders.INDEXFILENAME);
    }
};

// Runs the restore of BACKUP into DATA again and again, GIVEBACK giving
// back a little room after each run (false when there is none left to give),
// until one succeeds. Each run succeeds or fails in one line with exit 1,
// never by an abort; the data folder after it is checked.
struct RestoreSteps {
    int failures = 0;
    int atIndex = 0; // failures once the recipes were in, at the index
    bool restored = false;
};
RestoreSteps RestoreUntilItFits(const QString &data, const RestoreFixture &backup,
                                const std::function<bool()> &giveBack)
{
    RestoreSteps steps;
    for (int step = 0; !steps.restored; ++step) {
        SCOPED_TRACE(step);
        const ToolRun r = RunTool(data, {QStringLiteral("restore"), backup.backup});
        EXPECT_FALSE(r.crashed) << r.err.toStdString();
        if (r.crashed)
            break;
        if (r.code == 0) {
            steps.restored = true;
        } else {
            ++steps.failures;
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
            EXPECT_TRUE(r.err.startsWith(QStringLiteral("kitchora-tool: "))) << r.err.toStdString();
            if (r.err.contains(QStringLiteral("一覧を作り直せません")))
                ++steps.atIndex;
        }
        ExpectRestoredAtMostOnce(data, backup.titles);
        if (!steps.restored && !giveBack())
            break;
    }
    return steps;
}

// The disk fills at every point of a restore in turn (the unpacking, the
// moves into the data folder, the index written after them): each run ends
// in success or in one line and exit 1, never an abort; the data folder
// always lists, holds no empty recipe folder and no recipe twice; once
// there is room every recipe is there once.
TEST_F(Faults, FullDiskAtAnyPointOfARestoreFailsCleanly)
{
    REQUIRE_MOUNTS();
    RestoreFixture backup;
    backup.make();
    Mounts mounts;
    ASSERT_MOUNTED(mounts.tmpfs(tmp.path(), 2 * 1024 * 1024));
    ASSERT_TRUE(QDir().mkpath(data()));
    ASSERT_TRUE(QDir().mkpath(tmp.folders.TEMP_FOLDER));
    backup.holdFirstId(tmp.folders);

    QFile filler(tmp.file(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    qint64 size = QFileInfo(filler).size();

    const RestoreSteps steps = RestoreUntilItFits(data(), backup, [&] {
        size = qMax<qint64>(0, size - 4096);
        return filler.resize(size) && size > 0;
    });
    ASSERT_TRUE(steps.restored);
    std::printf("[ full disk ] %d restores failed on a full disk, %d of them at the index, before one fitted\n",
                steps.failures, steps.atIndex);
    EXPECT_GT(steps.failures, 3) << "the disk never filled in the middle of a restore";
    EXPECT_GT(steps.atIndex, 0) << "the disk never filled at the index";

    // With room again, one more run adds what the failed ones did not and
    // lists everything.
    ASSERT_TRUE(filler.remove());
    const ToolRun last = RunTool(data(), {QStringLiteral("restore"), backup.backup});
    EXPECT_EQ(last.code, 0) << last.err.toStdString();
    QStringList titles = ExpectRestoredAtMostOnce(data(), backup.titles);
    titles.sort();
    QStringList expected = backup.titles + QStringList{QStringLiteral("ここにある")};
    expected.sort();
    EXPECT_EQ(titles, expected);
    const ToolRun listed = RunTool(data(), {QStringLiteral("list")});
    EXPECT_EQ(listed.out.count(QLatin1Char('\n')), 4) << listed.out.toStdString();
    EXPECT_TRUE(last.err.contains(QStringLiteral("VeDividi.idx"))) << "the folder named like the index not told";
}

// No file can be made (no inode is free) at every point of a restore in
// turn: the scratch folder, each unpacked file, the index's temporary file.
TEST_F(Faults, NoRoomForAFileAtAnyPointOfARestoreFailsCleanly)
{
    REQUIRE_MOUNTS();
    RestoreFixture backup;
    backup.make();
    Mounts mounts;
    ASSERT_MOUNTED(mounts.tmpfs(tmp.path(), 8 * 1024 * 1024, 400));
    ASSERT_TRUE(QDir().mkpath(data()));
    ASSERT_TRUE(QDir().mkpath(tmp.folders.TEMP_FOLDER));
    backup.holdFirstId(tmp.folders);

    const QString fillers = tmp.file(QStringLiteral("fillers/"));
    ASSERT_TRUE(QDir().mkpath(fillers));
    int made = 0;
    while (QFile(fillers + QString::number(made)).open(QIODevice::WriteOnly))
        ++made;
    ASSERT_GT(made, 0);

    const RestoreSteps steps = RestoreUntilItFits(
        data(), backup, [&] { return made > 0 && QFile::remove(fillers + QString::number(--made)); });
    ASSERT_TRUE(steps.restored);
    std::printf("[ no inode ] %d restores failed with no file to be made, %d of them at the index, before one fitted\n",
                steps.failures, steps.atIndex);
    EXPECT_GT(steps.failures, 3) << "a file could always be made";
    QStringList titles = ExpectRestoredAtMostOnce(data(), backup.titles);
    titles.sort();
    QStringList expected = backup.titles + QStringList{QStringLiteral("ここにある")};
    expected.sort();
    EXPECT_EQ(titles, expected);
}

// A restore killed at any moment and run again, or run while another one
// runs: every recipe comes in once, and no ID is left holding an empty
// folder.
TEST_F(Faults, RestoreKilledOrRunTwiceAtOnceAddsEachRecipeOnce)
{
    RestoreFixture backup;
    backup.make();
    backup.holdFirstId(tmp.folders);

    // How long a whole restore takes here, for the moments to kill one at.
    QElapsedTimer timer;
    timer.start();
    TempFolder probe;
    ASSERT_EQ(RunTool(probe.folders.DATA_FOLDER, {QStringLiteral("restore"), backup.backup}).code, 0);
    const int restoreMs = int(timer.elapsed());
    std::printf("[ killed ] a whole restore takes %d ms\n", restoreMs);

    QRandomGenerator random(11);
    for (int kill = 0; kill < 30; ++kill) {
        const int after = int(random.bounded(restoreMs + 20));
        SCOPED_TRACE(after);
        const ToolRun r = RunTool(data(), {QStringLiteral("restore"), backup.backup}, after);
        if (!r.crashed) {
            EXPECT_EQ(r.code, 0) << r.err.toStdString();
        }
        ExpectRestoredAtMostOnce(data(), backup.titles);
    }

    // Two at once, twice over.
    for (int pair = 0; pair < 2; ++pair) {
        QProcess a, b;
        for (QProcess *p : {&a, &b})
            p->start(QStringLiteral(KITCHORA_TOOL_PATH),
                     {QStringLiteral("--data"), data(), QStringLiteral("restore"), backup.backup});
        for (QProcess *p : {&a, &b}) {
            ASSERT_TRUE(p->waitForFinished(120000));
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        }
    }
    QStringList titles = ExpectRestoredAtMostOnce(data(), backup.titles);
    titles.sort();
    QStringList expected = backup.titles + QStringList{QStringLiteral("ここにある")};
    expected.sort();
    EXPECT_EQ(titles, expected);
}

// A read-only data folder: reading works, every save fails with a clear
// message and changes nothing.
TEST_F(Faults, ReadOnlyDataFolderRefusesSavesAndStillReads)
{
    REQUIRE_MOUNTS();
    StoreRig rig(tmp.folders);
    const QString id = saveNew(rig, QStringLiteral("読むだけ"), {QStringLiteral("本文")});
    rig.index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    const auto files = Snapshot(data());
    Mounts mounts;
    ASSERT_MOUNTED(mounts.readOnly(data()));

    struct Attempt {
        const char *name;
        bool existing;
    };
    for (const Attempt a : {Attempt{"re-save", true}, Attempt{"first save", false}}) {
        SCOPED_TRACE(a.name);
        if (a.existing) {
            ASSERT_TRUE(rig.store.OPENRECIPE(data(id)));
            rig.shown.CURRECIPEDIR = id;
        } else {
            rig.store.DEFAULTRECIPE();
        }
        rig.fill(QStringLiteral("変えた"), {QStringLiteral("変えた")});
        try {
            rig.store.SAVERECIPE(false);
            ADD_FAILURE() << "the save reported success";
        } catch (const FileError &e) {
            EXPECT_TRUE(e.message().contains(data())) << e.message().toStdString();
        }
        EXPECT_TRUE(rig.held.isChanged());
        EXPECT_EQ(Snapshot(data()), files);
    }
    EXPECT_TRUE(rig.store.OPENRECIPE(data(id)));
    EXPECT_EQ(rig.shown.CURTITLE, QStringLiteral("読むだけ"));
    EXPECT_EQ(rig.index.OPENINDEX(QString()), 1);
    // The rebuild finds the index as the folders say: nothing to write.
    EXPECT_NO_THROW(rig.index.RESETINDEXFILE(tmp.folders.INDEXFILENAME));
    EXPECT_FALSE(rig.index.lastRebuild().written);
    EXPECT_EQ(Snapshot(data()), files);
}

// Listed, then removed by someone else before the click: nothing opens, the
// page keeps the recipe it showed, and the next rebuild drops the line.
TEST_F(Faults, RecipeFolderRemovedBetweenListAndClick)
{
    StoreRig rig(tmp.folders);
    const QString gone = saveNew(rig, QStringLiteral("消える"), {QStringLiteral("x")});
    const QString kept = saveNew(rig, QStringLiteral("残る"), {QStringLiteral("y")});
    rig.index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    ASSERT_EQ(rig.index.OPENINDEX(QString()), 2);
    ASSERT_TRUE(rig.store.OPENRECIPE(data(kept)));

    ASSERT_TRUE(QDir(data(gone)).removeRecursively());
    EXPECT_FALSE(rig.store.OPENRECIPE(data(gone)));
    EXPECT_EQ(rig.shown.CURTITLE, QStringLiteral("残る"));
    EXPECT_EQ(rig.shown.DISHNAME, QStringLiteral("残る"));
    EXPECT_EQ(rig.shown.text(1).LINES, QStringList{QStringLiteral("y")});

    rig.index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    EXPECT_EQ(rig.index.OPENINDEX(QString()), 1);
    EXPECT_EQ(rig.index.RECIPEMENU.RECIPEDIR.first(), kept);
}

// "VeDividi.ini" replaced by junk: opening reads what it can or refuses with
// a ConversionError leaving the page as it was; the index rebuild still lists
// the folder.
TEST_F(Faults, SettingsFileReplacedByJunk)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        bool refused;
    };
    QByteArray jpeg = EncodeJpeg(Noise(20, 20, 3));
    const Case cases[] = {
        {"random bytes", Junk(20000, 1), false},
        {"a JPEG", jpeg, false},
        {"zeros", QByteArray(65536, '\0'), false},
        {"one long line", QByteArray(1 << 20, 'A'), false},
        {"junk after a good title", "TITLE = 良い\r\n" + Junk(5000, 2) + "\r\nSECTION2_TOP = zz\r\n", true},
        {"invalid UTF-8 in a colour", "TITLE = t\r\nMEMO1_COLOR = \xff\xfe\r\n", true},
    };
    StoreRig rig(tmp.folders);
    const QString id = saveNew(rig, QStringLiteral("元の名前"), {QStringLiteral("元")});
    const QString other = saveNew(rig, QStringLiteral("ほか"), {QStringLiteral("ほか")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tmp.write(QStringLiteral("DATA/%1/VeDividi.ini").arg(id), c.bytes);
        ASSERT_TRUE(rig.store.OPENRECIPE(data(other)));
        const Recipe before = rig.settings.current();
        try {
            EXPECT_TRUE(rig.store.OPENRECIPE(data(id)));
            EXPECT_FALSE(c.refused);
        } catch (const ConversionError &e) {
            EXPECT_TRUE(c.refused);
            EXPECT_TRUE(e.message().contains(id)) << e.message().toStdString();
            EXPECT_EQ(rig.settings.current().CURTITLE, before.CURTITLE);
            EXPECT_EQ(rig.shown.DISHNAME, QStringLiteral("ほか"));
        }
        QString keyword;
        EXPECT_NO_THROW(RecipeSettings::GETTITLEONINIFILE(data(id + QStringLiteral("/VeDividi.ini")), keyword));
        rig.index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
        EXPECT_EQ(rig.index.OPENINDEX(QString()), 2);
    }
}

// A photo that is empty or cut short: the recipe opens with the no-photo
// placeholder, and a later save writes a whole picture.
TEST_F(Faults, EmptyOrTruncatedPhotoShowsThePlaceholder)
{
    StoreRig rig(tmp.folders);
    const QString id = saveNew(rig, QStringLiteral("写真"), {QStringLiteral("z")});
    const QByteArray good = EncodeJpeg(Noise(120, 80, 5));
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"zero bytes", QByteArray()},
        {"cut in half", good.left(good.size() / 2)},
        {"header only", good.left(120)},
        {"start of image then junk", good.left(2) + Junk(3000, 9)},
    };
    const QString photo = data(id + QStringLiteral("/image.jpg"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tmp.write(QStringLiteral("DATA/%1/image.jpg").arg(id), c.bytes);
        // A good picture first, so that keeping it would show.
        rig.shown.PHOTO = Noise(60, 30, 1);
        rig.setPhotoBoxSize(340, 170);
        ASSERT_TRUE(rig.store.OPENRECIPE(data(id)));
        EXPECT_EQ(rig.shown.photoBox.width(), 340);
        EXPECT_EQ(rig.shown.photoBox.height(), 340);
        EXPECT_EQ(rig.shown.CURIMAGEFILENAME, QStringLiteral("image.jpg"));

        // Choosing the file as a photo is refused; the box keeps its picture.
        const QImage shown = rig.shown.photo();
        EXPECT_THROW(rig.store.OPENIMAGEJPG(photo), PictureError);
        EXPECT_EQ(rig.shown.photo(), shown);

        // Saved, the file holding something stays as it was; an empty one
        // holds no photo and takes the placeholder.
        rig.shown.CURRECIPEDIR = id;
        rig.held.setChanged(true);
        ASSERT_TRUE(rig.store.SAVERECIPE(false));
        if (c.bytes.isEmpty())
            EXPECT_EQ(LoadJpeg(photo).size(), QSize(340, 340));
        else
            EXPECT_EQ(ReadFileBytes(photo), c.bytes);
    }
}

// An index file of junk: the search lists what it can without failing, and
// the rebuild puts the index back in line with the folders.
TEST_F(Faults, IndexFileOfJunk)
{
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"random bytes", Junk(50000, 4)},
        {"one long line", QByteArray(1 << 20, 'x')},
        {"only commas", QByteArray(10000, ',')},
        {"only quotes", QByteArray(10001, '"')},
        {"zeros", QByteArray(4096, '\0')},
        {"invalid UTF-8 lines", QByteArray("\xff,\xfe,\xfd\r\n\xc3\r\n\"\xe3\x81\",1,\r\n")},
    };
    StoreRig rig(tmp.folders);
    const QString a = saveNew(rig, QStringLiteral("甲"), {QStringLiteral("1")});
    const QString b = saveNew(rig, QStringLiteral("乙"), {QStringLiteral("2")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tmp.write(QStringLiteral("DATA/VeDividi.idx"), c.bytes);
        const qsizetype lines = ReadTextLines(tmp.folders.INDEXFILENAME).size();
        for (const SearchType type : {SearchType::NamePart, SearchType::Keyword}) {
            rig.index.RECIPEMENU.SEARCHTYPE = type;
            const qint32 n = rig.index.OPENINDEX(QStringLiteral("x"));
            EXPECT_LE(n, lines);
            EXPECT_GE(rig.index.RECIPEMENU.NAME.size(), n);
            EXPECT_LE(rig.index.OPENINDEX(QString()), lines);
        }
        EXPECT_EQ(rig.desktop.busyDepth, 0);

        rig.index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
        rig.index.RECIPEMENU.SEARCHTYPE = SearchType::NamePart;
        ASSERT_EQ(rig.index.OPENINDEX(QString()), 2);
        EXPECT_EQ(QSet<QString>(rig.index.RECIPEMENU.RECIPEDIR.begin(), rig.index.RECIPEMENU.RECIPEDIR.end()),
                  (QSet<QString>{a, b}));
    }
}

// A TEMP that cannot be emptied (something mounted inside it) is reported,
// so a stale recipe there is never taken for the unpacked one; a TEMP that
// cannot be written makes the import fail clearly and leaves DATA alone.
TEST_F(Faults, TempThatCannotBeEmptiedOrWritten)
{
    REQUIRE_MOUNTS();
    StoreRig rig(tmp.folders);
    const QString id = saveNew(rig, QStringLiteral("書き出し"), {QStringLiteral("本文")});
    const QString kch = tmp.file(QStringLiteral("export.kch"));
    rig.archive.SAVERECIPEZIPFILE(id, kch);
    const auto dataFiles = Snapshot(data());

    const QString temp = tmp.folders.TEMP_FOLDER;
    tmp.write(QStringLiteral("TEMP/0000stale/VeDividi.ini"), "TITLE = 古い\r\n");
    QDir().mkpath(temp + QStringLiteral("/busy"));
    Mounts mounts;
    ASSERT_MOUNTED(mounts.tmpfs(temp + QStringLiteral("/busy"), 64 * 1024));
    tmp.write(QStringLiteral("TEMP/busy/file"), "x");
    EXPECT_FALSE(EmptyFolder(temp));

    ASSERT_MOUNTED(mounts.readOnly(temp));
    EXPECT_FALSE(EmptyFolder(temp));
    EXPECT_THROW(rig.archive.OPENRECIPEZIPFILE(kch), FileError);
    EXPECT_EQ(Snapshot(data()), dataFiles);
}

// An archive that unpacks to more than the disk holds (a few kilobytes of
// deflated zeros): the import fails with a FileError, DATA is untouched, and
// TEMP can be emptied for the next one.
TEST_F(Faults, ImportLargerThanTheDiskFailsClearly)
{
    REQUIRE_MOUNTS();
    StoreRig rig(tmp.folders);
    const QString id = saveNew(rig, QStringLiteral("大きい"), {QStringLiteral("本文")});
    tmp.write(QStringLiteral("DATA/%1/zeros.bin").arg(id), QByteArray(4 * 1024 * 1024, '\0'));
    const QString kch = tmp.file(QStringLiteral("big.kch"));
    rig.archive.SAVERECIPEZIPFILE(id, kch);
    ASSERT_LT(QFileInfo(kch).size(), 64 * 1024);
    const auto dataFiles = Snapshot(data());

    Mounts mounts;
    ASSERT_MOUNTED(mounts.tmpfs(tmp.folders.TEMP_FOLDER, 1024 * 1024));
    try {
        rig.archive.OPENRECIPEZIPFILE(kch);
        ADD_FAILURE() << "the import reported success";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.message().contains(tmp.folders.TEMP_FOLDER)) << e.message().toStdString();
    }
    EXPECT_EQ(Snapshot(data()), dataFiles);
    EXPECT_TRUE(EmptyFolder(tmp.folders.TEMP_FOLDER));
}

} // namespace
