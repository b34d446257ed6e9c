// Reading the schema.org Recipe of a web page: the shapes recipe sites
// publish, microdata, text cleaning, pages without a recipe, hostile pages.
#include "webimport/webrecipe.h"

#include "common/errors.h"
#include "common/picture.h"
#include "recipe/pricetotal.h"
#include "support/jpegfiles.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringEncoder>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const QUrl kPage(QStringLiteral("https://recipes.example.jp/r/42"));

// The JSON bytes go in unchanged and unescaped, inside one ld+json script in the head. Rows that
// hand over broken JSON, raw line breaks or a Shift_JIS body therefore get exactly those bytes in
// the page.
QByteArray PageWithJson(const QByteArray &json)
{
    return "<!DOCTYPE html><html><head><title>t</title><script type=\"application/ld+json\">" + json +
           "</script></head><body><p>page</p></body></html>";
}

// For tests that expect a recipe. When none is read, it records a non-fatal failure and returns a
// default WebRecipe. The test then goes on, and each field check fails with its own message
// instead of dereferencing an empty optional.
WebRecipe Read(const QByteArray &html, const QUrl &address = kPage)
{
    const std::optional<WebRecipe> r = ReadWebRecipe(html, address);
    if (!r) {
        ADD_FAILURE() << "no recipe found";
        return {};
    }
    return *r;
}

// Decodes each literal as UTF-8, so Japanese, German or French lines written in the source compare
// equal to the QStrings the reader produces.
QStringList L(std::initializer_list<const char *> lines)
{
    QStringList out;
    for (const char *l : lines)
        out << QString::fromUtf8(l);
    return out;
}

} // namespace

// The shapes of JSON-LD that recipe sites of several countries publish,
// written after them; each row checks the dish name, the ingredient lines
// as given and the numbered steps.
TEST(WebRecipeJsonLd, ShapesOfRealSites)
{
    // why is passed to SCOPED_TRACE, so a failing check names its row. Ingredients are compared as
    // the page gives them; method lines carry the reader's "N. " numbering.
    struct Row {
        const char *why;
        QByteArray json;
        const char *name;
        QStringList ingredients;
        QStringList method;
    };
    // Read across the rows: a single object or a single string stands for a list of one, and a
    // trailing "\n" on a step is trimmed. Blank lines in one text are skipped, so three non-empty
    // lines number 1 to 3. Section names are unnumbered lines, and step numbers run on across
    // sections, so "Filling" is followed by "3." and not "1.".
    const Row rows[] = {
        {"a Japanese recipe site: Person author, HowToStep list, full-width spaces and prices kept",
         R"({"@context":"https://schema.org","@type":"Recipe","name":"鶏の照り焼き","author":{"@type":"Person","name":"はなこ"},
             "recipeIngredient":["鶏もも肉　1枚 @298","しょうゆ　大さじ2","みりん　大さじ2"],
             "recipeInstructions":[{"@type":"HowToStep","text":"鶏肉の皮目をフォークで刺す。"},
                                   {"@type":"HowToStep","text":"フライパンで皮目から焼く。"}]})",
         "鶏の照り焼き", L({"鶏もも肉　1枚 @298", "しょうゆ　大さじ2", "みりん　大さじ2"}),
         L({"1. 鶏肉の皮目をフォークで刺す。", "2. フライパンで皮目から焼く。"})},
        {"a US site: a top-level array, several types, an ImageObject",
         R"([{"@context":"http://schema.org","@type":["Recipe","NewsArticle"],"headline":"Best Pancakes",
              "name":"Best Pancakes","image":{"@type":"ImageObject","url":"https://img.example.com/p.jpg","width":960},
              "recipeIngredient":["1 ½ cups all-purpose flour","3 ½ teaspoons baking powder"],
              "recipeInstructions":[{"@type":"HowToStep","text":"Sift the flour.\n"},{"@type":"HowToStep","text":"Pour onto a griddle."}]}])",
         "Best Pancakes", L({"1 ½ cups all-purpose flour", "3 ½ teaspoons baking powder"}),
         L({"1. Sift the flour.", "2. Pour onto a griddle."})},
        {"a blog recipe plug-in: @graph with Article, WebPage and Recipe, sections of steps",
         R"({"@context":"https://schema.org","@graph":[{"@type":"Article","headline":"Our weekend"},
              {"@type":"WebPage","name":"Our weekend"},
              {"@type":"Recipe","name":"Lemon Tart","recipeIngredient":["200 g flour","100 g butter"],
               "recipeInstructions":[{"@type":"HowToSection","name":"Pastry","itemListElement":[
                   {"@type":"HowToStep","text":"Rub the butter into the flour.","name":"Rub"},
                   {"@type":"HowToStep","text":"Chill for 30 minutes."}]},
                 {"@type":"HowToSection","name":"Filling","itemListElement":[{"@type":"HowToStep","text":"Whisk the eggs."}]}]}]})",
         "Lemon Tart", L({"200 g flour", "100 g butter"}),
         L({"Pastry", "1. Rub the butter into the flour.", "2. Chill for 30 minutes.", "Filling",
            "3. Whisk the eggs."})},
        {"a German site: the steps as one text with line breaks",
         R"({"@context":"http://schema.org","@type":"Recipe","name":"Kartoffelsalat",
             "recipeIngredient":["1 kg Kartoffeln, festkochend","1 Zwiebel"],
             "recipeInstructions":"Die Kartoffeln kochen.\n\nDie Zwiebel würfeln.\nAlles mischen."})",
         "Kartoffelsalat", L({"1 kg Kartoffeln, festkochend", "1 Zwiebel"}),
         L({"1. Die Kartoffeln kochen.", "2. Die Zwiebel würfeln.", "3. Alles mischen."})},
        {"a French site: steps as plain strings, type written as a full address",
         R"({"@context":"http://schema.org","@type":"http://schema.org/Recipe","name":"Crêpes",
             "recipeIngredient":["300 g de farine","3 œufs"],"recipeInstructions":["Mettre la farine.","Ajouter les œufs."]})",
         "Crêpes", L({"300 g de farine", "3 œufs"}), L({"1. Mettre la farine.", "2. Ajouter les œufs."})},
        {"the recipe nested as the main entity of a web page, one HowToStep object alone",
         R"({"@context":"https://schema.org","@type":"WebPage","mainEntity":{"@type":"Recipe","name":"味噌汁",
             "recipeIngredient":"豆腐 1/2丁","recipeInstructions":{"@type":"HowToStep","text":"だしを温める。"}}})",
         "味噌汁", L({"豆腐 1/2丁"}), L({"1. だしを温める。"})},
        {"an older page: ingredients under the old name",
         R"({"@type":"Recipe","name":"Scones","ingredients":["225g self-raising flour"],"recipeInstructions":"Mix."})",
         "Scones", L({"225g self-raising flour"}), L({"1. Mix."})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // Each row's JSON becomes the page's only script, so the row alone decides what is read.
        const WebRecipe r = Read(PageWithJson(row.json));
        EXPECT_EQ(r.name, QString::fromUtf8(row.name));
        EXPECT_EQ(r.ingredients, row.ingredients);
        EXPECT_EQ(r.method, row.method);
    }
}

