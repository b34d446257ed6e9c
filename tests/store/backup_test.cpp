#include "common/errors.h"
#include "store/recipearchive.h"
#include "store/recipebackup.h"
#include "store/recipeindex.h"
#include "store/recipestore.h"
#include "store/zipformat.h"
#include "support/fakedesktop.h"
#include "support/tempfolder.h"
#include "support/zipfiles.h"

#include <QBuffer>
#include <QDirIterator>
#include <QEventLoop>
#include <QMap>
#include <QSemaphore>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <thread>

namespace {

using FileMap = QMap<QString, QByteArray>;

// Every file below `root`, relative path to bytes.
FileMap filesBelow(const QString &root)
{
    FileMap out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        out.insert(QDir(root).relativeFilePath(path), f.readAll());
    }
    return out;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// A data folder with its index, and the backup working on it.
struct Notebook {
    TempFolder tmp;
    FakeDesktop desktop;
    RecipeIndex index{tmp.folders, desktop};
    RecipeBackup backup{tmp.folders, desktop};

    // A recipe folder with the store's files and whatever else is given.
    void recipe(const QString &id, const QString &title, const FileMap &extra = {})
    {
        const QString dir = QStringLiteral("DATA/") + id + QLatin1Char('/');
        tmp.write(dir + "VeDividi.ini", QStringLiteral("TITLE=%1\r\nKEYWORD=k\r\n").arg(title).toUtf8());
        for (int n = 1; n <= 4; ++n)
            tmp.write(dir + QStringLiteral("Memo%1.txt").arg(n),
                      QStringLiteral("%1 の手順 %2\r\n").arg(title).arg(n).repeated(20).toUtf8());
        for (auto it = extra.begin(); it != extra.end(); ++it)
            tmp.write(dir + it.key(), it.value());
    }
    RestoreSummary restore(const QString &file, const RestoreProgress &progress = {})
    {
        return backup.restore(file, tmp.folders.TEMP_FOLDER, index, progress);
    }
    // The files of the recipe folders (not the index beside them).
    FileMap data() const
    {
        FileMap files = filesBelow(tmp.folders.DATA_FOLDER);
        files.removeIf([](auto it) { return !it.key().contains(QLatin1Char('/')); });
        return files;
    }
    QStringList ids() const
    {
        return QDir(tmp.folders.DATA_FOLDER).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
};

QByteArray incompressible(int size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        out[i] = char(seed >> 24);
    }
    return out;
}

} // namespace

TEST(Backup, RestoredIntoAnEmptyDataFolderGivesTheSameFoldersByteForByte)
{
    Notebook from;
    from.recipe("20260101000000", "肉じゃが",
                {{"image.jpg", incompressible(50000, 1)}, {"sub/deep.txt", "奥のファイル"}});
    from.recipe("20260102000000", "Zuppa ½ ℃", {{"写真 ü.jpg", incompressible(3000, 2)}});
    from.recipe("20260103000000", "鮭, 焼き");
    // Not recipes: the index beside the folders, and an empty folder.
    from.tmp.write("DATA/VeDividi.idx", "old index\r\n");
    QDir().mkpath(from.tmp.folders.DATA_FOLDER + "20260104000000");

    std::vector<qint64> told;
    const BackupSummary made = from.backup.backup(from.tmp.file("all.zip"), [&](qint64 done, qint64 total) {
        told.push_back(done);
        EXPECT_EQ(total, 4);
        return true;
    });
    EXPECT_EQ(made.recipes, 3);
    EXPECT_EQ(made.files, 7 + 6 + 5);
    EXPECT_EQ(made.archiveBytes, QFileInfo(from.tmp.file("all.zip")).size());
    EXPECT_EQ(told.back(), 4);
    EXPECT_TRUE(RecipeBackup::isBackup(from.tmp.file("all.zip")));

    Notebook to;
    const RestoreSummary restored = to.restore(from.tmp.file("all.zip"));
    EXPECT_EQ(restored.added, 3);
    EXPECT_EQ(restored.skipped + restored.renamed, 0);
    EXPECT_FALSE(restored.cancelled);
    EXPECT_EQ(to.data().keys(), from.data().keys());
    EXPECT_TRUE(to.data() == from.data());
    EXPECT_EQ(to.ids(), (QStringList{"20260101000000", "20260102000000", "20260103000000"}));
    EXPECT_EQ(to.index.OPENINDEX(QString()), 3);
    EXPECT_EQ(entriesOf(to.tmp.folders.TEMP_FOLDER), QStringList()) << "no scratch folder left";
    EXPECT_EQ(restored.planWeeks, 0);
    EXPECT_FALSE(QFileInfo::exists(to.tmp.folders.DATA_FOLDER + "Kondate")) << "no plan in the backup, none made";
}

