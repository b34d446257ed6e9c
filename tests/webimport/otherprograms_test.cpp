// Other recipe programs' collections opened for an import: a folder of
// recipe folders, a ZIP of them, Mealie's and Tandoor's export ZIPs, and
// hostile archives.
#include "common/errors.h"
#include "webimport/otherprograms.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "support/zipfiles.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

void Write(const QString &path, const QByteArray &bytes)
{
    // Creates the parent folders first: everything before the last '/'. An ASSERT failure here
    // returns from Write only, not from the calling test.
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// What a collection gave: each recipe read, or the reason it could not be.
struct Read {
    // Parallel lists with one entry per recipe read successfully, in the collection's order. notes
    // holds each recipe's notes joined by '|'.
    QStringList names, keywords, firstIngredients, firstSteps, notes;
    // An empty QByteArray stands for a recipe without a photo, as with the miso folder below.
    QList<QByteArray> photos;
    // Holds one "entry -> message" line for each recipe that threw when read.
    QStringList failed;
};

Read ReadAll(const QString &path)
{
    OtherRecipes recipes;
    // Throws KitchoraError when the path holds no recipe; that error is not caught here and leaves
    // ReadAll. Each recipe itself is read later, through read().
    OpenOtherProgramFile(path, recipes);
    Read out;
    for (const OtherRecipe &r : recipes.recipes) {
        // A failure in one recipe is caught here, so the recipes after it are still read.
        try {
            const PaprikaRecipe p = r.read();
            out.names << p.recipe.name;
            out.keywords << p.recipe.keyword;
            // value(0) gives an empty string when a recipe has no ingredient or step, instead of
            // reading out of range.
            out.firstIngredients << p.recipe.ingredients.value(0);
            out.firstSteps << p.recipe.method.value(0);
            out.notes << p.recipe.notes.join(u'|');
            out.photos << p.photo;
        } catch (const KitchoraError &e) {
            // Keeps the part of the source after its last ':'. For example, a source ending in
            // ":huge/recipe.json" gives "huge/recipe.json". With no colon, lastIndexOf gives -1,
            // so mid(0) keeps the whole source.
            out.failed << r.source.mid(r.source.lastIndexOf(u':') + 1) + u" -> "_s + e.message();
        }
    }
    return out;
}

// The length is given explicitly: 4 escaped bytes plus a 16-character text, 20 in all. The tests
// compare the read-back photo with these bytes exactly.
const QByteArray Photo("\xFF\xD8\xFF\xE0 a photo's bytes", 20);

// A schema.org Recipe whose image names full.jpg. Only the buri folder has that file beside its
// recipe.json, so miso's photo comes back empty.
QByteArray NextcloudRecipe(const QString &name, const QString &category)
{
    return QJsonDocument(QJsonObject{{u"@context"_s, u"http://schema.org"_s},
                                     {u"@type"_s, u"Recipe"_s},
                                     {u"name"_s, name},
                                     {u"recipeCategory"_s, category},
                                     {u"recipeIngredient"_s, QJsonArray{u"ぶり 2切れ"_s}},
                                     {u"recipeInstructions"_s, QJsonArray{u"煮る。"_s}},
                                     {u"image"_s, u"full.jpg"_s}})
        .toJson();
}

// Mealie's recipe: ingredients as objects with their display text,
// categories as objects, the source as orgURL.
QByteArray MealieRecipe()
{
    // The first ingredient has a display text, which the test expects as the ingredient line. The
    // second has only a note and an empty display. The category arrives as an object that holds
    // its name.
    return QJsonDocument(QJsonObject{{u"name"_s, u"Pancakes"_s},
                                     {u"slug"_s, u"pancakes"_s},
                                     {u"recipeCategory"_s, QJsonArray{QJsonObject{{u"name"_s, u"Breakfast"_s}}}},
                                     {u"recipeYield"_s, u"4 servings"_s},
                                     {u"recipeIngredient"_s,
                                      QJsonArray{QJsonObject{{u"quantity"_s, 2}, {u"display"_s, u"2 cups flour"_s}},
                                                 QJsonObject{{u"note"_s, u"1 egg"_s}, {u"display"_s, u""_s}}}},
                                     {u"recipeInstructions"_s,
                                      QJsonArray{QJsonObject{{u"title"_s, u""_s}, {u"text"_s, u"Mix."_s}},
                                                 QJsonObject{{u"text"_s, u"Fry."_s}}}},
                                     {u"orgURL"_s, u"https://example.org/pancakes"_s}})
        .toJson();
}

// Tandoor's recipe: steps holding their instruction and ingredients.
QByteArray TandoorRecipe()
{
    // Expected to read as "200 g flour sifted": amount, unit name, food name, then note.
    const QJsonObject flour{{u"food"_s, QJsonObject{{u"name"_s, u"flour"_s}}},
                            {u"unit"_s, QJsonObject{{u"name"_s, u"g"_s}}},
                            {u"amount"_s, 200},
                            {u"note"_s, u"sifted"_s},
                            {u"is_header"_s, false},
                            {u"no_amount"_s, false}};
    // With no_amount set, salt carries no amount or unit.
    const QJsonObject salt{{u"food"_s, QJsonObject{{u"name"_s, u"salt"_s}}}, {u"no_amount"_s, true}};
    // working_time 20 and waiting_time 60 are expected in the notes as "20分" and "1時間", so 60
    // minutes is shown as an hour.
    return QJsonDocument(QJsonObject{{u"name"_s, u"Bread"_s},
                                     {u"description"_s, u"A plain loaf."_s},
                                     {u"keywords"_s, QJsonArray{QJsonObject{{u"name"_s, u"baking"_s}}}},
                                     {u"servings"_s, 2},
                                     {u"working_time"_s, 20},
                                     {u"waiting_time"_s, 60},
                                     {u"steps"_s, QJsonArray{QJsonObject{{u"instruction"_s, u"Knead."_s},
                                                                         {u"ingredients"_s, QJsonArray{flour, salt}}},
                                                             QJsonObject{{u"instruction"_s, u"Bake."_s}}}}})
        .toJson();
}

} // namespace

