// Recipes read from a Paprika export's entries.
#include "common/errors.h"
#include "webimport/paprika.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/zipfiles.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray Entry(const QJsonObject &o)
{
    // Compact JSON, gzipped, as each entry of the export is stored.
    return gzipped(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

TEST(Paprika, AnEntryLandsInTheDishNameKeywordTextsAndPhoto)
{
    // The length is given explicitly: 4 escaped bytes plus 21 characters, 25 in all. The bytes
    // only go through base64 and are compared raw, so they need not be a real picture.
    const QByteArray jpeg("\xFF\xD8\xFF\xE0 not really a picture", 25);
    // The name has surrounding spaces to trim. The description has a blank line to split on. The
    // ingredients mix CR LF and blank lines. One direction is already numbered "3.", and
    // total_time is empty.
    const QJsonObject o{
        {u"name"_s, u"  肉じゃが "_s},
        {u"categories"_s, QJsonArray{u"和食"_s, u"煮物"_s}},
        {u"description"_s, u"母の味。\n\nほっとする一品"_s},
        {u"ingredients"_s, u"じゃがいも 3個\r\n牛肉 200g @400円\n\n玉ねぎ 1個"_s},
        {u"directions"_s, u"材料を切る。\n\n煮る。\n3. 味を含ませる。"_s},
        {u"notes"_s, u"前日に作るとおいしい"_s},
        {u"servings"_s, u"4"_s},
        {u"prep_time"_s, u"15分"_s},
        {u"cook_time"_s, u"30分"_s},
        {u"total_time"_s, u""_s},
        {u"source"_s, u"おばあちゃん"_s},
        {u"source_url"_s, u"https://example.jp/nikujaga"_s},
        {u"photo_data"_s, QString::fromLatin1(jpeg.toBase64())},
    };
    const PaprikaRecipe p = ReadPaprikaRecipe(Entry(o));
    const WebRecipe &r = p.recipe;
    EXPECT_EQ(r.name, u"肉じゃが"_s);
    EXPECT_EQ(r.keyword, u"和食"_s);
    // The description splits into two feature lines at the blank line.
    EXPECT_EQ(r.feature, (QStringList{u"母の味。"_s, u"ほっとする一品"_s}));
    EXPECT_EQ(r.ingredients, (QStringList{u"じゃがいも 3個"_s, u"牛肉 200g @400円"_s, u"玉ねぎ 1個"_s}));
    // Unnumbered directions are numbered by their position, and the already numbered third one
    // keeps its "3." instead of gaining a second number.
    EXPECT_EQ(r.method, (QStringList{u"1. 材料を切る。"_s, u"2. 煮る。"_s, u"3. 味を含ませる。"_s}));
    // The expected note order: servings (from "4" to "4人分"), prep and cook times, all categories,
    // source, URL, then the notes text last. The empty total_time adds no note.
    EXPECT_EQ(r.notes, (QStringList{u"分量: 4人分"_s, u"準備時間: 15分"_s, u"調理時間: 30分"_s, u"分類: 和食, 煮物"_s,
                                    u"作者: おばあちゃん"_s, u"出典: https://example.jp/nikujaga"_s,
                                    u"前日に作るとおいしい"_s}));
    EXPECT_EQ(p.photo, jpeg);
}

TEST(Paprika, AnEntryThatIsNotARecipeIsRefusedInBoundedWork)
{
    struct Row {
        const char *why;
        QByteArray bytes;
    };
    // 5000 x's make a long stream. Chopping off half of it leaves a gzip stream that ends partway.
    QByteArray cut = Entry({{u"name"_s, u"途中"_s}, {u"notes"_s, QString(5000, u'x')}});
    cut.chop(cut.size() / 2);
    // Every row must throw FileError. The bomb is PaprikaLimit::Recipe + 1 spaces, which pack
    // small, so the limit has to hold on the unpacked size.
    const Row rows[] = {
        {"no dish name", Entry({{u"name"_s, u"  "_s}, {u"ingredients"_s, u"卵"_s}})},
        {"JSON that is not an object", gzipped("[1, 2, 3]")},
        {"not JSON at all", gzipped("<html></html>")},
        {"a damaged gzip stream", QByteArray("\x1F\x8B\x08\x00garbage garbage", 22)},
        {"a stream cut short", cut},
        {"a gzip bomb: small packed, past the limit unpacked", gzipped(QByteArray(PaprikaLimit::Recipe + 1, ' '))},
        {"deep nesting", gzipped(QByteArray(100000, '[') + QByteArray(100000, ']'))},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_THROW(ReadPaprikaRecipe(row.bytes), FileError);
    }
    // Plain JSON is read too.
    EXPECT_EQ(ReadPaprikaRecipe(R"({"name": "卵焼き"})").recipe.name, u"卵焼き"_s);
}

TEST(SchemaRecipe, ARecipeJsonAsRecipeProgramsStoreIt)
{
    // A recipe.json as Nextcloud Cookbook keeps it beside full.jpg.
    const QByteArray nextcloud = R"({
        "@context": "http://schema.org", "@type": "Recipe", "id": "1042",
        "name": "ぶり大根", "description": "冬の定番", "recipeCategory": "和食",
        "keywords": "魚,煮物", "recipeYield": 4, "prepTime": "PT15M", "cookTime": "PT1H",
        "image": "full.jpg", "url": "https://example.jp/buri",
        "recipeIngredient": ["ぶり 2切れ @300円", "大根 1/2本"],
        "recipeInstructions": ["大根を下ゆでする。", "ぶりと煮る。"]
    })";
    // ReadSchemaRecipe returns an empty optional when there is no recipe, instead of throwing.
    const std::optional<WebRecipe> r = ReadSchemaRecipe(nextcloud);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, u"ぶり大根"_s);
    EXPECT_EQ(r->keyword, u"和食"_s);
    EXPECT_EQ(r->feature, QStringList{u"冬の定番"_s});
    EXPECT_EQ(r->ingredients, (QStringList{u"ぶり 2切れ @300円"_s, u"大根 1/2本"_s}));
    EXPECT_EQ(r->method, (QStringList{u"1. 大根を下ゆでする。"_s, u"2. ぶりと煮る。"_s}));
    // A numeric recipeYield of 4 becomes "4人分", and the ISO durations PT15M and PT1H become "15分"
    // and "1時間". url becomes the source note, while id and keywords add no note.
    EXPECT_EQ(r->notes, (QStringList{u"分量: 4人分"_s, u"準備時間: 15分"_s, u"調理時間: 1時間"_s,
                                     u"出典: https://example.jp/buri"_s}));

    // The recipe inside a graph, and documents that hold none.
    EXPECT_TRUE(ReadSchemaRecipe(R"({"@graph": [{"@type": "WebSite"}, {"@type": "Recipe", "name": "卵焼き"}]})"));
    // A Person object, text that is not JSON, and an empty array each give no recipe.
    for (const QByteArray &none :
         {QByteArray(R"({"@type": "Person", "name": "x"})"), QByteArray("not json"), QByteArray("[]")})
        EXPECT_FALSE(ReadSchemaRecipe(none)) << none.toStdString();
}