// The meal plan goes into the backup beside the recipes, not as one of them.
// Restored into an empty data folder it comes back as it was; restored where
// a plan is kept already, each week is merged into the one there, and a
// dish of a recipe the restore gave a new ID follows it there.
TEST(Backup, ThePlanComesBackAndMergesIntoThePlanThere)
{
    const QString planFile = "DATA/Kondate/2026-W51.txt";
    Notebook from;
    from.recipe("20260101000000", "same");
    from.recipe("20260102000000", "changed in the backup");
    from.tmp.write(planFile, "2026-12-14\t夕\t20260101000000\t1\tsame\r\n"
                             "2026-12-15\t朝\t20260102000000\t1.5\tchanged\r\n"
                             "済\t大根\r\n"
                             "手で書き足した行\r\n");
    const QByteArray plan = from.tmp.read(planFile);
    const BackupSummary made = from.backup.backup(from.tmp.file("all.zip"));
    EXPECT_EQ(made.recipes, 2);
    EXPECT_EQ(made.files, 2 * 5 + 1);
    EXPECT_TRUE(made.leftOut.isEmpty()) << made.leftOut.join('\n').toStdString();

    Notebook empty;
    const RestoreSummary first = empty.restore(from.tmp.file("all.zip"));
    EXPECT_EQ(first.added, 2);
    EXPECT_EQ(first.recipes, 2);
    EXPECT_EQ(first.planWeeks, 1);
    EXPECT_EQ(empty.tmp.read(planFile), plan);
    EXPECT_EQ(empty.index.OPENINDEX(QString()), 2) << "the plan is no recipe";
    EXPECT_EQ(entriesOf(empty.tmp.folders.TEMP_FOLDER), QStringList()) << "no scratch folder left";

    Notebook to;
    to.desktop.clock = QDateTime(QDate(2027, 5, 6), QTime(7, 8, 9));
    to.recipe("20260101000000", "same");
    to.recipe("20260102000000", "changed here");
    to.tmp.write(planFile, "2026-12-14\t夕\t20260101000000\t1\tsame\r\n"
                           "2026-12-20\t昼\t20260102000000\t2\tchanged here\r\n");
    const RestoreSummary merged = to.restore(from.tmp.file("all.zip"));
    const QString renamed = "20270506070809" + RecipeStore::installationTag(to.tmp.folders.DATA_FOLDER);
    EXPECT_EQ(merged.newIds, QStringList{renamed});
    EXPECT_EQ(merged.planWeeks, 1);
    EXPECT_EQ(QString::fromUtf8(to.tmp.read(planFile)),
              QStringLiteral("2026-12-14\t夕\t20260101000000\t1\tsame\r\n"
                             "2026-12-20\t昼\t20260102000000\t2\tchanged here\r\n"
                             "2026-12-15\t朝\t%1\t1.5\tchanged\r\n"
                             "済\t大根\r\n"
                             "手で書き足した行\r\n")
                  .arg(renamed));
    // Restored again: everything is there already.
    const QByteArray once = to.tmp.read(planFile);
    EXPECT_EQ(to.restore(from.tmp.file("all.zip")).planWeeks, 0);
    EXPECT_EQ(to.tmp.read(planFile), once);
}

// The backup of a single recipe is that recipe's ".kch": the same entries,
// names, compression and bytes.
TEST(Backup, OfOneRecipeIsItsRecipeArchive)
{
    Notebook book;
    book.recipe("20260101000000", "肉じゃが", {{"image.jpg", incompressible(9000, 3)}, {"sub/ü.txt", "x"}});
    book.backup.backup(book.tmp.file("one.zip"));
    RecipeArchive(book.tmp.folders, book.desktop).SAVERECIPEZIPFILE("20260101000000", book.tmp.file("one.kch"));
    EXPECT_EQ(book.tmp.read("one.zip"), book.tmp.read("one.kch"));
    EXPECT_FALSE(RecipeBackup::isBackup(book.tmp.file("one.kch")));
}