// The remaining fields: keyword, features, notes, photos.
TEST(WebRecipeJsonLd, KeywordFeaturesNotesAndPhotos)
{
    // Traced against the notes below: the yields "4" and "4人分" give the one note "4人分", and
    // "P0DT1H45M", with its zero days, reads as 1時間45分. The Person and the Organization author are
    // joined by "、", and the line break in the description splits the feature into two lines.
    // "//cdn.example.com/c2.jpg" takes the page's https scheme.
    const WebRecipe r = Read(PageWithJson(R"({"@type":"Recipe","name":"Curry",
        "recipeCategory":["主菜","カレー"],"keywords":"spicy, easy","description":"Rich.\nServes a crowd.",
        "recipeYield":["4","4人分"],"prepTime":"PT15M","cookTime":"PT1H30M","totalTime":"P0DT1H45M",
        "author":[{"@type":"Person","name":"A"},{"@type":"Organization","name":"B"}],
        "image":["/img/curry.jpg","https://cdn.example.com/c.jpg","data:image/png;base64,AAAA","file:///etc/passwd",
                 "javascript:void 0","//cdn.example.com/c2.jpg"]})"));
    // Only the first category becomes the keyword, and "カレー" is dropped. Without a category, the
    // keywords string is split at commas and trimmed, so "quick , dinner" gives "quick".
    EXPECT_EQ(r.keyword, QStringLiteral("主菜"));
    EXPECT_EQ(r.feature, L({"Rich.", "Serves a crowd."}));
    // The notes come in a fixed order: yield, preparation, cooking and total time, author, and
    // last the source.
    EXPECT_EQ(r.notes, L({"分量: 4人分", "準備時間: 15分", "調理時間: 1時間30分", "合計時間: 1時間45分", "作者: A、B",
                          "出典: https://recipes.example.jp/r/42"}));
    // Relative addresses resolved against the page; no other scheme than
    // http and https is ever taken from a page.
    EXPECT_EQ(r.images, (QList<QUrl>{QUrl(QStringLiteral("https://recipes.example.jp/img/curry.jpg")),
                                     QUrl(QStringLiteral("https://cdn.example.com/c.jpg")),
                                     QUrl(QStringLiteral("https://cdn.example.com/c2.jpg"))}));

    // No category: the first of the keywords.
    EXPECT_EQ(Read(PageWithJson(R"({"@type":"Recipe","name":"x","keywords":"quick , dinner"})")).keyword,
              QStringLiteral("quick"));
}

// What a cook needs to follow the recipe: ingredient groups that steps
// refer to ("☆を加えて"), step titles, headings that are not steps, a
// method block that says so when the page gives no steps.
TEST(WebRecipeJsonLd, GroupsTitlesAndHeadingsAsACookReadsThem)
{
    // json is a fragment of keys that the loop splices after "name":"n". It must therefore begin
    // with a key and end without a trailing comma.
    struct Row {
        const char *why;
        QByteArray json;
        QStringList ingredients;
        QStringList method;
    };
    // Step titles traced: "下ごしらえ" differs from its text, so it is the numbered line and the text
    // follows unnumbered. "Sear the meat..." only begins its text, so the text alone is the step,
    // and "Rest" equals its text so it is shown once. Headings and short lines ending in ":" use
    // no step number. One item "<h4>Teig</h4><p>Mehl sieben.</p>" gives a heading and then step 2.
    const Row rows[] = {
        {"group headings among the ingredient lines stay lines of their own",
         R"("recipeIngredient":["鶏肉 200g","☆調味料","☆しょうゆ 大さじ1","For the sauce:","1 tbsp honey"],
            "recipeInstructions":[{"@type":"HowToStep","text":"☆を加えて煮る。"}])",
         L({"鶏肉 200g", "☆調味料", "☆しょうゆ 大さじ1", "For the sauce:", "1 tbsp honey"}), L({"1. ☆を加えて煮る。"})},
        {"ingredient groups as sections: the name, then its lines",
         R"("recipeIngredient":[{"@type":"HowToSection","name":"生地","itemListElement":["小麦粉 200g","卵 1個"]},
            {"@type":"HowToSection","name":"For the sauce","itemListElement":[{"@type":"HowToSupply","name":"1 tbsp honey"}]}],
            "recipeInstructions":"Mix.")",
         L({"生地", "小麦粉 200g", "卵 1個", "For the sauce", "1 tbsp honey"}), L({"1. Mix."})},
        {"a step's title on its numbered line, its text below; a name that only starts the text is no title",
         R"("recipeIngredient":["x"],"recipeInstructions":[
            {"@type":"HowToStep","name":"下ごしらえ","text":"野菜を切る。"},
            {"@type":"HowToStep","name":"Sear the meat...","text":"Sear the meat on high heat."},
            {"@type":"HowToStep","name":"Rest","text":"Rest"}])",
         L({"x"}), L({"1. 下ごしらえ", "野菜を切る。", "2. Sear the meat on high heat.", "3. Rest"})},
        {"a heading naming the steps is no step, in one text or as an item",
         R"("recipeIngredient":["x"],"recipeInstructions":"Modo de Preparo\nColoque a farinha.\nAsse por 30 minutos.")",
         L({"x"}), L({"Modo de Preparo", "1. Coloque a farinha.", "2. Asse por 30 minutos."})},
        {"headings of the page's markup and short lines ending in a colon are no steps",
         R"("recipeIngredient":["x"],"recipeInstructions":["<h3>Zubereitung</h3>","Für die Soße:","Sahne erhitzen.",
            "<h4>Teig</h4><p>Mehl sieben.</p>"])",
         L({"x"}), L({"Zubereitung", "Für die Soße:", "1. Sahne erhitzen.", "Teig", "2. Mehl sieben."})},
        {"no steps at all: the method block says so", R"("recipeIngredient":["x"])", L({"x"}),
         L({"作り方が見つかりません"})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // The Recipe object is closed here with "}", after the row's keys.
        const WebRecipe r = Read(PageWithJson(R"({"@type":"Recipe","name":"n",)" + row.json + "}"));
        EXPECT_EQ(r.ingredients, row.ingredients);
        EXPECT_EQ(r.method, row.method);
    }

    // Microdata: headings inside the steps' element, titled HowToSteps.
    const WebRecipe micro = Read(R"(<div itemscope itemtype="https://schema.org/Recipe"><h1 itemprop="name">Bolo</h1>
<div itemprop="recipeInstructions"><h2>Modo de Preparo</h2><ol><li>Bata os ovos.</li><li>Asse.</li></ol></div>
<div itemprop="recipeInstructions" itemscope itemtype="https://schema.org/HowToStep"><b itemprop="name">Cobertura</b>
<p itemprop="text">Derreta o chocolate.</p></div></div>)");
    // In microdata the numbering runs across separate recipeInstructions elements. The h2 is an
    // unnumbered heading and the two list items are 1 and 2. The titled HowToStep carries on as
    // "3. Cobertura", with its text on the next line.
    EXPECT_EQ(micro.method,
              L({"Modo de Preparo", "1. Bata os ovos.", "2. Asse.", "3. Cobertura", "Derreta o chocolate."}));
}

