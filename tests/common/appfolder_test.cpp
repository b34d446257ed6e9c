/*
 * Tests three folder helpers against a TempFolder. ChooseAppFolder picks the program folder when
 * it can be made and written, else the user folder, else an empty string. EmptyFolder deletes a
 * folder's contents without following links. ScratchFolder owns a subfolder of a parent that
 * survives EmptyFolder on that parent. A path below a plain file stands for a place that cannot be
 * written, and links made with QFile::link check that deletion never reaches outside.
 */
#include "common/appfolder.h"
#include "common/errors.h"
#include "support/tempfolder.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(ChooseAppFolder, ProgramFolderWhenWritableElseUserFolderElseNone)
{
    TempFolder tmp;
    const QString program = tmp.file("bin");
    const QString user = tmp.file("home/.local/share/Kitchora");
    // The program folder does not exist yet and is still chosen, so a folder that can be created
    // counts as writable.
    EXPECT_EQ(ChooseAppFolder(program, user), program);

    // A folder below a plain file can be neither created nor written, even
    // with every permission.
    tmp.write("file", "x");
    const QString blocked = tmp.file("file/bin");
    // With the program folder blocked, the user folder wins, and choosing it also creates it.
    EXPECT_EQ(ChooseAppFolder(blocked, user), user);
    EXPECT_TRUE(QFileInfo(user).isDir());
    // When neither folder can be made, the result is an empty string.
    EXPECT_EQ(ChooseAppFolder(blocked, tmp.file("file/share")), QString());
    // The probe leaves nothing behind.
    EXPECT_TRUE(QDir(program).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST(EmptyFolder, DeletesTheContentKeepsTheFolderAndFollowsNoLink)
{
    TempFolder tmp;
    tmp.write("TEMP/a.txt", "a");
    tmp.write("TEMP/.hidden", "h");
    tmp.write("TEMP/12345/Memo1.txt", "m");
    tmp.write("TEMP/12345/deeper/image.jpg", "j");
    tmp.write("outside/keep.txt", "k");
    // The link inside TEMP points at a folder outside it, so emptying must remove the link itself
    // and leave outside/keep.txt in place.
    ASSERT_TRUE(QFile::link(tmp.file("outside"), tmp.file("TEMP/link")));

    EXPECT_TRUE(EmptyFolder(tmp.file("TEMP")));
    EXPECT_TRUE(QFileInfo(tmp.file("TEMP")).isDir());
    EXPECT_TRUE(QDir(tmp.file("TEMP"))
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty());
    EXPECT_EQ(tmp.read("outside/keep.txt"), QByteArray("k"));
    EXPECT_FALSE(EmptyFolder(tmp.file("missing")));

    // A link in the folder's own place is not emptied through.
    tmp.write("outside/sub/deeper.txt", "d");
    ASSERT_TRUE(QFile::link(tmp.file("outside"), tmp.file("LINKED")));
    // A path that is itself a link to a folder is refused with false.
    EXPECT_FALSE(EmptyFolder(tmp.file("LINKED")));
    EXPECT_EQ(tmp.read("outside/keep.txt"), QByteArray("k"));
    EXPECT_EQ(tmp.read("outside/sub/deeper.txt"), QByteArray("d"));
}

TEST(ScratchFolder, MadeWhenFirstUsedKeptWhileInUseAndRemovedWithItsContent)
{
    TempFolder tmp;
    const QString parent = tmp.folders.TEMP_FOLDER;
    const auto entries = [&] {
        return QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    tmp.write("outside/keep.txt", "k");
    {
        ScratchFolder mine(parent);
        EXPECT_FALSE(mine.made());
        EXPECT_TRUE(entries().isEmpty());
        const QString path = mine.path();
        EXPECT_EQ(mine.path(), path);
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(parent).absoluteFilePath());
        tmp.write(QDir(tmp.path()).relativeFilePath(path) + "/123/Memo1.txt", "m");
        ASSERT_TRUE(QFile::link(tmp.file("outside"), path + "/link"));

        // Emptying the parent, as another start does, leaves it alone.
        EXPECT_TRUE(EmptyFolder(parent));
        EXPECT_TRUE(QFileInfo(path + "/123/Memo1.txt").isFile());
        ScratchFolder other(parent);
        // Constructing mine made nothing, yet after other.path() the parent holds two entries, so
        // asking for the path is what creates the folder.
        EXPECT_NE(other.path(), path);
        EXPECT_EQ(entries().size(), 2);

        // Removed with its content; the link goes, not what it points to.
        mine.remove();
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(tmp.read("outside/keep.txt"), QByteArray("k"));
        EXPECT_EQ(entries().size(), 1);
    }
    // Leaving the scope also removed other's folder, though remove() was never called on it.
    EXPECT_TRUE(entries().isEmpty());
}