TEST(Backup, RestoreAddsSkipsOrRenamesAndNeverOverwrites)
{
    Notebook from;
    from.recipe("20260101000000", "same");
    from.recipe("20260102000000", "changed in the backup");
    from.recipe("20260103000000", "only in the backup");
    from.recipe("20260104000000", "one more file in the backup", {{"extra.txt", "x"}});
    from.backup.backup(from.tmp.file("all.zip"));

    Notebook to;
    to.desktop.clock = QDateTime(QDate(2027, 5, 6), QTime(7, 8, 9));
    to.recipe("20260101000000", "same");
    to.recipe("20260102000000", "changed here");
    to.recipe("20260104000000", "one more file in the backup");
    // Restored recipes take the installation's own IDs; one taken already:
    // the next second.
    const QString tag = RecipeStore::installationTag(to.tmp.folders.DATA_FOLDER);
    ASSERT_EQ(tag.size(), 4);
    to.recipe("20270506070809" + tag, "made now");
    const FileMap before = to.data();

    const RestoreSummary s = to.restore(from.tmp.file("all.zip"));
    EXPECT_EQ(s.added, 1);
    EXPECT_EQ(s.skipped, 1);
    EXPECT_EQ(s.renamed, 2);
    EXPECT_EQ(s.newIds, (QStringList{"20270506070810" + tag, "20270506070811" + tag}));
    const FileMap after = to.data();
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << "changed: " << it.key().toStdString();
    EXPECT_EQ(filesBelow(to.tmp.folders.DATA_FOLDER + "20260103000000"),
              filesBelow(from.tmp.folders.DATA_FOLDER + "20260103000000"));
    EXPECT_EQ(filesBelow(to.tmp.folders.DATA_FOLDER + "20270506070810" + tag),
              filesBelow(from.tmp.folders.DATA_FOLDER + "20260102000000"));
    EXPECT_EQ(filesBelow(to.tmp.folders.DATA_FOLDER + "20270506070811" + tag),
              filesBelow(from.tmp.folders.DATA_FOLDER + "20260104000000"));
    EXPECT_EQ(to.index.OPENINDEX(QString()), 7);

    // Restored again, and once more: every recipe is there already, those
    // given a new ID the first time included, and nothing is added.
    for (int run = 2; run <= 3; ++run) {
        SCOPED_TRACE(run);
        const RestoreSummary again = to.restore(from.tmp.file("all.zip"));
        EXPECT_EQ(again.skipped, 4);
        EXPECT_EQ(again.added + again.renamed, 0);
        EXPECT_EQ(to.ids().size(), 7);
    }

    // A ".kch" restores as a backup of one recipe.
    Notebook single;
    RecipeArchive(from.tmp.folders, from.desktop).SAVERECIPEZIPFILE("20260103000000", from.tmp.file("one.kch"));
    const RestoreSummary one = single.restore(from.tmp.file("one.kch"));
    EXPECT_EQ(one.added, 1);
    EXPECT_EQ(single.ids(), QStringList{"20260103000000"});
}

