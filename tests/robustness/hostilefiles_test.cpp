// Files that are no plain file of their kind, where a recipe's files, the
// index or the thumbnail should be: a named pipe, a link to an endless
// device, a file far larger than its kind. Each is refused with a clear
// message; nothing waits on it and nothing reads it to its end.
#include "storerig.h"

#include "app/shellfixture.h"
#include "common/errors.h"
#include "common/picture.h"
#include "common/textfile.h"
#include "navigation/recipelist.h"
#include "store/backgroundrebuild.h"
#include "support/hostilefiles.h"
#include "support/tempfolder.h"
#include "widgets/picturebox.h"

#include <QDirIterator>
#include <gtest/gtest.h>

#include <functional>

namespace {

enum class Kind { Fifo, Zero, Oversized };

struct KindCase {
    const char *why;
    Kind kind;
    const char *reason; // what the message says
};

const KindCase kKinds[] = {
    {"a named pipe", Kind::Fifo, "通常のファイルではありません"},
    {"a link to /dev/zero", Kind::Zero, "通常のファイルではありません"},
    {"one byte over the bound", Kind::Oversized, "大きすぎます"},
};

void Plant(const QString &path, Kind kind, qint64 limit)
{
    QFile::remove(path);
    switch (kind) {
    case Kind::Fifo:
        MakeFifo(path);
        break;
    case Kind::Zero:
        LinkToZero(path);
        break;
    case Kind::Oversized:
        MakeSparse(path, limit + 1);
        break;
    }
}

void ExpectRefused(const std::function<void()> &read, const char *reason, const QString &path)
{
    try {
        read();
        ADD_FAILURE() << "read without an error";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(reason))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
}

class HostileFiles : public ::testing::Test {
protected:
    QString data(const QString &relative = QString()) const { return tmp.folders.DATA_FOLDER + relative; }

    // A whole recipe, saved by the store.
    QString saveNew(const QString &title)
    {
        rig.store.DEFAULTRECIPE();
        rig.fill(title, {title + QStringLiteral("の説明")});
        EXPECT_TRUE(rig.store.SAVERECIPE(false));
        return rig.shown.CURRECIPEDIR;
    }

    TempFolder tmp;
    StoreRig rig{tmp.folders};
    FifoRelease release;
};

TEST_F(HostileFiles, RecipeFilesThatAreNoRegularFileOrTooLargeAreRefusedWithoutWaiting)
{
    const QString good = saveNew(QStringLiteral("良い料理"));
    const QString bad = saveNew(QStringLiteral("壊れた料理"));
    const QString folder = data(bad + QLatin1Char('/'));
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        files.insert(name, tmp.read(QStringLiteral("DATA/") + bad + QLatin1Char('/') + name));
    auto restore = [&] {
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            QFile::remove(folder + it.key());
            tmp.write(QStringLiteral("DATA/") + bad + QLatin1Char('/') + it.key(), it.value());
        }
    };
    // The good recipe on the page: a refused open leaves it there.
    auto showGood = [&] {
        ASSERT_TRUE(rig.store.OPENRECIPE(data(good)));
        ASSERT_EQ(rig.shown.DISHNAME, QStringLiteral("良い料理"));
    };

    for (const KindCase &k : kKinds) {
        SCOPED_TRACE(k.why);
        {
            SCOPED_TRACE("the settings file");
            const QString ini = folder + QStringLiteral("VeDividi.ini");
            Plant(ini, k.kind, ReadLimit::Settings);
            release.watch(ini);
            QString keyword;
            ExpectRefused([&] { RecipeSettings::GETTITLEONINIFILE(ini, keyword); }, k.reason, ini);
            showGood();
            ExpectRefused([&] { rig.store.OPENRECIPE(data(bad)); }, k.reason, ini);
            EXPECT_EQ(rig.shown.DISHNAME, QStringLiteral("良い料理"));
            restore();
        }
        {
            SCOPED_TRACE("a memo text");
            const QString memo = folder + QStringLiteral("Memo1.txt");
            Plant(memo, k.kind, ReadLimit::Text);
            release.watch(memo);
            showGood();
            ExpectRefused([&] { rig.store.OPENRECIPE(data(bad)); }, k.reason, memo);
            EXPECT_EQ(rig.shown.DISHNAME, QStringLiteral("良い料理"));
            // The list's subtitle line is only left empty.
            EXPECT_EQ(RecipeStore::OPENRECIPECAP(memo), QString());
            restore();
        }
        {
            SCOPED_TRACE("the index");
            Plant(tmp.folders.INDEXFILENAME, k.kind, ReadLimit::Index);
            release.watch(tmp.folders.INDEXFILENAME);
            ExpectRefused([&] { rig.index.OPENINDEX(QString()); }, k.reason, tmp.folders.INDEXFILENAME);
            ExpectRefused([&] { rig.index.SAVEINDEX(QStringLiteral("9"), QStringLiteral("t"), QString()); }, k.reason,
                          tmp.folders.INDEXFILENAME);
            EXPECT_EQ(rig.desktop.busyDepth, 0);
            QFile::remove(tmp.folders.INDEXFILENAME);
        }
    }