// The notes say each thing once and nothing empty: a yield given as a
// number and as words is one yield, a time of nothing is left out.
TEST(WebRecipeJsonLd, NotesSayTheYieldOnceAndNoZeroTimes)
{
    struct Row {
        const char *why;
        QByteArray json;
        QStringList notes;
    };
    // Traced: "8" and "Serves 8" name the same number, so there is one note, in the number form
    // "8人分". With the words first, the words stand and the bare "8" goes. "1 loaf" and "12 slices"
    // differ and are joined by " / ", and a JSON number 4 is read like "4". "PT0M" is dropped here
    // although DurationText turns it into "0分".
    const Row rows[] = {
        {"a number and the same in words: the servings once", R"("recipeYield":["8","Serves 8"])", L({"分量: 8人分"})},
        {"words first: those words", R"("recipeYield":["Serves 8","8"])", L({"分量: Serves 8"})},
        {"yields that say different things are all kept", R"("recipeYield":["1 loaf","12 slices"])",
         L({"分量: 1 loaf / 12 slices"})},
        {"zero times are left out, others kept",
         R"("prepTime":"PT0M","cookTime":"PT0H0M0S","totalTime":"PT45M","recipeYield":4)",
         L({"分量: 4人分", "合計時間: 45分"})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // No row has a canonical link, so each notes list ends with the source line for kPage,
        // which the next line drops before the comparison.
        QStringList notes = Read(PageWithJson(R"({"@type":"Recipe","name":"n",)" + row.json + "}")).notes;
        notes.removeLast(); // the source
        EXPECT_EQ(notes, row.notes);
    }
}

// Control characters from a page, C1 (U+0080 to U+009F, U+009B is a
// terminal's escape) as C0, are dropped from every text.
TEST(WebRecipeText, ControlCharactersAreDropped)
{
    const WebRecipe r =
        Read(PageWithJson("{\"@type\":\"Recipe\",\"name\":\"Cur\\u009B31mry\\u0085\\u0007\","
                          "\"recipeCategory\":\"\\u0090主菜\",\"recipeIngredient\":[\"rice\\u009F @100\"],"
                          "\"recipeInstructions\":\"Cook\\u0080.\"}"));
    EXPECT_EQ(r.name, QStringLiteral("Cur31mry"));
    EXPECT_EQ(r.keyword, QStringLiteral("主菜"));
    EXPECT_EQ(r.ingredients, L({"rice @100"}));
    EXPECT_EQ(r.method, L({"1. Cook."}));
    // CleanHtmlText takes HTML text directly and returns lines. The control character is dropped
    // both inside the paragraph and after its end tag.
    EXPECT_EQ(CleanHtmlText(QStringLiteral("<p>a\u009Bb</p>\u0099")), L({"ab"}));
    // Letters past them stay.
    EXPECT_EQ(CleanHtmlText(QStringLiteral("\u00A9 \u00E9")), L({"\u00A9 \u00E9"}));
}

// Strings inside JSON carry HTML: entities, tags, entities escaped twice.
TEST(WebRecipeJsonLd, EntitiesAndTagsInsideStrings)
{
    // Traced below: "&#8211;" becomes an en dash and the name's tags go. "&nbsp;" becomes a space
    // and runs of spaces collapse, and each paragraph is a feature line. "&lt;b&gt;" is decoded
    // and then read as a tag, leaving "塩", while "<大さじ1>" and "a < b" are no tags and stay. Script
    // content is dropped, and "&amp;amp;" decodes twice to "&". The "<\/script>" is a JSON escape,
    // so the page's script does not end early.
    const WebRecipe r = Read(PageWithJson(R"({"@type":"Recipe","name":"Mac &amp; Cheese &#8211; <b>classic</b>",
        "description":"<p>Creamy&nbsp;and   quick.</p><p>A family <em>favourite</em>.</p>",
        "recipeIngredient":["1&nbsp;cup  macaroni","2 tbsp butter &frac12; melted","&lt;b&gt;塩&lt;/b&gt; 少々","<大さじ1> 砂糖","a < b"],
        "recipeInstructions":[{"@type":"HowToStep","text":"<strong>Boil</strong> the pasta.<script>alert()<\/script>"},
                              {"@type":"HowToStep","text":"&lt;p&gt;Stir in cheese &amp;amp; serve.&lt;/p&gt;"}]})"));
    EXPECT_EQ(r.name, QStringLiteral("Mac & Cheese – classic"));
    EXPECT_EQ(r.feature, L({"Creamy and quick.", "A family favourite."}));
    EXPECT_EQ(r.ingredients, L({"1 cup macaroni", "2 tbsp butter ½ melted", "塩 少々", "<大さじ1> 砂糖", "a < b"}));
    EXPECT_EQ(r.method, L({"1. Boil the pasta.", "2. Stir in cheese & serve."}));
}

// Texts with markup read as the HTML parser reads them, whatever their
// markup: each text against itself after an empty comment, which no text
// shows but which has the parser read it, in JSON-LD and in microdata.
TEST(WebRecipeJsonLd, TextsWithMarkupReadAsTheParserReadsThem)
{
    // The list mixes well-formed markup with unclosed, mis-nested and stray tags, bare ampersands
    // and angle brackets, comments and raw-text elements left open, escaped markup, numeric
    // references and line breaks. Any way of reading plain-looking text without the full parser
    // has to match it on each of these shapes.
    const QStringList texts = L({
        "<b>強火</b>で3分",
        "<B class=\"x\" title='a>b'>UPPER</B> <a href=\"/x\">link</a>",
        "a<br>b<br/>c<wbr><img src=\"x.jpg\">d",
        "<p>炒める</p><p>煮る <em>弱火</em></p>",
        "<p>炒める<p>煮る</p></p>",
        "<i>a</i><ul><li>b</li><li>c<ol><li>d</li></ol></li></ul>",
        "<h3>ソース</h3>",
        "<h3>見出し<p>本文</p></h3>",
        "<li>list item alone</li>",
        "<ul><b><li>item in b</li></b></ul>",
        "<li><div><li>inner</li></div></li>after",
        "<div>x</div></div>y",
        "<b>left open",
        "<a href=\"/x\">link left open",
        "<a>outer <a>inner</a></a>",
        "continued",
        "<b/>self-closed b</b> text",
        "Tom &amp",
        "Tom &notit",
        "salt & pepper &",
        "x <",
        "x </",
        "<!-- comment",
        "after the comment",
        "<script>x",
        "<b title=\"unclosed>quote</b>",
        "<table><tr><td>cell",
        "&lt;b&gt;escaped&lt;/b&gt; twice",
        "&lt;p&gt;two&lt;/p&gt;&lt;p&gt;paragraphs&lt;b&gt;",
        "&amp;lt;b&amp;gt;three times",
        "\xC2\x85<b>C1</b> control",
        "&#65;&#x42;&#x1F35C;&#0;&#128;&#xD800;&#xFFFF;&nbsp;&quot;&apos;&gt;&lt;;",
        "<p>line\nbreak</p>\r\n<h2>x</h2>tab\there",
        "emoji \xF0\x9F\x8D\x9C <b>ok</b>",
        "<q>quote</q> &amp; more",
        "<span>",
        "plain last",
    });
    // Each text becomes one item of a JSON array.
    auto jsonList = [](const QStringList &list) {
        QJsonArray array;
        for (const QString &t : list)
            array.append(t);
        // As sites write it, so that no "<!--" or "<script" in a text
        // changes where the page's script ends.
        return QJsonDocument(array).toJson(QJsonDocument::Compact).replace("<", "\\u003c");
    };
    // The same serialized list goes in as both recipeIngredient and recipeInstructions, so one
    // read checks both fields.
    auto readJson = [&](const QStringList &list) {
        const QByteArray items = jsonList(list);
        return Read(PageWithJson(R"({"@type":"Recipe","name":"n","recipeIngredient":)" + items +
                                 R"(,"recipeInstructions":)" + items + "}"));
    };
    // toHtmlEscaped places each text in a content attribute. After the page's own entity decoding,
    // the attribute value is the text exactly. Each text gives one ingredient element and one step
    // element.
    auto readMicrodata = [](const QStringList &list) {
        QByteArray html = R"(<div itemscope itemtype="https://schema.org/Recipe"><span itemprop="name">n</span>)";
        for (const QString &t : list)
            html += "<meta itemprop=\"recipeIngredient\" content=\"" + t.toHtmlEscaped().toUtf8() +
                    "\"><meta itemprop=\"recipeInstructions\" content=\"" + t.toHtmlEscaped().toUtf8() + "\">";
        return Read(html + "</div>");
    };
    // Each form is a callable that takes the list of texts, so the comparison loop runs once for
    // JSON-LD and once for microdata.
    const std::pair<const char *, std::function<WebRecipe(const QStringList &)>> forms[] = {
        {"JSON-LD", readJson}, {"microdata", readMicrodata}};
    for (const auto &[why, read] : forms) {
        SCOPED_TRACE(why);
        QStringList parsed;
        // Prefixing "<!---->" adds nothing a reader shows, so a text and its prefixed copy must
        // give equal lines. A difference means plain-looking text was read another way than the
        // parser reads it.
        for (const QString &text : texts)
            parsed << QStringLiteral("<!---->") + text;
        const WebRecipe simple = read(texts);
        const WebRecipe byParser = read(parsed);
        // Guards against an empty pass: if most texts gave no step, both reads could agree on
        // near-empty lists and the equality checks would prove nothing.
        ASSERT_GT(simple.method.size(), 20);
        EXPECT_EQ(simple.ingredients, byParser.ingredients);
        EXPECT_EQ(simple.method, byParser.method);
    }
}

// Schema.org microdata where the page has no JSON-LD.
TEST(WebRecipeMicrodata, ReadsItemProperties)
{
    // Traced: "Tomato   Soup" collapses to one space. The author comes only from the nested
    // Person's name, without " (site)", and the rating's nested name belongs to that item, not the
    // dish. prepTime comes from a meta content and cookTime from the time element's datetime, not
    // its "20 min" text.
    const QByteArray html = R"(<html><head><link rel="canonical" href="https://example.org/ignored"></head><body>
<div itemscope itemtype="http://schema.org/Recipe">
  <h1 itemprop="name">Tomato   Soup</h1>
  <img itemprop="image" src="/photos/soup.jpg" alt="">
  <span itemprop="author" itemscope itemtype="https://schema.org/Person"><span itemprop="name">Jo</span> (site)</span>
  <div itemprop="aggregateRating" itemscope itemtype="https://schema.org/AggregateRating"><span itemprop="name">not the dish</span></div>
  <meta itemprop="prepTime" content="PT10M"><time itemprop="cookTime" datetime="PT20M">20 min</time>
  <span itemprop="recipeYield">2 bowls</span>
  <p itemprop="description">A <i>warm</i> soup.</p>
  <ul><li itemprop="recipeIngredient">4 tomatoes @120</li><li itemprop="recipeIngredient">1&nbsp;onion</li></ul>
  <ol itemprop="recipeInstructions"><li>Chop.</li><li>Simmer <b>gently</b>.</li></ol>
</div></body></html>)";
    const WebRecipe r = Read(html);
    EXPECT_EQ(r.name, QStringLiteral("Tomato Soup"));
    EXPECT_EQ(r.ingredients, L({"4 tomatoes @120", "1 onion"}));
    EXPECT_EQ(r.method, L({"1. Chop.", "2. Simmer gently."}));
    EXPECT_EQ(r.feature, L({"A warm soup."}));
    // The canonical link above is not used: kPage is a web address, and both the source note and
    // the photo use it.
    EXPECT_EQ(r.notes, L({"分量: 2 bowls", "準備時間: 10分", "調理時間: 20分", "作者: Jo",
                          "出典: https://recipes.example.jp/r/42"}));
    // The src "/photos/soup.jpg" resolves against kPage's host.
    EXPECT_EQ(r.images, QList<QUrl>{QUrl(QStringLiteral("https://recipes.example.jp/photos/soup.jpg"))});

    // Steps as HowToStep items, one element each.
    const WebRecipe steps = Read(R"(<div itemscope itemtype="https://schema.org/Recipe"><span itemprop="name">Tea</span>
<div itemprop="recipeInstructions" itemscope itemtype="https://schema.org/HowToStep"><p itemprop="text">Boil water.</p></div>
<div itemprop="recipeInstructions" itemscope itemtype="https://schema.org/HowToStep"><p itemprop="text">Steep.</p></div></div>)");
    // Each HowToStep element gives one step, from its text property.
    EXPECT_EQ(steps.method, L({"1. Boil water.", "2. Steep."}));
}