TEST(OtherPrograms, EachCollectionLayoutGivesItsRecipesAndPhotos)
{
    // The temporary folder and everything written into it are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString d = dir.path();
    // Nextcloud Cookbook's folder: a folder per recipe, and a folder that is
    // no recipe beside them.
    Write(d + u"/cookbook/buri/recipe.json"_s, NextcloudRecipe(u"ぶり大根"_s, u"和食"_s));
    Write(d + u"/cookbook/buri/full.jpg"_s, Photo);
    Write(d + u"/cookbook/miso/recipe.json"_s, NextcloudRecipe(u"味噌汁"_s, u"汁物"_s));
    // A folder with no recipe.json beside the recipe folders. It must give neither a recipe nor a
    // failure, since failed is expected empty.
    Write(d + u"/cookbook/.trash/notes.txt"_s, "x");
    // The same two recipes as the folder above, packed under a cookbook/ prefix inside the ZIP.
    Write(d + u"/cookbook.zip"_s, storedZip({{"cookbook/buri/recipe.json", NextcloudRecipe(u"ぶり大根"_s, u"和食"_s)},
                                             {"cookbook/buri/full.jpg", Photo},
                                             {"cookbook/miso/recipe.json", NextcloudRecipe(u"味噌汁"_s, u"汁物"_s)}}));
    // Mealie's layout: recipes/<slug>/<slug>.json, with the photo under images/.
    Write(d + u"/mealie.zip"_s, storedZip({{"recipes/pancakes/pancakes.json", MealieRecipe()},
                                           {"recipes/pancakes/images/original.webp", Photo}}));
    // Tandoor's layout: an outer ZIP holding one inner ZIP per recipe, each with recipe.json and
    // image.jpg. This is the one level of nesting that is allowed.
    Write(d + u"/tandoor.zip"_s,
          storedZip({{"1.zip", storedZip({{"recipe.json", TandoorRecipe()}, {"image.jpg", Photo}})}}));

    struct Row {
        const char *why;
        QString path;
        QStringList names, keywords, firstIngredients, firstSteps;
        QList<QByteArray> photos;
    };
    // Names are expected in folder order, buri before miso, and only buri has a photo.
    const Row rows[] = {
        {"a Nextcloud Cookbook folder",
         d + u"/cookbook"_s,
         {u"ぶり大根"_s, u"味噌汁"_s},
         {u"和食"_s, u"汁物"_s},
         {u"ぶり 2切れ"_s, u"ぶり 2切れ"_s},
         {u"1. 煮る。"_s, u"1. 煮る。"_s},
         {Photo, QByteArray()}},
        {"one recipe's folder",
         d + u"/cookbook/buri"_s,
         {u"ぶり大根"_s},
         {u"和食"_s},
         {u"ぶり 2切れ"_s},
         {u"1. 煮る。"_s},
         {Photo}},
        {"a ZIP of recipe folders",
         d + u"/cookbook.zip"_s,
         {u"ぶり大根"_s, u"味噌汁"_s},
         {u"和食"_s, u"汁物"_s},
         {u"ぶり 2切れ"_s, u"ぶり 2切れ"_s},
         {u"1. 煮る。"_s, u"1. 煮る。"_s},
         {Photo, QByteArray()}},
        {"Mealie's export",
         d + u"/mealie.zip"_s,
         {u"Pancakes"_s},
         {u"Breakfast"_s},
         {u"2 cups flour"_s},
         {u"1. Mix."_s},
         {Photo}},
        {"Tandoor's export of a ZIP per recipe",
         d + u"/tandoor.zip"_s,
         {u"Bread"_s},
         {u"baking"_s},
         {u"200 g flour sifted"_s},
         {u"1. Knead."_s},
         {Photo}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // The path must be recognised before it is read; an ASSERT here ends the whole test.
        ASSERT_TRUE(IsOtherProgramFile(row.path));
        const Read got = ReadAll(row.path);
        EXPECT_EQ(got.failed, QStringList());
        EXPECT_EQ(got.names, row.names);
        EXPECT_EQ(got.keywords, row.keywords);
        EXPECT_EQ(got.firstIngredients, row.firstIngredients);
        EXPECT_EQ(got.firstSteps, row.firstSteps);
        EXPECT_EQ(got.photos, row.photos);
    }

    // What each program keeps beside the lines lands in the notes.
    const Read mealie = ReadAll(d + u"/mealie.zip"_s);
    EXPECT_TRUE(mealie.notes.value(0).contains(u"https://example.org/pancakes"_s))
        << mealie.notes.value(0).toStdString();
    const Read tandoor = ReadAll(d + u"/tandoor.zip"_s);
    EXPECT_TRUE(tandoor.notes.value(0).contains(u"20分"_s)) << tandoor.notes.value(0).toStdString();
    EXPECT_TRUE(tandoor.notes.value(0).contains(u"1時間"_s)) << tandoor.notes.value(0).toStdString();
}

// A hostile entry is named and skipped when its recipe is read; the
// others come in. The bounds hold before anything large is read.
TEST(OtherPrograms, AHostileEntryIsSkippedInBoundedWorkAndTheOthersAreRead)
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(u"export.zip"_s);
    // 100000 opening brackets then 100000 closing ones: nesting that the reader must refuse
    // instead of following it all the way down.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    // The extra values on the huge entry make its table of contents claim 100 << 20 = 104857600
    // bytes while it holds only "{}".
    Write(zip, storedZip({
                   {"good/recipe.json", NextcloudRecipe(u"ぶり大根"_s, u"和食"_s)},
                   // Claims 100 MB: refused from the table of contents.
                   {"huge/recipe.json", "{}", 0, qint64(100) << 20},
                   {"deep/recipe.json", deep},
                   {"person/recipe.json", R"({"@type": "Person", "name": "Taro"})"},
                   // A ZIP inside a ZIP inside the export: no deeper than one.
                   {"nested.zip", storedZip({{"inner.zip", storedZip({{"recipe.json", TandoorRecipe()}})}})},
               }));
    const Read got = ReadAll(zip);
    // Of the five entries, only the good recipe comes through.
    EXPECT_EQ(got.names, QStringList{u"ぶり大根"_s});
    // Four failures: the huge, deep, person and nested entries. The test checks that the first is
    // huge/recipe.json and the last is nested.zip.
    ASSERT_EQ(got.failed.size(), 4) << got.failed.join(u'\n').toStdString();
    EXPECT_TRUE(got.failed[0].startsWith(u"huge/recipe.json"_s)) << got.failed[0].toStdString();
    EXPECT_TRUE(got.failed[0].contains(u"大きすぎる"_s)) << got.failed[0].toStdString();
    // nested.zip holds a ZIP inside a ZIP, one level deeper than Tandoor's layout, so it is
    // refused.
    EXPECT_TRUE(got.failed[3].startsWith(u"nested.zip"_s)) << got.failed[3].toStdString();
}

