#pragma once
// Generated recipe collections for the benchmarks. Every file is written here
// byte by byte from the on-disk format (settings file, memo files, photo,
// thumbnail and index), not by the program's own writers, so that reading a
// generated folder also checks the program's readers.
#include "common/recipefiles.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

namespace datagen {

constexpr quint64 kDefaultSeed = 20240917;
// Bump when the generated content changes, so cached folders are remade.
constexpr int kFormatVersion = 1;

struct GeneratedRecipe {
    QString id; // folder name: 14 digits of the first save's date and time
    QString title;
    QString keyword;
    QString imageFile; // value of "IMAGE"; may be empty (the photo is then "image.jpg")
    QString dateNew;   // "2019/01/01 07:30:00"
    QString dateRenew;
    int theme = 0; // palette row 0..9
    bool portrait = false;
    int photoVariant = 0;
    int sectionTop[5] = {0, 0, 0, 0, 0};
    int memoHeight[4] = {-15, -15, -15, -15};
    bool headingBold = false;
    QStringList memo[4]; // lines of Memo1.txt .. Memo4.txt

    // The photo's file name in the folder.
    QString photoFileName() const { return imageFile.isEmpty() ? QString(RecipeFiles::DefaultPhoto) : imageFile; }
};

// The recipes of a collection of `count`, in ID order. Titles mix kana,
// kanji and Latin letters in both cases, and some repeat.
std::vector<GeneratedRecipe> MakeRecipes(int count, quint64 seed = kDefaultSeed);

// The 90 lines of the recipe's "VeDividi.ini".
QStringList SettingsFileLines(const GeneratedRecipe &recipe);
// Its line in "VeDividi.idx": title, ID and keyword joined by commas.
QString IndexLine(const GeneratedRecipe &recipe);

// Bytes of a text file: UTF-8 without a byte-order mark, CR LF after every line.
QByteArray TextFileBytes(const QStringList &lines);

struct DataSetSummary {
    int recipes = 0;
    qint64 files = 0;
    qint64 bytes = 0;
};

// Writes `count` recipe folders and "VeDividi.idx" into `dataFolder`, which is
// created when missing. Throws std::runtime_error when a file cannot be
// written or when `dataFolder` already holds something.
DataSetSummary GenerateDataFolder(const QString &dataFolder, int count, quint64 seed = kDefaultSeed);

} // namespace datagen