// Which recipe a page gives: JSON-LD before microdata, the first of several,
// a broken script passed over; none from pages without one.
TEST(WebRecipePage, WhichRecipeOrNone)
{
    // Appended after a JSON-LD page in some rows, so a page holding both forms shows which one
    // wins.
    const QByteArray microdata =
        R"(<div itemscope itemtype="https://schema.org/Recipe"><span itemprop="name">From microdata</span></div>)";
    struct Row {
        const char *why;
        QByteArray html;
        const char *name; // nullptr: no recipe
    };
    // Traced: a broken first script is passed over for a later good one, but JSON-LD that parses
    // wins over microdata. A raw line break inside a string, which JSON forbids, is accepted and
    // read as a space. The script type matches after trimming, in any case, with the charset
    // parameter ignored, and only ld+json scripts are read. A name alone makes a recipe, but an
    // image alone does not.
    const Row rows[] = {
        {"two recipes in one @graph: the first",
         PageWithJson(R"({"@graph":[{"@type":"Recipe","name":"First"},{"@type":"Recipe","name":"Second"}]})"), "First"},
        {"two scripts: the first script's recipe",
         PageWithJson(R"({"@type":"Recipe","name":"One"})") +
             "<script type=\"application/ld+json\">{\"@type\":\"Recipe\",\"name\":\"Two\"}</script>",
         "One"},
        {"JSON-LD and microdata: the JSON-LD", PageWithJson(R"({"@type":"Recipe","name":"From JSON"})") + microdata,
         "From JSON"},
        {"a broken script, then a good one: the good one",
         PageWithJson(R"({"@type":"Recipe","name":"Broken",)") +
             "<script type='application/ld+json'>{\"@type\":\"Recipe\",\"name\":\"Good\"}</script>",
         "Good"},
        {"broken JSON-LD on a page with microdata: the microdata", PageWithJson("{{{") + microdata, "From microdata"},
        {"a raw line break inside a JSON string, as pages have it",
         PageWithJson("{\"@type\":\"Recipe\",\"name\":\"Line\nbreak\"}"), "Line break"},
        {"the type attribute with a charset and upper case",
         "<script type=\" Application/LD+JSON; charset=utf-8\">{\"@type\":\"Recipe\",\"name\":\"Typed\"}</script>",
         "Typed"},
        {"no structured data at all", "<html><body><h1>Curry</h1><ul><li>rice</li></ul></body></html>", nullptr},
        {"JSON-LD of an article only", PageWithJson(R"({"@type":"NewsArticle","headline":"Curry"})"), nullptr},
        {"only broken JSON-LD", PageWithJson(R"({"@type":"Recipe","name":)"), nullptr},
        {"a Recipe without name, ingredients or steps",
         PageWithJson(R"({"@type":"Recipe","image":"https://a.b/c.jpg"})"), nullptr},
        {"a script of another type holding a recipe",
         "<script type=\"text/plain\">{\"@type\":\"Recipe\",\"name\":\"x\"}</script>", nullptr},
        {"empty bytes", QByteArray(), nullptr},
        {"binary noise", QByteArray("\x00\xff\xfe<\x01script", 10), nullptr},
    };
    // The binary row passes its length, 10, because its literal starts with a NUL byte that would
    // otherwise end it at once.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // The optional form is called directly, so rows that expect no recipe do not set off
        // Read's failure.
        const std::optional<WebRecipe> r = ReadWebRecipe(row.html, kPage);
        if (!row.name) {
            EXPECT_FALSE(r.has_value());
            continue;
        }
        // An ASSERT failure returns from the whole test, so the rows after it are not run.
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->name, QString::fromUtf8(row.name));
    }
}