    // A photo far larger than any camera makes is not read: the recipe
    // opens with the placeholder, and choosing the file says why.
    const QString photo = folder + QStringLiteral("image.jpg");
    Plant(photo, Kind::Oversized, ReadLimit::Picture);
    ASSERT_TRUE(rig.store.OPENRECIPE(data(bad)));
    EXPECT_EQ(rig.shown.DISHNAME, QStringLiteral("壊れた料理"));
    EXPECT_EQ(rig.shown.photoBox.width(), 340);
    EXPECT_EQ(rig.shown.photoBox.height(), 340);
    ExpectRefused([&] { rig.store.OPENIMAGEJPG(photo); }, "大きすぎます", photo);
}

// The window starting over a data folder where some recipes' files are a
// named pipe or endless: it lists every recipe it can read, says once which
// ones it cannot, and draws the list (a thumbnail that cannot be read is
// only left out of its row).
TEST(HostileFilesWindow, StartsAndListsEveryRecipeItCanRead)
{
    Shell s;
    FifoRelease release;
    s.tmp.write("StartUp.ini", "WIN_LEFT = 100\r\nWIN_TOP = 10\r\nWIN_WIDTH = 800\r\nWIN_HEIGHT = 900\r\n"
                               "ICONDLGVISIBLE = 0\r\nAPPMODE = 1\r\n");
    const QString data = s.tmp.folders.DATA_FOLDER;
    auto recipe = [&](const char *id, const char *title) {
        s.tmp.write(QStringLiteral("DATA/%1/VeDividi.ini").arg(QLatin1String(id)),
                    QByteArray("TITLE    = ") + title + "\r\nKEYWORD  = \r\n");
        s.tmp.write(QStringLiteral("DATA/%1/Memo1.txt").arg(QLatin1String(id)), QByteArray(title) + " です\r\n");
    };
    recipe("1001", "普通の料理");
    recipe("1002", "管の設定");
    MakeFifo(data + QStringLiteral("1002/VeDividi.ini"));
    release.watch(data + QStringLiteral("1002/VeDividi.ini"));
    recipe("1003", "ゼロの設定");
    LinkToZero(data + QStringLiteral("1003/VeDividi.ini"));
    recipe("1004", "管の縮小画像");
    MakeFifo(data + QStringLiteral("1004/Thumbnail.bmp"));
    release.watch(data + QStringLiteral("1004/Thumbnail.bmp"));
    recipe("1005", "ゼロの説明");
    LinkToZero(data + QStringLiteral("1005/Memo1.txt"));

    TFormMain &f = s.start();
    f.FormActivate();
    ASSERT_EQ(s.dialogs.asked.size(), 1);
    EXPECT_EQ(s.dialogs.asked[0].messageKind, MessageKind::Warning);
    const QString said = s.dialogs.asked[0].text;
    EXPECT_TRUE(said.contains(QStringLiteral("2 件"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("1002: "))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("1003: "))) << said.toStdString();
    EXPECT_EQ(f.recipeIndex()->RECIPEMENU.COUNT, 3);
    const QStringList names = f.recipeIndex()->RECIPEMENU.NAME.mid(0, 3);
    EXPECT_EQ(
        QSet<QString>(names.begin(), names.end()),
        (QSet<QString>{QStringLiteral("ゼロの説明"), QStringLiteral("普通の料理"), QStringLiteral("管の縮小画像")}));
    EXPECT_TRUE(f.recipeList()->listImage->isVisibleTo(&f));

    // Said once: the next activations keep quiet while nothing changes.
    for (int i = 0; i < 2; ++i) {
        f.FormActivate();
        f.backgroundRebuild()->waitUntilDone();
    }
    EXPECT_EQ(s.dialogs.asked.size(), 1);
    EXPECT_EQ(f.recipeIndex()->RECIPEMENU.COUNT, 3);
}

// The bounded reader itself: a file of exactly its bound is read whole.
TEST(BoundedReader, ReadsARegularFileUpToItsBoundAndNothingElse)
{
    TempFolder tmp;
    FifoRelease release;
    const QString file = tmp.file(QStringLiteral("file"));
    tmp.write(QStringLiteral("file"), QByteArray(4096, 'x'));
    EXPECT_EQ(ReadRegularFile(file, 4096), QByteArray(4096, 'x'));
    ExpectRefused([&] { ReadRegularFile(file, 4095); }, "大きすぎます", file);
    ExpectRefused([&] { ReadRegularFile(tmp.path(), 4096); }, "通常のファイルではありません", tmp.path());
    const QString missing = tmp.file(QStringLiteral("missing"));
    ExpectRefused([&] { ReadRegularFile(missing, 4096); }, "", missing);
    const QString fifo = tmp.file(QStringLiteral("fifo"));
    MakeFifo(fifo);
    release.watch(fifo);
    ExpectRefused([&] { ReadRegularFile(fifo, 4096); }, "通常のファイルではありません", fifo);

    // What counts as there to be read: anything but nothing or a folder.
    EXPECT_TRUE(FileToRead(file));
    EXPECT_TRUE(FileToRead(fifo));
    EXPECT_FALSE(FileToRead(missing));
    EXPECT_FALSE(FileToRead(tmp.path()));
    EXPECT_FALSE(FileToRead(file + QStringLiteral("/below")));
}

} // namespace