// A recipe is there already when any recipe folder holds the same files
// with the same bytes, whatever its ID; the thumbnail, which a save makes
// again from the photo, does not count.
TEST(Backup, RestoreSkipsARecipeHeldUnderAnyIdAndAddsOneThatDiffersAnywhere)
{
    const FileMap files = {
        {"image.jpg", incompressible(4000, 7)}, {"Thumbnail.bmp", incompressible(300, 8)}, {"sub/note.txt", "奥"}};
    QByteArray lastByteChanged = QStringLiteral("肉じゃが の手順 4\r\n").repeated(20).toUtf8();
    lastByteChanged.back() = '\r';
    const struct {
        const char *why;
        FileMap changed; // in the copy in the data folder
        QStringList removed;
        bool skipped;
    } cases[] = {
        {"the same files under another ID", {}, {}, true},
        {"only the thumbnail differs", {{"Thumbnail.bmp", incompressible(300, 9)}}, {}, true},
        {"no thumbnail", {}, {"Thumbnail.bmp"}, true},
        {"one memo differs in its last byte", {{"Memo4.txt", lastByteChanged}}, {}, false},
        {"the photo differs, the settings file is the same", {{"image.jpg", incompressible(4000, 70)}}, {}, false},
        {"a file in a subfolder differs", {{"sub/note.txt", "底"}}, {}, false},
        {"one more file", {{"extra.txt", ""}}, {}, false},
        {"one file fewer", {}, {"sub/note.txt"}, false},
        {"a thumbnail in a subfolder differs", {{"sub/Thumbnail.bmp", "a"}}, {}, false},
    };
    Notebook from;
    from.recipe("20260101000000", "肉じゃが", files);
    from.recipe("20260102000000", "味噌汁");
    from.backup.backup(from.tmp.file("all.zip"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Notebook to;
        to.desktop.clock = QDateTime(QDate(2027, 1, 1), QTime(0, 0));
        to.recipe("20250505050505", "肉じゃが", files);
        for (auto it = c.changed.begin(); it != c.changed.end(); ++it)
            to.tmp.write("DATA/20250505050505/" + it.key(), it.value());
        for (const QString &gone : c.removed)
            ASSERT_TRUE(QFile::remove(to.tmp.folders.DATA_FOLDER + "20250505050505/" + gone));
        // The other recipe is there under its own ID.
        to.recipe("20260102000000", "味噌汁");

        const RestoreSummary s = to.restore(from.tmp.file("all.zip"));
        EXPECT_EQ(s.skipped, c.skipped ? 2 : 1);
        EXPECT_EQ(s.added, c.skipped ? 0 : 1);
        EXPECT_EQ(s.renamed, 0);
        EXPECT_EQ(to.ids().size(), c.skipped ? 2 : 3);
        // Never twice, however often it runs.
        const RestoreSummary again = to.restore(from.tmp.file("all.zip"));
        EXPECT_EQ(again.skipped, 2);
        EXPECT_EQ(to.ids().size(), c.skipped ? 2 : 3);
    }
}

// A backup may hold the same recipe more than once (copies the notebook
// made before): it comes in once.
TEST(Backup, ARecipeHeldTwiceInTheBackupComesInOnce)
{
    Notebook from;
    from.recipe("20260101000000", "肉じゃが");
    QDir().mkpath(from.tmp.folders.DATA_FOLDER + "20260101000001");
    for (const QString &file : QDir(from.tmp.folders.DATA_FOLDER + "20260101000000").entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(from.tmp.folders.DATA_FOLDER + "20260101000000/" + file,
                                from.tmp.folders.DATA_FOLDER + "20260101000001/" + file));
    from.recipe("20260102000000", "味噌汁");
    from.backup.backup(from.tmp.file("all.zip"));

    Notebook to;
    const RestoreSummary s = to.restore(from.tmp.file("all.zip"));
    EXPECT_EQ(s.recipes, 3);
    EXPECT_EQ(s.added, 2);
    EXPECT_EQ(s.skipped, 1);
    EXPECT_EQ(to.ids(), (QStringList{"20260101000000", "20260102000000"}));
}

// Restores of one backup at once, into a data folder whose IDs hold other
// recipes: each recipe comes in once, under one new ID, and no ID is left
// holding an empty folder.
TEST(Backup, RestoresAtOnceAddEachRecipeOnce)
{
    Notebook from;
    for (int i = 1; i <= 6; ++i)
        from.recipe("2026010" + QString::number(i) + "000000", QStringLiteral("recipe %1").arg(i));
    from.backup.backup(from.tmp.file("all.zip"));

    TempFolder tmp;
    for (int i = 1; i <= 6; ++i)
        tmp.write("DATA/2026010" + QString::number(i) + "000000/VeDividi.ini", "TITLE=ここにあるもの\r\n");
    constexpr int kRuns = 3;
    // The first run to add a recipe holds on there until every other one is
    // adding too (or waiting to), so that they meet.
    std::atomic<int> adding{0};
    std::vector<RestoreSummary> done(kRuns);
    std::vector<std::thread> runs;
    for (int run = 0; run < kRuns; ++run) {
        runs.emplace_back([&, run] {
            FakeDesktop desktop;
            desktop.clock = QDateTime(QDate(2027, 1, 1), QTime(0, 0));
            RecipeIndex index(tmp.folders, desktop);
            RecipeBackup backup(tmp.folders, desktop);
            TempFolder scratch;
            bool counted = false;
            done[size_t(run)] = backup.restore(from.tmp.file("all.zip"), scratch.folders.TEMP_FOLDER, index,
                                               [&](RestoreStage stage, qint64 step, qint64) {
                if (stage != RestoreStage::Adding)
                    return true;
                if (!counted) {
                    counted = true;
                    ++adding;
                }
                for (int waited = 0; step == 1 && adding < kRuns && waited < 500; ++waited)
                    QThread::msleep(10);
                return true;
            });
        });
    }
    for (std::thread &run : runs)
        run.join();

    qint64 renamed = 0, skipped = 0;
    for (const RestoreSummary &s : done) {
        renamed += s.renamed;
        skipped += s.skipped;
    }
    EXPECT_EQ(renamed, 6);
    EXPECT_EQ(skipped, 6 * (kRuns - 1));
    const QStringList ids = QDir(tmp.folders.DATA_FOLDER).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(ids.size(), 12);
    QStringList restored;
    for (const QString &id : ids) {
        const QByteArray ini = tmp.read("DATA/" + id + "/VeDividi.ini");
        EXPECT_FALSE(ini.isEmpty()) << id.toStdString() << ": an empty recipe folder";
        if (!ini.contains("ここにある"))
            restored << QString::fromUtf8(ini);
    }
    EXPECT_EQ(restored.size(), 6);
    EXPECT_EQ(QSet<QString>(restored.begin(), restored.end()).size(), 6) << "a recipe came in twice";
}

// Top folders named like the index's own files are no recipes: they stay
// out, so the index can still be written and everything lists.
TEST(Backup, RestoreTakesNoFolderNamedLikeTheIndexOrItsFiles)
{
    const QByteArray ini = "TITLE=本物\r\n";
    Notebook to;
    to.tmp.write("hostile.zip", storedZip({{"20260101000000\\VeDividi.ini", ini},
                                           {"VeDividi.idx\\VeDividi.ini", ini},
                                           {"VeDividi.idx.lock\\VeDividi.ini", ini},
                                           {"vedividi.IDX.cache\\VeDividi.ini", ini},
                                           {"VeDividi.idx.order\\x", "x"},
                                           {"VeDividi.idx.text\\x", "x"},
                                           {"VeDividi.idx.Ab12Cd\\x", "x"}}));
    const RestoreSummary s = to.restore(to.tmp.file("hostile.zip"));
    EXPECT_EQ(s.added, 1);
    EXPECT_EQ(s.recipes, 1);
    EXPECT_EQ(s.refused, (QStringList{"VeDividi.idx", "VeDividi.idx.lock", "vedividi.IDX.cache", "VeDividi.idx.order",
                                      "VeDividi.idx.text", "VeDividi.idx.Ab12Cd"}));
    EXPECT_EQ(s.indexError, QString());
    EXPECT_EQ(to.ids(), QStringList{"20260101000000"});
    EXPECT_TRUE(QFileInfo(to.tmp.folders.INDEXFILENAME).isFile());
    EXPECT_EQ(to.index.OPENINDEX(QString()), 1);
    EXPECT_EQ(entriesOf(to.tmp.folders.TEMP_FOLDER), QStringList());

    // Only such folders: nothing to restore.
    Notebook none;
    none.tmp.write("index-only.zip", storedZip({{"VeDividi.idx\\VeDividi.ini", ini}, {"VeDividi.idx.lock\\a", ini}}));
    EXPECT_THROW(none.restore(none.tmp.file("index-only.zip")), ArchiveError);
    EXPECT_EQ(entriesOf(none.tmp.folders.DATA_FOLDER), QStringList());
}

// The index cannot be written after the recipes came in (here a folder
// stands where it goes): the restore says so and returns; the recipes stay
// and list once the index can be written again.
TEST(Backup, AnIndexThatCannotBeWrittenAfterTheRestoreIsToldNotThrown)
{
    Notebook from;
    from.recipe("20260101000000", "一");
    from.recipe("20260102000000", "二");
    from.backup.backup(from.tmp.file("all.zip"));

    Notebook to;
    QDir().mkpath(to.tmp.folders.INDEXFILENAME);
    RestoreSummary s;
    ASSERT_NO_THROW(s = to.restore(from.tmp.file("all.zip")));
    EXPECT_EQ(s.added, 2);
    EXPECT_TRUE(s.indexError.contains("VeDividi.idx")) << s.indexError.toStdString();
    EXPECT_EQ(to.data(), from.data());

    ASSERT_TRUE(QDir().rmdir(to.tmp.folders.INDEXFILENAME));
    to.index.RESETINDEXFILE(to.tmp.folders.INDEXFILENAME);
    EXPECT_EQ(to.index.OPENINDEX(QString()), 2);
}

// A recipe that cannot go in keeps no other out: the backup holds every
// other recipe and names the one left out.
TEST(Backup, ARecipeThatCannotBeReadIsLeftOutAndNamed)
{
    Notebook book;
    book.recipe("20260101000000", "一");
    book.recipe("20260102000000", "千一個のファイル");
    for (int i = 0; i <= 1000; ++i)
        book.tmp.write(QStringLiteral("DATA/20260102000000/many/%1").arg(i), "");
    book.recipe("20260103000000", "三");
    const BackupSummary made = book.backup.backup(book.tmp.file("all.zip"));
    EXPECT_EQ(made.recipes, 2);
    ASSERT_EQ(made.leftOut.size(), 1);
    EXPECT_TRUE(made.leftOut.first().startsWith("20260102000000: ")) << made.leftOut.first().toStdString();
    EXPECT_FALSE(made.leftOut.first().contains(QLatin1Char('\n')));

    Notebook to;
    EXPECT_EQ(to.restore(book.tmp.file("all.zip")).added, 2);
    EXPECT_EQ(to.ids(), (QStringList{"20260101000000", "20260103000000"}));
}

// A recipe ID that is a link in the data folder leads somewhere else: the
// restore never writes through it.
TEST(Backup, RestoreNeverWritesThroughALinkInTheDataFolder)
{
    Notebook from;
    from.recipe("20260101000000", "a");
    from.recipe("20260102000000", "b");
    from.backup.backup(from.tmp.file("all.zip"));

    Notebook to;
    QDir().mkpath(to.tmp.file("elsewhere"));
    ASSERT_TRUE(QFile::link(to.tmp.file("elsewhere"), to.tmp.folders.DATA_FOLDER + "20260101000000"));
    const RestoreSummary s = to.restore(from.tmp.file("all.zip"));
    EXPECT_EQ(s.added, 1);
    EXPECT_EQ(s.renamed, 1);
    EXPECT_EQ(entriesOf(to.tmp.file("elsewhere")), QStringList());
    EXPECT_TRUE(QFileInfo(to.tmp.folders.DATA_FOLDER + "20260101000000").isSymLink());
}

TEST(Backup, ADamagedBackupRestoresNothing)
{
    Notebook from;
    for (int i = 1; i <= 5; ++i)
        from.recipe("2026010" + QString::number(i) + "000000", QStringLiteral("recipe %1").arg(i),
                    {{"image.jpg", incompressible(20000, quint32(i))}});
    from.backup.backup(from.tmp.file("all.zip"));
    const QByteArray good = from.tmp.read("all.zip");

    // The last recipe's photo damaged: every recipe before it is whole.
    QByteArray lastDamaged = good;
    const qsizetype photo = good.lastIndexOf("20260105000000\\image.jpg") + 30;
    ASSERT_GT(photo, good.size() / 2);
    for (qsizetype i = photo; i < photo + 100; ++i)
        lastDamaged[i] = char(~lastDamaged[i]);

    const struct {
        const char *why;
        QByteArray bytes;
    } cases[] = {
        {"cut in half", good.left(good.size() / 2)},
        {"cut just before the end record", good.left(good.size() - 22)},
        {"the end record's last bytes cut", good.left(good.size() - 3)},
        {"the last recipe's photo damaged", lastDamaged},
        {"not a ZIP", "VeDividi.ini\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Notebook to;
        to.recipe("20250101000000", "already here");
        const FileMap before = to.data();
        to.tmp.write("broken.zip", c.bytes);
        try {
            to.restore(to.tmp.file("broken.zip"));
            ADD_FAILURE() << "restored";
        } catch (const ArchiveError &e) {
            EXPECT_TRUE(e.message().contains("broken.zip")) << e.what();
        }
        EXPECT_EQ(to.data(), before);
        EXPECT_EQ(entriesOf(to.tmp.folders.TEMP_FOLDER), QStringList());
    }
}

TEST(Backup, HostileArchivesAreRefusedWhole)
{
    const QByteArray ini = "TITLE=t\r\n";
    std::vector<RawEntry> tooMany;
    for (int i = 0; i <= 1000; ++i)
        tooMany.push_back({"B\\" + QByteArray::number(i), ""});
    const qint64 MB = qint64(1) << 20;
    const struct {
        const char *why;
        std::vector<RawEntry> entries;
    } cases[] = {
        {"parent folder", {{"A\\VeDividi.ini", ini}, {"..\\evil\\VeDividi.ini", ini}}},
        {"parent folder inside the path", {{"A\\VeDividi.ini", ini}, {"B/../../evil/VeDividi.ini", ini}}},
        {"absolute path", {{"A\\VeDividi.ini", ini}, {"/tmp/evil/VeDividi.ini", ini}}},
        {"drive letter", {{"A\\VeDividi.ini", ini}, {"C:\\evil\\VeDividi.ini", ini}}},
        {"control character", {{"A\\VeDividi.ini", ini}, {"B\\a\x01.txt", ini}}},
        {"encrypted entry", {{"A\\VeDividi.ini", ini}, {"B\\VeDividi.ini", ini, 1}}},
        {"a recipe of more than a thousand files", tooMany},
        {"an entry over 160 MB", {{"A\\VeDividi.ini", ini}, {"B\\image.jpg", "x", 0, 160 * MB + 1}}},
        {"a recipe over 224 MB", {{"A\\VeDividi.ini", ini}, {"B\\a", "x", 0, 150 * MB}, {"B\\b", "x", 0, 75 * MB}}},
        {"no recipe folder", {{"VeDividi.ini", ini}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        Notebook to;
        to.tmp.write("hostile.zip", storedZip(c.entries));
        EXPECT_THROW(to.restore(to.tmp.file("hostile.zip")), ArchiveError);
        EXPECT_EQ(to.ids(), QStringList());
        EXPECT_EQ(entriesOf(to.tmp.folders.TEMP_FOLDER), QStringList());
        EXPECT_FALSE(QFileInfo::exists(to.tmp.file("evil")));
        EXPECT_FALSE(QFileInfo::exists("/tmp/evil/VeDividi.ini"));
    }

    // Something that is no regular file is refused without reading it.
    Notebook to;
    ASSERT_TRUE(QFile::link("/dev/zero", to.tmp.file("zero.zip")));
    EXPECT_THROW(to.restore(to.tmp.file("zero.zip")), ArchiveError);
    EXPECT_FALSE(RecipeBackup::isBackup(to.tmp.file("zero.zip")));
}

TEST(Backup, RestoreTellsEachStageFromItsStartAndAStopRemovesWhatWasNotAdded)
{
    Notebook from;
    for (int i = 1; i <= 4; ++i)
        from.recipe("2026010" + QString::number(i) + "000000", QStringLiteral("recipe %1").arg(i));
    from.backup.backup(from.tmp.file("all.zip"));

    // What the progress is told, a line a stage: "stage: done/total ...".
    struct Told {
        QStringList lines;
        RestoreStage stopIn;
        qint64 stopAt;
        QStringList removedWhileRemoving; // the scratch folder's recipes, step by step
        QString scratch;
        RestoreProgress progress()
        {
            return [this](RestoreStage stage, qint64 done, qint64 total) {
                static const char *const names[] = {"reading", "unpacking", "adding", "removing"};
                const QString name = QString::fromLatin1(names[int(stage)]);
                if (lines.isEmpty() || !lines.last().startsWith(name + QLatin1Char(':')))
                    lines << name + QLatin1Char(':');
                lines.last() += QStringLiteral(" %1/%2").arg(done).arg(total);
                if (stage == RestoreStage::Removing) {
                    QStringList left;
                    for (const QString &folder : QDir(scratch).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                        left << QDir(scratch + QLatin1Char('/') + folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
                    removedWhileRemoving << QString::number(left.size());
                }
                return !(stage == stopIn && done >= stopAt);
            };
        }
    };

    // The whole restore: 20 entries read, 20 files unpacked, 4 recipes
    // added, each stage from 0.
    {
        Notebook to;
        Told told{{}, RestoreStage::Removing, 0, {}, to.tmp.folders.TEMP_FOLDER};
        const RestoreSummary s = to.restore(from.tmp.file("all.zip"), told.progress());
        EXPECT_FALSE(s.cancelled);
        ASSERT_EQ(told.lines.size(), 3) << told.lines.join(u'\n').toStdString();
        EXPECT_TRUE(told.lines[0].startsWith(QStringLiteral("reading: 0/20 1/20 2/20"))) << told.lines[0].toStdString();
        EXPECT_TRUE(told.lines[0].endsWith(QStringLiteral(" 20/20")));
        EXPECT_TRUE(told.lines[1].startsWith(QStringLiteral("unpacking: 0/20 1/20")));
        EXPECT_TRUE(told.lines[1].endsWith(QStringLiteral(" 20/20")));
        EXPECT_EQ(told.lines[2], QStringLiteral("adding: 0/4 1/4 2/4 3/4 4/4"));
    }

    // Stopped while adding: two recipes stay, the two others are removed a
    // recipe a step.
    {
        Notebook to;
        Told told{{}, RestoreStage::Adding, 2, {}, to.tmp.folders.TEMP_FOLDER};
        const RestoreSummary s = to.restore(from.tmp.file("all.zip"), told.progress());
        EXPECT_TRUE(s.cancelled);
        EXPECT_EQ(s.added, 2);
        EXPECT_EQ(to.ids(), (QStringList{"20260101000000", "20260102000000"}));
        EXPECT_EQ(to.index.OPENINDEX(QString()), 2);
        EXPECT_EQ(told.lines.value(2), QStringLiteral("adding: 0/4 1/4 2/4"));
        EXPECT_EQ(told.lines.value(3), QStringLiteral("removing: 0/2 1/2 2/2"));
        EXPECT_EQ(told.removedWhileRemoving, (QStringList{"2", "1", "0"}));
        EXPECT_EQ(entriesOf(to.tmp.folders.TEMP_FOLDER), QStringList());
    }

    // Stopped while unpacking, or while reading: nothing is added.
    for (const RestoreStage stage : {RestoreStage::Unpacking, RestoreStage::Reading}) {
        Notebook to;
        Told told{{}, stage, 5, {}, to.tmp.folders.TEMP_FOLDER};
        const RestoreSummary none = to.restore(from.tmp.file("all.zip"), told.progress());
        EXPECT_TRUE(none.cancelled);
        EXPECT_EQ(none.added, 0);
        EXPECT_EQ(to.ids(), QStringList());
        EXPECT_EQ(entriesOf(to.tmp.folders.TEMP_FOLDER), QStringList());
        if (stage == RestoreStage::Unpacking) {
            EXPECT_EQ(told.lines.value(2), QStringLiteral("removing: 0/4 1/4 2/4 3/4 4/4"));
            // The first recipe's five files were unpacked, the rest not yet.
            EXPECT_EQ(told.removedWhileRemoving, (QStringList{"1", "0", "0", "0", "0"}));
        } else {
            EXPECT_EQ(told.lines, QStringList{QStringLiteral("reading: 0/20 1/20 2/20 3/20 4/20 5/20")});
        }
    }
}

// The window runs the restore but its index on a worker thread and goes on
// with its events meanwhile: while the worker waits at the start of the
// adding (the unpacked files synced, which can take seconds on a busy disk),
// the window's thread runs and DATA holds no recipe yet; the index is
// rebuilt on the window's thread afterwards.
TEST(Backup, RestoresOnAWorkerWhileTheCallersThreadGoesOn)
{
    Notebook from;
    from.recipe("20260101000000", QStringLiteral("one"));
    from.recipe("20260102000000", QStringLiteral("two"));
    from.backup.backup(from.tmp.file("all.zip"));

    TempFolder tmp;
    FakeDesktop desktop;
    RecipeIndex index(tmp.folders, desktop);
    RecipeBackup backup(tmp.folders, desktop);
    std::atomic<bool> adding = false;
    QSemaphore seen;
    int passesBeforeAnyRecipe = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (adding && QDir(tmp.folders.DATA_FOLDER).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()) {
            ++passesBeforeAnyRecipe;
            seen.release();
        }
    });
    RestoreSummary s;
    QString failed;
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            backup.restoreFolders(from.tmp.file("all.zip"), tmp.folders.TEMP_FOLDER, s,
                                  [&](RestoreStage stage, qint64 done, qint64) {
                if (stage == RestoreStage::Adding && done == 0 && !adding) {
                    adding = true;
                    seen.acquire(); // until the caller's thread has looked
                }
                return true;
            });
        } catch (const KitchoraError &e) {
            failed = e.message();
        }
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    timer.start(1);
    worker->start();
    loop.exec();
    ASSERT_EQ(failed, QString());
    EXPECT_GT(passesBeforeAnyRecipe, 0);
    EXPECT_EQ(s.added, 2);
    EXPECT_EQ(index.OPENINDEX(QString()), 0); // not yet rebuilt
    backup.rebuildIndexAfter(s, index);
    EXPECT_TRUE(s.indexError.isEmpty());
    EXPECT_EQ(index.OPENINDEX(QString()), 2);
}

TEST(Backup, TellsABackupFromARecipeArchive)
{
    TempFolder tmp;
    const struct {
        const char *why;
        QByteArray bytes;
        bool backup;
    } cases[] = {
        {"two recipe folders", storedZip({{"A\\x", "1"}, {"B\\x", "2"}}), true},
        {"two folders, slashes and a UTF-8 name", storedZip({{"A/x", "1"}, {"\xE2\x84\x83/x", "2", 0x0800}}), true},
        {"one recipe folder", storedZip({{"A\\x", "1"}, {"A\\sub\\y", "2"}}), false},
        {"files at the top level", storedZip({{"x", "1"}, {"y", "2"}}), false},
        {"not a ZIP", "PK but not", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        tmp.write("file.zip", c.bytes);
        EXPECT_EQ(RecipeBackup::isBackup(tmp.file("file.zip")), c.backup);
    }
    EXPECT_FALSE(RecipeBackup::isBackup(tmp.file("missing.zip")));
}

// Past 65,535 entries the archive needs the ZIP64 end records; a reader
// taking the 16-bit count would see a few hundred entries of 70,000.
TEST(Backup, ArchivesOfMoreThan65535EntriesReadBackWhole)
{
    TempFolder tmp;
    const int count = 70000;
    QFile file(tmp.file("many.zip"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    RecipeZip::ZipWriter writer(file);
    const QDateTime when(QDate(2026, 1, 1), QTime(0, 0));
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(writer.add(RecipeZip::packEntry(QStringLiteral("R%1\\%2").arg(i / 1000).arg(i), "ab", when)));
    ASSERT_TRUE(writer.finish());
    file.close();

    RecipeZip::UnzipHandle zip(tmp.file("many.zip"));
    ASSERT_NE(zip.get(), nullptr);
    unz_global_info64 info{};
    ASSERT_EQ(unzGetGlobalInfo64(zip.get(), &info), UNZ_OK);
    EXPECT_EQ(info.number_entry, quint64(count));
    int seen = 0;
    char name[64] = {};
    for (int step = unzGoToFirstFile(zip.get()); step == UNZ_OK; step = unzGoToNextFile(zip.get())) {
        ++seen;
        ASSERT_EQ(unzGetCurrentFileInfo64(zip.get(), nullptr, name, sizeof name - 1, nullptr, 0, nullptr, 0), UNZ_OK);
    }
    EXPECT_EQ(seen, count);
    EXPECT_STREQ(name, "R69\\69999");
    EXPECT_TRUE(RecipeBackup::isBackup(tmp.file("many.zip")));
}
