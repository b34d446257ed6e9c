/*
 * Checks how RecipeFiles sorts the names found in a synced data folder. It decides which files are
 * a sync tool's temporary files, which are conflict copies and which name each copy was made from,
 * and which folder names may hold a recipe. Every file name goes through both file checks, so a
 * conflict copy must not count as temporary.
 */
#include "common/recipefiles.h"

#include <gtest/gtest.h>

// What a sync tool leaves in a synced data folder is told from a recipe's
// own files by its name alone.
TEST(SyncedFiles, TheSyncToolsNamesAreToldFromARecipesOwn)
{
    // original is the name a conflict copy stands for; empty means no conflict copy, and it is
    // compared directly with conflictOriginal's result.
    struct Row {
        const char *name;
        bool temporary;
        const char *original; // empty: no conflict copy
    };
    // The last five rows only resemble the patterns (a conflict tag without its full stamp, a tmp
    // suffix without the tool's prefix, a leading dot alone), and each must read as a recipe's own
    // file.
    const Row rows[] = {
        {"Memo2.txt", false, ""},
        {"image.jpg", false, ""},
        {"VeDividi.ini", false, ""},
        {".syncthing.Memo2.txt.tmp", true, ""},
        {"~syncthing~image.jpg.tmp", true, ""},
        {".~lock.Memo1.txt#", true, ""},
        {".image.jpg.~1a2b3c", true, ""},
        {"Memo2.sync-conflict-20261214-123456-ABCDEF7.txt", false, "Memo2.txt"},
        {"VeDividi.sync-conflict-20261214-123456-ABCDEF7.ini", false, "VeDividi.ini"},
        {"VeDividi.idx.sync-conflict-20261214-123456-ABCDEF7.cache", false, "VeDividi.idx.cache"},
        {"noextension.sync-conflict-20261214-123456-ABCDEF7", false, "noextension"},
        {"Memo2 (conflicted copy 2026-12-14 123456).txt", false, "Memo2.txt"},
        {"Memo2 (Hanako's conflicted copy 2026-12-14).txt", false, "Memo2.txt"},
        {"image (conflicted copy 2026-12-14 123456).jpg", false, "image.jpg"},
        // Names a cook may give a photo that only look alike.
        {"conflict.jpg", false, ""},
        {"Memo2.sync-conflict-2026.txt", false, ""},
        {"my conflicted copy.jpg", false, ""},
        {"syncthing.tmp", false, ""},
        {".hidden.jpg", false, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromUtf8(row.name);
        EXPECT_EQ(RecipeFiles::isSyncTemporary(name), row.temporary);
        EXPECT_EQ(RecipeFiles::conflictOriginal(name), QString::fromUtf8(row.original));
    }
}

TEST(SyncedFiles, TheSyncToolsFoldersAreNoRecipes)
{
    // The first names must be refused and the later ones accepted; a leading dot alone, or a tool
    // folder's name without its dot, does not make a folder the tool's.
    for (const char *name : {".stfolder", ".stversions", ".sync", ".dropbox.cache", "Kondate"})
        EXPECT_FALSE(RecipeFiles::isRecipeFolderName(QString::fromUtf8(name))) << name;
    for (const char *name : {"20261214123456", ".hidden", "stfolder"})
        EXPECT_TRUE(RecipeFiles::isRecipeFolderName(QString::fromUtf8(name))) << name;
}