// A saved page: the photo and the source come from its address on the web;
// without one, relative photos (which would be files) are not taken.
TEST(WebRecipePage, SavedPageAddress)
{
    // A local file address, as a saved page has.
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/curry.html"));
    const QByteArray json =
        R"({"@type":"Recipe","name":"Curry","image":["img/c.jpg","https://cdn.example.com/c.jpg"]})";
    // With a canonical link, "img/c.jpg" resolves against the canonical directory to
    // ".../recipes/curry/img/c.jpg", and the absolute address is kept as is. The source note names
    // the canonical address.
    const WebRecipe withCanonical =
        Read("<link rel=\"canonical\" href=\"https://www.example.com/recipes/curry/\">" + PageWithJson(json), file);
    EXPECT_EQ(withCanonical.images,
              (QList<QUrl>{QUrl(QStringLiteral("https://www.example.com/recipes/curry/img/c.jpg")),
                           QUrl(QStringLiteral("https://cdn.example.com/c.jpg"))}));
    EXPECT_EQ(withCanonical.notes.last(), QStringLiteral("出典: https://www.example.com/recipes/curry/"));

    // Without one, the relative photo is dropped and only the absolute one is left. The source
    // note shows the file's local path, not a file: URL.
    const WebRecipe bare = Read(PageWithJson(json), file);
    EXPECT_EQ(bare.images, QList<QUrl>{QUrl(QStringLiteral("https://cdn.example.com/c.jpg"))});
    EXPECT_EQ(bare.notes.last(), QStringLiteral("出典: /home/u/Downloads/curry.html"));
}

// Pages in a legacy Japanese encoding, named in <meta> or by the server.
TEST(WebRecipePage, LegacyEncodings)
{
    const QString json =
        QStringLiteral(R"({"@type":"Recipe","name":"肉じゃが","recipeIngredient":["じゃがいも　3個"]})");
    // The whole JSON is encoded as Shift_JIS, so only a charset choice lets the reader decode the
    // name.
    QStringEncoder sjis("Shift_JIS");
    const QByteArray body = sjis(json);
    // The meta charset comes ahead of the script in the bytes.
    const QByteArray named = "<meta charset=\"Shift_JIS\">" + PageWithJson(body);
    EXPECT_EQ(Read(named).name, QStringLiteral("肉じゃが"));
    const QByteArray httpEquiv =
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">" + PageWithJson(body);
    EXPECT_EQ(Read(httpEquiv).ingredients, QStringList{QStringLiteral("じゃがいも　3個")});
    // The third argument is the charset from the server; here the page itself names none.
    const std::optional<WebRecipe> byServer = ReadWebRecipe(PageWithJson(body), kPage, "Shift_JIS");
    ASSERT_TRUE(byServer);
    EXPECT_EQ(byServer->name, QStringLiteral("肉じゃが"));
}

// As a browser decides what the bytes are: a byte-order mark before the
// server's word and the page's, a <meta> naming UTF-16 in bytes read as
// ASCII meaning UTF-8.
TEST(WebRecipePage, CharsetAsBrowsersReadIt)
{
    // Every row's bytes hold this same page, so the choice of decoding alone decides whether
    // "肉じゃが" comes out.
    const QString page = QString::fromUtf8(PageWithJson(R"({"@type":"Recipe","name":"肉じゃが"})"));
    QStringEncoder le(QStringEncoder::Utf16LE), be(QStringEncoder::Utf16BE);
    struct Row {
        const char *why;
        QByteArray bytes;
        QByteArray serverCharset;
    };
    // Traced: a UTF-8 byte-order mark outranks both the server's Shift_JIS and the page's meta.
    // The UTF-16 marks outrank the server's "utf-8" or a missing charset. A meta naming UTF-16 or
    // UTF-16LE, found in bytes read as ASCII-compatible, is taken as UTF-8, which these bytes are.
    const Row rows[] = {
        {"a UTF-8 mark over the server's Shift_JIS", "\xEF\xBB\xBF" + page.toUtf8(), "Shift_JIS"},
        {"a UTF-8 mark over the page's own Shift_JIS", "\xEF\xBB\xBF<meta charset=\"Shift_JIS\">" + page.toUtf8(), {}},
        {"a UTF-16LE mark over the server's UTF-8", "\xFF\xFE" + QByteArray(le(page)), "utf-8"},
        {"a UTF-16BE mark without a charset", "\xFE\xFF" + QByteArray(be(page)), {}},
        {"<meta charset=utf-16> in a page read as ASCII", "<meta charset=\"utf-16\">" + page.toUtf8(), {}},
        {"the same in http-equiv, as UTF-16LE",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-16LE\">" + page.toUtf8(),
         {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        const std::optional<WebRecipe> r = ReadWebRecipe(row.bytes, kPage, row.serverCharset);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->name, QStringLiteral("肉じゃが"));
    }
}

// Large and hostile pages: a recipe after megabytes of markup is found,
// deep nesting does not run the stack down, a page over the limit is not
// read at all.
TEST(WebRecipePage, EnormousPages)
{
    // The loop stops at the first size of at least 8 MiB, 8,388,608 bytes, so the script follows
    // more than eight megabytes of paragraphs and links.
    QByteArray big = "<html><body>";
    const QByteArray paragraph = "<p class=\"c\">Lorem ipsum <a href=\"/x\">dolor</a> sit amet &amp; more.</p>\n";
    while (big.size() < 8 * 1024 * 1024)
        big += paragraph;
    big += "<script type=\"application/ld+json\">{\"@type\":\"Recipe\",\"name\":\"At the end\"}</script></body></html>";
    EXPECT_EQ(Read(big).name, QStringLiteral("At the end"));

    // Nesting as deep as a generated page may have it is read; nesting only
    // an attack has (the parser's work grows with its square) is not.
    const QByteArray recipe =
        R"(<div itemscope itemtype="https://schema.org/Recipe"><b itemprop="name">Deep</b></div>)";
    // Each copy is 34 bytes of elements left open, 680,000 bytes for 20,000 copies. They follow
    // 800 open div and span elements, and the microdata recipe after all of them must still be
    // read.
    const QByteArray unclosed = QByteArray("<p>text<li>item<br><img src=x><td>").repeated(20000);
    EXPECT_EQ(Read("<html><body>" + QByteArray("<div><span>").repeated(400) + unclosed + recipe).name,
              QStringLiteral("Deep"));
    // Two million unclosed divs before the same recipe give no recipe at all.
    EXPECT_FALSE(ReadWebRecipe("<html><body>" + QByteArray("<div>").repeated(2000000) + recipe, kPage).has_value());

    // 5,000 nested arrays around a valid Recipe object give no recipe.
    QByteArray deepJson =
        QByteArray("[").repeated(5000) + R"({"@type":"Recipe","name":"x"})" + QByteArray("]").repeated(5000);
    EXPECT_FALSE(ReadWebRecipe(PageWithJson(deepJson), kPage).has_value());

    // WebLimit::Page spaces push the page past the limit by the length of the JSON page itself.
    // The valid recipe at the very start is still not returned, so size alone decides.
    QByteArray tooLarge = PageWithJson(R"({"@type":"Recipe","name":"x"})");
    tooLarge += QByteArray(WebLimit::Page, ' ');
    EXPECT_FALSE(ReadWebRecipe(tooLarge, kPage).has_value());
}

namespace {

// Pages at the size limit in the shapes a parser or a reader may spend
// quadratic time on; `found` says whether the recipe at the end is read
// (a shape the parser would take hours over is refused before it).
struct HostilePage {
    // why names the shape, both for SCOPED_TRACE and for lookup by HostilePageHtml; found is the
    // expected outcome of the read.
    const char *why;
    QByteArray html;
    bool found;
};

// `unit` repeated up to the page limit, the recipe `json` after it.
QByteArray FilledPage(const QByteArray &head, const QByteArray &unit, const QByteArray &tail,
                      const QByteArray &json = R"({"@type":"Recipe","name":"At the end"})")
{
    // The room left is the limit minus head, tail, recipe and a 64-byte margin, and unit is
    // repeated only whole times. With unit " a", room/2 copies fit, so the page stays at most
    // WebLimit::Page - 64 bytes, with the recipe script last.
    const QByteArray recipe = "<script type=\"application/ld+json\">" + json + "</script>";
    const qsizetype room = WebLimit::Page - head.size() - tail.size() - recipe.size() - 64;
    return head + unit.repeated(room / unit.size()) + tail + recipe;
}

QByteArray JsonList(const char *key, const QByteArray &item)
{
    // The object opens with the recipe's name and the list's key; the items are appended after
    // them.
    QByteArray json = R"({"@type":"Recipe","name":"At the end",")" + QByteArray(key) + "\":[";
    const qsizetype room = WebLimit::Page - 200;
    // "%" in item becomes the index, so "\"% servings\"" gives "\"0 servings\"", "\"1 servings\""
    // and so on, each distinct. The size is tested before each append, so the last item can take
    // json past room. The 200 bytes kept back hold that overshoot, the closing "]}" and
    // PageWithJson's wrapper.
    for (int i = 0; json.size() < room; ++i)
        json += QByteArray(item).replace("%", QByteArray::number(i)) + ',';
    // Drops the comma after the last item, so the array is valid JSON.
    json.chop(1);
    return PageWithJson(json + "]}");
}

// Made once: each is 10 MB.
const std::vector<HostilePage> &HostilePages()
{
    // A function-local static, built on the first call and shared by the two tests below and by
    // HostilePageHtml. With found false the whole page must be refused; with found true the recipe
    // at the end must be read. The rows closing "<style>" with "</STYLE>" and "<xmp>" with
    // "</XMP>" expect the recipe after them.
    static const std::vector<HostilePage> pages = {
        {"one tag with millions of attributes", FilledPage("<div", " a", ">"), false},
        {"one tag with millions of distinct attributes", FilledPage("<div", " a" + QByteArray("bcdefgh"), ">"), false},
        {"many tags of two thousand attributes", FilledPage("", "<b" + QByteArray(" a").repeated(2000) + ">", ""),
         false},
        {"attributes named by unclosed tags", FilledPage("<p", " <a", ">"), false},
        {"an end tag with millions of attributes", FilledPage("<p></p", " a", ">"), false},
        {"many raw-text elements, closed in lower case", FilledPage("", "<script>x</script><title>t</title>", ""),
         true},
        {"many raw-text elements, closed in upper case", FilledPage("", "<style>x</STYLE><xmp>y</XMP>", ""), true},
        {"ordinary markup to the limit",
         FilledPage("<html><body>", "<p class=\"c\">Lorem <a href=\"/x\">ipsum</a></p>", ""), true},
        {"a million distinct yields", JsonList("recipeYield", "\"% servings\""), true},
        {"a million distinct photo addresses", JsonList("image", "\"https://img.example.com/%.jpg\""), true},
        {"a million steps", JsonList("recipeInstructions", "\"<b>step</b> %\""), true},
    };
    return pages;
}

// Finds a page by its exact why string. An unknown name records a failure and returns a reference
// to a static empty array, which stays valid after the call.
const QByteArray &HostilePageHtml(const char *why)
{
    for (const HostilePage &page : HostilePages())
        if (qstrcmp(page.why, why) == 0)
            return page.html;
    ADD_FAILURE() << "no page " << why;
    static const QByteArray none;
    return none;
}

} // namespace