TEST(OtherPrograms, WhatHoldsNoRecipeIsRefusedWhole)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    // A folder that holds only a text file, and no recipe.
    Write(d + u"/empty/notes/readme.txt"_s, "x");
    Write(d + u"/photos.zip"_s, storedZip({{"a.jpg", Photo}}));
    Write(d + u"/notzip.zip"_s, "not a zip");
    // This program's own backup layout, which must not be mistaken for another program's
    // collection.
    Write(d + u"/backup.zip"_s, storedZip({{"20260101000000/VeDividi.ini", "x"}, {"20260101000000/data.json", "{}"}}));
    EXPECT_FALSE(IsOtherProgramFile(d + u"/photos.zip"_s));
    EXPECT_FALSE(IsOtherProgramFile(d + u"/notzip.zip"_s));
    EXPECT_FALSE(IsOtherProgramFile(d + u"/backup.zip"_s)) << "this program's own backup";
    // Each of these throws, and recipes is left empty, not half filled. missing.json does not
    // exist.
    for (const QString &path : {d + u"/empty"_s, d + u"/photos.zip"_s, d + u"/notzip.zip"_s, d + u"/missing.json"_s}) {
        SCOPED_TRACE(path.toStdString());
        OtherRecipes recipes;
        EXPECT_THROW(OpenOtherProgramFile(path, recipes), KitchoraError);
        EXPECT_TRUE(recipes.recipes.empty());
    }
}
