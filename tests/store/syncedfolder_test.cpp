// A data folder that a sync tool keeps: its own folders and files, recipes
// on their way file by file, and the conflict copies it leaves.
#include "store/indexrebuild.h"
#include "store/syncedfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

class SyncedDataFolder : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString data;

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        data = tmp.filePath(QStringLiteral("DATA")) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(data + QStringLiteral(".stfolder")));
        ASSERT_TRUE(QDir().mkpath(data + QStringLiteral(".stversions/20261201000000")));
    }
    void write(const QString &path, const QByteArray &bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(data + path).absolutePath()));
        QFile f(data + path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void recipe(const QString &id, const QString &title)
    {
        write(id + QStringLiteral("/VeDividi.ini"), "TITLE = " + title.toUtf8() + "\r\nKEYWORD = k\r\n");
    }
    // Puts the folder's last change an hour back.
    void age(const QString &id)
    {
        const struct timespec hourAgo {
            ::time(nullptr) - 3600, 0
        };
        const struct timespec times[2] = {hourAgo, hourAgo};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(data + id).constData(), times, 0), 0);
    }
    QStringList indexLines(IndexRebuild *result = nullptr)
    {
        IndexCache cache;
        const IndexRebuild r = RebuildIndexFile(data, data + QStringLiteral("VeDividi.idx"), cache, RebuildOptions());
        if (result)
            *result = r;
        QFile f(data + QStringLiteral("VeDividi.idx"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        lines.sort();
        return lines;
    }
};

} // namespace

TEST_F(SyncedDataFolder, TheToolsFoldersAndRecipesOnTheirWayAreNotListed)
{
    recipe(QStringLiteral("20261201100000"), QStringLiteral("肉じゃが"));
    // Two recipes without their settings file: one still arriving (its memo
    // came a moment ago), one that has stayed so for an hour.
    write(QStringLiteral("20261214120000/Memo1.txt"), "卵");
    write(QStringLiteral("20261214120000/.syncthing.VeDividi.ini.tmp"), "TITLE");
    write(QStringLiteral("20261201090000/Memo1.txt"), "old");
    age(QStringLiteral("20261201090000"));

    IndexRebuild result;
    EXPECT_EQ(indexLines(&result),
              (QStringList{QStringLiteral(",20261201090000,"), QStringLiteral("肉じゃが,20261201100000,k")}));
    EXPECT_EQ(result.arriving, 1);
    EXPECT_TRUE(result.unreadable.isEmpty());

    // Its settings file arrives: listed at the next rebuild.
    QFile::rename(data + QStringLiteral("20261214120000/.syncthing.VeDividi.ini.tmp"),
                  data + QStringLiteral("20261214120000/VeDividi.ini"));
    recipe(QStringLiteral("20261214120000"), QStringLiteral("卵焼き"));
    EXPECT_TRUE(indexLines().contains(QStringLiteral("卵焼き,20261214120000,k")));
}

TEST_F(SyncedDataFolder, AFolderWithoutSettingsIsListedAsEverWhereNoSyncToolIs)
{
    QDir(data + QStringLiteral(".stfolder")).removeRecursively();
    QDir(data + QStringLiteral(".stversions")).removeRecursively();
    write(QStringLiteral("20261214120000/Memo1.txt"), "卵");
    EXPECT_EQ(indexLines(), QStringList{QStringLiteral(",20261214120000,")});
}

TEST_F(SyncedDataFolder, ConflictCopiesOfTheIndexAndItsCachesGoButARecipesStay)
{
    recipe(QStringLiteral("20261201100000"), QStringLiteral("肉じゃが"));
    write(QStringLiteral("VeDividi.sync-conflict-20261214-123456-ABCDEF7.idx"), "x,1,y\r\n");
    write(QStringLiteral("VeDividi.idx.sync-conflict-20261214-123456-ABCDEF7.cache"), "junk");
    write(QStringLiteral("notes (conflicted copy 2026-12-14 123456).txt"), "the cook's own file");
    write(QStringLiteral("20261201100000/Memo2.sync-conflict-20261214-123456-ABCDEF7.txt"), "their version");
    indexLines();
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("VeDividi.sync-conflict-20261214-123456-ABCDEF7.idx")));
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("VeDividi.idx.sync-conflict-20261214-123456-ABCDEF7.cache")));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("notes (conflicted copy 2026-12-14 123456).txt")));
    EXPECT_EQ(SyncedFolder::conflictCopies(data + QStringLiteral("20261201100000")),
              QStringList{QStringLiteral("Memo2.sync-conflict-20261214-123456-ABCDEF7.txt")});
}

// Two computers list the recipe folders in their own order: an index that
// holds the same lines in another order is left as it is, so that it is not
// sent back and forth between them.
TEST_F(SyncedDataFolder, AnIndexOfTheSameLinesInAnotherOrderIsNotWrittenAgain)
{
    recipe(QStringLiteral("20261201100000"), QStringLiteral("肉じゃが"));
    recipe(QStringLiteral("20261201110000"), QStringLiteral("卵焼き"));
    indexLines();
    QFile f(data + QStringLiteral("VeDividi.idx"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArrayList lines = f.readAll().split('\n');
    f.close();
    lines.removeAll(QByteArray());
    ASSERT_EQ(lines.size(), 2);
    const QByteArray other = lines[1] + '\n' + lines[0] + '\n';
    write(QStringLiteral("VeDividi.idx"), other);
    IndexRebuild result;
    indexLines(&result);
    EXPECT_FALSE(result.written);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), other);
}
