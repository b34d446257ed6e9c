/*
 * Tests ChooseAppFolder and EmptyFolder. ChooseAppFolder returns the program folder when it can be
 * created and written, else the user folder, which it creates, else an empty string. EmptyFolder
 * deletes everything inside a folder, including hidden files and nested folders, but keeps the
 * folder itself and leaves a link's target untouched. It returns false for a folder that does not
 * exist.
 */
#include "common/appfolder.h"
#include "support/tempfolder.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(ChooseAppFolder, ProgramFolderWhenWritableElseUserFolderElseNone)
{
    TempFolder tmp;
    const QString program = tmp.file("bin");
    const QString user = tmp.file("home/.local/share/Kitchora");
    // The program folder does not exist yet; choosing it creates it, and the final check reads
    // that it was left empty.
    EXPECT_EQ(ChooseAppFolder(program, user), program);

    // A folder below a plain file can be neither created nor written, even
    // with every permission.
    tmp.write("file", "x");
    const QString blocked = tmp.file("file/bin");
    EXPECT_EQ(ChooseAppFolder(blocked, user), user);
    // Choosing the user folder also creates it on disk.
    EXPECT_TRUE(QFileInfo(user).isDir());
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
    // The link inside TEMP points at outside, whose keep.txt must survive the emptying untouched.
    ASSERT_TRUE(QFile::link(tmp.file("outside"), tmp.file("TEMP/link")));

    EXPECT_TRUE(EmptyFolder(tmp.file("TEMP")));
    EXPECT_TRUE(QFileInfo(tmp.file("TEMP")).isDir());
    EXPECT_TRUE(QDir(tmp.file("TEMP")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(tmp.read("outside/keep.txt"), QByteArray("k"));
    EXPECT_FALSE(EmptyFolder(tmp.file("missing")));
}