// The shapes a hostile page may take are read or refused, never given to
// the parser in the shapes it spends quadratic time on (their times are in
// bench/).
TEST(WebRecipePage, HostileShapesAreReadOrRefused)
{
    for (const HostilePage &page : HostilePages()) {
        SCOPED_TRACE(page.why);
        // Checks that the builders kept each page within the limit, so a refusal comes from the
        // page's shape and not from its size.
        ASSERT_LE(page.html.size(), WebLimit::Page);
        const std::optional<WebRecipe> r = ReadWebRecipe(page.html, kPage);
        // found is checked both ways: a refused shape must give nothing, and a readable one must
        // give its recipe.
        EXPECT_EQ(r.has_value(), page.found);
        if (!r)
            continue;
        EXPECT_EQ(r->name, QStringLiteral("At the end"));
        // Only the first few photo addresses are kept, each once.
        EXPECT_LE(r->images.size(), 16);
    }
    const std::optional<WebRecipe> photos = ReadWebRecipe(HostilePageHtml("a million distinct photo addresses"), kPage);
    ASSERT_TRUE(photos);
    // The first photo kept is index 0, the first one listed, so the kept photos are taken from the
    // start of the list.
    EXPECT_EQ(photos->images.first(), QUrl(QStringLiteral("https://img.example.com/0.jpg")));
}

// A stop asked for while a page is read ends the read, whatever its shape:
// the read asks often, and says it was cancelled.
TEST(WebRecipePage, AStopEndsTheReadOfAnyPage)
{
    // Pages refused outright are skipped; the stop is tried on each page whose recipe is found.
    for (const HostilePage &page : HostilePages()) {
        if (!page.found)
            continue;
        SCOPED_TRACE(page.why);
        // The first answer lets the read start; the next, asked while it
        // is under way, stops it.
        int asked = 0;
        // The form with a stop callback gives a WebRead with an outcome. The callback answers
        // false on its first call and true from its second. Expecting exactly 2 calls shows that
        // the read asks again while it is under way and asks no more once told to stop.
        const WebRead read = ReadWebRecipe(page.html, kPage, {}, [&asked] { return ++asked > 1; });
        EXPECT_EQ(read.outcome, WebRead::Outcome::Cancelled);
        EXPECT_EQ(asked, 2);
    }
    // Never stopped: read as without a stop.
    const WebRead whole =
        ReadWebRecipe(HostilePageHtml("ordinary markup to the limit"), kPage, {}, [] { return false; });
    // A callback that always answers false gives Found, the same as reading that page without one.
    EXPECT_EQ(whole.outcome, WebRead::Outcome::Found);
}

// A recipe that could not be read back once saved is refused, in one line.
TEST(WebRecipeValue, ARecipeTooLargeToReadBackIsRefused)
{
    // fits is the baseline that must be accepted: 1,000 name characters and 10,000 steps. Each row
    // below starts from a copy of it and changes one thing.
    WebRecipe fits;
    fits.name = QString(1000, QLatin1Char('a'));
    fits.method = QStringList(10000, QStringLiteral("1. step"));
    EXPECT_NO_THROW(CheckWebRecipeStorable(fits));

    struct Row {
        const char *why;
        std::function<void(WebRecipe &)> make;
    };
    // Worked sizes: U+3042 and U+3044 take three bytes each in UTF-8, so 700,000 of each make 2.1
    // MB apiece, 4.2 MB together. 1.9 million steps of 13 characters are about 24.7 million
    // characters. 17 << 20 is 17,825,792 characters in one ingredient line.
    const Row rows[] =
        {
            {"a dish name of 4.5 MB", [](WebRecipe &r) { r.name = QString(4500000, QLatin1Char('a')); }},
            {"a name and keyword together past the settings file",
             [](WebRecipe &r) {
        r.name = QString(700000, QChar(0x3042)); // three bytes each
        r.keyword = QString(700000, QChar(0x3044));
             }},
            {"1.9 million steps",
             [](WebRecipe &r) { r.method = QStringList(1900000, QStringLiteral("1000000. step")); }},
            {"ingredients past a text file",
             [](WebRecipe &r) { r.ingredients = QStringList(1, QString(17 << 20, 'x')); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        WebRecipe r = fits;
        row.make(r);
        // Only FileError is caught; any other exception reaches gtest and fails the test. The
        // message must be a single line containing "大きすぎて".
        try {
            CheckWebRecipeStorable(r);
            ADD_FAILURE() << "not refused";
        } catch (const FileError &e) {
            EXPECT_FALSE(e.message().contains(QLatin1Char('\n')));
            EXPECT_TRUE(e.message().contains(QStringLiteral("大きすぎて"))) << e.message().toStdString();
        }
    }
}

// Traced: a day counts as 24 hours, so "P1DT2H" gives 26時間, and minutes past 59 carry into hours,
// so "PT90M" gives 1時間30分. Seconds alone give 0分. Text that is not a complete duration comes back
// unchanged: no unit, an unknown unit, or nothing after "P". So do the very large values,
// 99,999,999,999 days or 30 digits of minutes.
TEST(WebRecipeText, Durations)
{
    struct Row {
        const char *iso;
        const char *text;
    };
    const Row rows[] = {
        {"PT15M", "15分"},
        {"PT1H", "1時間"},
        {"PT1H30M", "1時間30分"},
        {"P1DT2H", "26時間"},
        {"PT90M", "1時間30分"},
        {"PT0M", "0分"},
        {"PT30S", "0分"},
        {"30 minutes", "30 minutes"},
        {"P", "P"},
        {"PT1X", "PT1X"},
        {"PT5", "PT5"},
        {"P99999999999DT1H", "P99999999999DT1H"},
        {"PT111111111111111111111111111111M", "PT111111111111111111111111111111M"}, // past 64 bits
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.iso);
        EXPECT_EQ(DurationText(QString::fromUtf8(row.iso)), QString::fromUtf8(row.text));
    }
}

// The recipe value the page and the store take: texts in their blocks,
// the photo as the photo command puts a file in the box, no ID.
TEST(WebRecipeValue, IntoTheRecipeAndItsPhoto)
{
    // The fields land in four text blocks: 1 takes the feature, 2 the method, 3 the ingredients
    // and 4 the notes. Name and keyword become DISHNAME and KEYWORD.
    WebRecipe web;
    web.name = QStringLiteral("Curry");
    web.keyword = QStringLiteral("主菜");
    web.feature = L({"Rich."});
    web.method = L({"1. Cook."});
    web.ingredients = L({"rice @100", "curry roux @250"});
    web.notes = L({"出典: https://x.example/"});
    // base plays the recipe being replaced. The result must drop its ID and its old ingredient
    // file bytes but keep the photo box's position.
    Recipe base;
    base.CURRECIPEDIR = QStringLiteral("20260101000000");
    base.IMAGESIZE = 340;
    base.photoBox = TRect{10, 20, 350, 360};
    base.text(3).FILEBYTES = "old bytes";

    const QByteArray jpeg = TwoToneJpeg(400, 200);
    const Recipe r = WebRecipeToRecipe(web, DecodeWebPhoto(jpeg), base);
    EXPECT_TRUE(r.CURRECIPEDIR.isEmpty());
    EXPECT_EQ(r.DISHNAME, QStringLiteral("Curry"));
    EXPECT_EQ(r.KEYWORD, QStringLiteral("主菜"));
    EXPECT_EQ(r.text(1).LINES, web.feature);
    EXPECT_EQ(r.text(2).LINES, web.method);
    EXPECT_EQ(r.text(3).LINES, web.ingredients);
    EXPECT_TRUE(r.text(3).FILEBYTES.isEmpty());
    EXPECT_EQ(r.text(4).LINES, web.notes);
    // TOTAL sums the "@" prices of the ingredient lines: 100 + 250 = 350.
    EXPECT_EQ(IngredientPrices::TOTAL(r.text(3).LINES), QStringLiteral("350"));
    EXPECT_EQ(r.PHOTO.size(), QSize(400, 200));
    // Reading TRect as left, top, right, bottom: the box keeps left 10, top 20 and right 350, so
    // it is 340 wide. The 400x200 photo is twice as wide as it is high, so the height is 170 and
    // the bottom is 20 + 170 = 190.
    EXPECT_EQ(r.photoBox, (TRect{10, 20, 350, 190}));
    // The JPEG bytes are kept exactly as given, under the name "image.jpg".
    EXPECT_EQ(r.PHOTOFILEBYTES, jpeg);
    EXPECT_EQ(r.CURIMAGEFILENAME, QStringLiteral("image.jpg"));

    // No photo: the base's placeholder stays.
    const Recipe none = WebRecipeToRecipe(web, WebPhoto{}, base);
    EXPECT_TRUE(none.PHOTO.isNull());
    EXPECT_EQ(none.photoBox, base.photoBox);

    const QByteArray bmp = EncodeBmp(NewPicture(30, 60));
    // A BMP keeps a ".bmp" file name.
    EXPECT_EQ(DecodeWebPhoto(bmp).fileName, QStringLiteral("image.bmp"));

    // A PNG with a transparent half becomes a JPEG photo, laid on white.
    QImage clear(40, 20, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    // The left 20 of 40 columns are opaque red; the right 20 stay transparent.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            clear.setPixelColor(x, y, QColor(200, 30, 30));
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(clear.save(&out, "PNG"));
    const WebPhoto fromPng = DecodeWebPhoto(png);
    EXPECT_EQ(fromPng.fileName, QStringLiteral("image.jpg"));
    // "\xFF\xD8" is the JPEG start-of-image marker, so the stored bytes are a JPEG even though the
    // input was a PNG.
    ASSERT_TRUE(fromPng.fileBytes.startsWith("\xFF\xD8"));
    const QImage stored = DecodeJpeg(fromPng.fileBytes);
    ASSERT_EQ(stored.size(), QSize(40, 20));
    // Pixel (35,10) lies in the transparent half and must come out near white; (5,10) lies in the
    // red half and stays red.
    EXPECT_GT(qGray(stored.pixel(35, 10)), 240);
    EXPECT_GT(qRed(stored.pixel(5, 10)), 150);
    EXPECT_LT(qGreen(stored.pixel(5, 10)), 80);
    EXPECT_EQ(fromPng.picture.size(), QSize(40, 20));

    // Each input must throw PictureError: HTML, the PNG signature alone, half a PNG, a third of
    // the JPEG, and empty bytes.
    for (const QByteArray &bad : {QByteArray("<html>not a picture</html>"), QByteArray("\x89PNG\r\n\x1a\n", 8),
                                  png.left(png.size() / 2), jpeg.left(jpeg.size() / 3), QByteArray()}) {
        // The inputs are binary, so the trace shows their first 12 bytes in hex.
        SCOPED_TRACE(bad.left(12).toHex().toStdString());
        EXPECT_THROW(DecodeWebPhoto(bad), PictureError);
    }
}

// The faults a cook sees past what the generic extractor gives, each with
// a small page showing it.
TEST(WebRecipeFaults, DoubledParenthesesAreOnePair)
{
    // Traced: "((about 400g))" becomes "(about 400g)", and spaces inside are kept, so "(( or honey
    // ))" gives "( or honey )". Full-width "（（" and "））" reduce the same way. A line without
    // doubled parentheses is unchanged.
    const WebRecipe r = Read(PageWithJson(R"json({"@type":"Recipe","name":"Banana Bread",
        "recipeIngredient":["3 bananas ((about 400g))","1 cup sugar (( or honey ))","卵 （（Lサイズ））","salt"],
        "recipeInstructions":["Bake."]})json"));
    EXPECT_EQ(r.ingredients, L({"3 bananas (about 400g)", "1 cup sugar ( or honey )", "卵 （Lサイズ）", "salt"}));
}

TEST(WebRecipeFaults, AnIngredientListInOneParagraphBecomesALinePerIngredient)
{
    struct Row {
        const char *why;
        QByteArray page;
    };
    // Each page must give the same three lines. Line breaks split one ingredient string, whether
    // they are "\n", "\r\n", raw inside a JSON string or <br> in markup. The empty line between "2
    // carrots" and "salt" is dropped.
    const Row rows[] = {
        {"one JSON string with escaped line breaks",
         PageWithJson(R"({"@type":"Recipe","name":"Soup","recipeIngredient":"1 onion\n2 carrots\r\n\nsalt",
                          "recipeInstructions":"Cook."})")},
        {"one JSON string with raw line breaks, which JSON does not allow",
         PageWithJson("{\"@type\":\"Recipe\",\"name\":\"Soup\",\"recipeIngredient\":[\"1 onion\n2 carrots\n\nsalt\"],"
                      "\"recipeInstructions\":\"Cook.\"}")},
        {"line breaks in the markup of one string",
         PageWithJson(R"({"@type":"Recipe","name":"Soup","recipeIngredient":["1 onion<br>2 carrots<br/>salt"],
                          "recipeInstructions":"Cook."})")},
        {"microdata: one paragraph with line breaks",
         "<html><body><div itemscope itemtype=\"https://schema.org/Recipe\"><h1 itemprop=\"name\">Soup</h1>"
         "<p itemprop=\"recipeIngredient\">1 onion<br>2 carrots<br>salt</p>"
         "<p itemprop=\"recipeInstructions\">Cook.</p></div></body></html>"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        const WebRecipe r = Read(row.page);
        EXPECT_EQ(r.name, QStringLiteral("Soup"));
        EXPECT_EQ(r.ingredients, L({"1 onion", "2 carrots", "salt"}));
    }
}

TEST(WebRecipeFaults, SiteNamesAndRatingsLeaveTheTitle)
{
    struct Row {
        const char *why;
        const char *name;
        const char *head; // inside <head>, besides the JSON-LD
        const char *want;
    };
    // Traced: " Recipe - (4.8/5)" and the trailing stars are cut. " - Spice Kitchen" goes when
    // og:site_name matches it, and " | Example.jp" goes as a host name. "のレシピ・作り方 ｜ Example" is
    // cut, leaving "肉じゃが". The dashes in "Salt - and - Pepper Shrimp" stay, and a name equal to
    // the site name is kept whole rather than emptied.
    const Row rows[] = {
        {"a rating and the word Recipe", "Best Banana Bread Recipe - (4.8/5)", "", "Best Banana Bread"},
        {"stars", "Apple Pie ★★★★☆", "", "Apple Pie"},
        {"the site's name as it calls itself", "Chicken Curry - Spice Kitchen",
         "<meta property=\"og:site_name\" content=\"Spice Kitchen\">", "Chicken Curry"},
        {"the site's host name", "Ramen | Example.jp", "", "Ramen"},
        {"a Japanese title", "肉じゃがのレシピ・作り方 ｜ Example", "", "肉じゃが"},
        {"a dash inside the name stays", "Salt - and - Pepper Shrimp", "", "Salt - and - Pepper Shrimp"},
        {"a name that is only the site's stays", "Spice Kitchen",
         "<meta property=\"og:site_name\" content=\"Spice Kitchen\">", "Spice Kitchen"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // Built with QJsonDocument, so quotes, stars and Japanese text are written as valid JSON.
        // The default indented output sits inside the script as it is.
        const QByteArray json =
            QJsonDocument(QJsonObject{{QStringLiteral("@type"), QStringLiteral("Recipe")},
                                      {QStringLiteral("name"), QString::fromUtf8(row.name)},
                                      {QStringLiteral("recipeIngredient"), QJsonArray{QStringLiteral("x")}}})
                .toJson();
        // head holds only the row's meta, if any, ahead of the script.
        const QByteArray page = "<html><head>" + QByteArray(row.head) + "<script type=\"application/ld+json\">" + json +
                                "</script></head><body></body></html>";
        EXPECT_EQ(Read(page).name, QString::fromUtf8(row.want));
    }
}

TEST(WebRecipeFaults, RecipePluginMarkupWithoutJsonLdIsRead)
{
    struct Row {
        const char *why;
        QByteArray body;
    };
    // Markup with neither JSON-LD nor schema.org microdata comes in three kinds: class names on
    // each item, class names on the list containers, and the h-recipe classes. In the second, the
    // "Ingredients" h3 inside the ingredient container must not count, as the size check of 2
    // shows.
    const Row rows[] = {
        {"the plugin that marks each item",
         "<div class=\"wprm-recipe-container\"><h2 class=\"wprm-recipe-name\">Miso Soup</h2>"
         "<ul class=\"wprm-recipe-ingredients\"><li class=\"wprm-recipe-ingredient\"><span>1 tb</span> "
         "<span>miso</span></li><li class=\"wprm-recipe-ingredient\">2 c dashi</li></ul>"
         "<ul><li class=\"wprm-recipe-instruction\"><div class=\"wprm-recipe-instruction-text\">Heat the dashi.</div>"
         "</li><li class=\"wprm-recipe-instruction\"><div class=\"wprm-recipe-instruction-text\">Dissolve the miso."
         "</div></li></ul></div>"},
        {"the plugin that marks the lists",
         "<div class=\"tasty-recipes\"><h2 class=\"tasty-recipes-title\">Miso Soup</h2>"
         "<div class=\"tasty-recipes-ingredients\"><h3>Ingredients</h3><ul><li>1 tb miso</li><li>2 c "
         "dashi</li></ul></div>"
         "<div class=\"tasty-recipes-instructions\"><ol><li>Heat the dashi.</li><li>Dissolve the miso.</li></ol></div>"
         "</div>"},
        {"the h-recipe microformat, no name in it: the page's title",
         "<div class=\"h-recipe\"><ul><li class=\"p-ingredient\">1 tb miso</li><li class=\"p-ingredient\">2 c "
         "dashi</li>"
         "</ul><div class=\"e-instructions\"><p>Heat the dashi.</p><p>Dissolve the miso.</p></div></div>"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        // The title "Miso Soup Recipe | Example" supplies the name where the markup has none; "
        // Recipe | Example" is cut as in the title test.
        const QByteArray page =
            "<html><head><title>Miso Soup Recipe | Example</title></head><body>" + row.body + "</body></html>";
        const WebRecipe r = Read(page);
        EXPECT_EQ(r.name, QStringLiteral("Miso Soup"));
        // Only the second ingredient is compared exactly, since the first is built from separate
        // spans. On failure the lines are printed joined by "|".
        EXPECT_EQ(r.ingredients.size(), 2) << r.ingredients.join(u'|').toStdString();
        EXPECT_EQ(r.ingredients.value(1), QStringLiteral("2 c dashi"));
        EXPECT_EQ(r.method, L({"1. Heat the dashi.", "2. Dissolve the miso."}));
    }
    // A page with none of them holds no recipe.
    EXPECT_FALSE(ReadWebRecipe("<html><body><ul class=\"ingredients\"><li>x</li></ul></body></html>", kPage));
}
