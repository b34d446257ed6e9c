// The search inside recipes: the folding rule and the query's words.
#include "recipe/textquery.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One search case: the query, the lines searched, and whether the query should match them.
struct FoldRow {
    const char *why;
    QString query;
    QStringList lines;
    bool matches;
};

} // namespace

TEST(TextQuery, MatchingIsBlindToWidthCaseAndKana)
{
    // A katakana line with a price, searched by several rows in other scripts and widths.
    const QStringList onion{u"タマネギ 1個 @40円"_s};
    // In タマネキﾞ the half-width voicing mark composes with キ into ぎ, so the plain たまねき finds
    // nothing. ㌔ folds to キロ and then to きろ. A query of blanks alone matches nothing.
    const FoldRow rows[] = {
        {"hiragana finds katakana", u"たまねぎ"_s, onion, true},
        {"katakana finds hiragana", u"タマネギ"_s, {u"たまねぎを炒める"_s}, true},
        {"half-width kana finds full-width, voiced mark and all", u"ﾀﾏﾈｷﾞ"_s, onion, true},
        {"full-width kana finds half-width", u"タマネギ"_s, {u"ﾀﾏﾈｷﾞ 1個"_s}, true},
        {"a voiced kana is not its plain one", u"たまねき"_s, {u"タマネキﾞ"_s, u"たまねぎ"_s}, false},
        {"full-width letters and digits find ASCII", u"ＡＢＣ１"_s, {u"abc1 sauce"_s}, true},
        {"ASCII finds full-width, any case", u"abc1"_s, {u"ＡＢＣ１ソース"_s}, true},
        {"letter case is ignored", u"OLIVE"_s, {u"Olive oil"_s}, true},
        {"one character", u"卵"_s, {u"卵 2個"_s}, true},
        {"two characters", u"鶏肉"_s, {u"鶏肉 300g @350円"_s}, true},
        {"a word never spans two lines", u"鶏肉"_s, {u"鶏"_s, u"肉"_s}, false},
        {"every word must occur", u"鶏肉 大根"_s, {u"鶏肉 300g"_s}, false},
        {"words may stand in different lines", u"鶏肉 大根"_s, {u"鶏肉 300g"_s, u"大根 1/4本"_s}, true},
        {"a full-width space splits words", u"鶏肉　大根"_s, {u"大根と鶏肉の煮物"_s}, true},
        {"words in any order", u"大根 鶏肉"_s, {u"鶏肉と大根"_s}, true},
        {"blanks around and between words", u"  鶏肉 \t　 大根  "_s, {u"鶏肉と大根"_s}, true},
        {"a compatibility square folds to its letters", u"キロ"_s, {u"3㌔"_s}, true},
        {"an empty query finds nothing", u"　 "_s, {u"anything"_s}, false},
        {"no lines, no match", u"卵"_s, {}, false},
    };
    for (const FoldRow &row : rows) {
        SCOPED_TRACE(row.why);
        // Each word must sit within a single line, though different words may sit in different
        // lines.
        EXPECT_EQ(TextQuery(row.query).matches(row.lines), row.matches);
    }
}

TEST(TextQuery, FoldingIsStableAndKeepsTheWayBack)
{
    // Folding folded text changes nothing; every folded character points
    // back into the original.
    const QString samples[] = {u"ﾀﾏﾈｷﾞ ＡＢＣ１ Ωmega ㌔ 鶏肉 カ\u3099"_s, u"𠮷野家の牛丼"_s, u"ヴァ ヽヾ"_s};
    for (const QString &s : samples) {
        SCOPED_TRACE(s.toStdString());
        const FoldedText f = FoldForSearch(s);
        // Folding must return its own output unchanged.
        EXPECT_EQ(FoldedForSearch(f.text), f.text);
        ASSERT_EQ(f.from.size(), f.text.size());
        for (qsizetype i = 0; i < f.text.size(); ++i) {
            EXPECT_LE(0, f.from[i]);
            // Each stretch is non-empty and lies inside the original string.
            EXPECT_LT(f.from[i], f.to[i]);
            EXPECT_LE(f.to[i], s.size());
        }
    }
    EXPECT_EQ(FoldedForSearch(u"ﾀﾏﾈｷﾞ"_s), u"たまねぎ"_s);
    EXPECT_EQ(FoldedForSearch(u"ＡＢＣ１"_s), u"abc1"_s);
}

TEST(TextQuery, TheFirstMatchingLineMarksTheWordsInItsOwnCharacters)
{
    // line is the index of the first matching line, or -1; spans are {start, length} in that
    // line's own characters. In ｶﾚｰ ﾀﾏﾈｷﾞ 1個, たまねぎ starts at 4 and covers 5 characters, ﾞ
    // included. Overlapping finds of 鶏 {2,1} and 鶏肉 {2,2} merge into {2,2}.
    struct Row {
        const char *why;
        QString query;
        QStringList lines;
        int line;
        QList<MatchSpan> spans;
    };
    const Row rows[] = {
        {"the first line holding a word",
         u"鶏肉"_s,
         {u"肉じゃが"_s, u"鶏もも肉 300g"_s, u"鶏肉 300g @350円"_s},
         2,
         {{0, 2}}},
        {"every word in the line, in order", u"大根 鶏肉"_s, {u"鶏肉と大根、鶏肉"_s}, 0, {{0, 2}, {3, 2}, {6, 2}}},
        {"half-width kana marked in the line's own characters", u"たまねぎ"_s, {u"ｶﾚｰ ﾀﾏﾈｷﾞ 1個"_s}, 0, {{4, 5}}},
        {"overlapping words mark one stretch", u"鶏 鶏肉"_s, {u"ゆで鶏肉"_s}, 0, {{2, 2}}},
        {"no line", u"卵"_s, {u"鶏肉"_s}, -1, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        const LineMatch m = TextQuery(row.query).firstMatchingLine(row.lines);
        EXPECT_EQ(m.line, row.line);
        EXPECT_EQ(m.spans, row.spans);
    }
}

TEST(TextQuery, ARecipeIsSearchedByItsNameKeywordAndEveryBlock)
{
    Recipe r;
    r.DISHNAME = u"ぶり大根"_s;
    r.KEYWORD = u"和食"_s;
    r.TEXTS[0].LINES = {u"冬の定番"_s};
    r.TEXTS[1].LINES = {u"下ゆでする"_s};
    r.TEXTS[2].LINES = {u"ぶり 2切れ @300円"_s, u"しょうが 1片"_s};
    r.TEXTS[3].LINES = {u"母の味"_s};
    // SearchLines gathers the name, the keyword and the lines of all four text blocks; 大根 母 finds
    // its words in the name and the last block.
    const QStringList lines = SearchLines(r);
    for (const QString &q : {u"ブリ"_s, u"和食"_s, u"定番"_s, u"下ゆで"_s, u"ショウガ"_s, u"母"_s, u"大根 母"_s})
        EXPECT_TRUE(TextQuery(q).matches(lines)) << q.toStdString();
    EXPECT_FALSE(TextQuery(u"にんじん"_s).matches(lines));
}

TEST(TextQuery, TheQuickFoldIsTheRuleForEveryCharacter)
{
    // The rule written out plainly: NFKC, case folding, NFKC again, then
    // katakana to hiragana.
    auto rule = [](const QString &piece) {
        // The second NFKC pass puts case-folded output back into normal form before the kana step.
        QString f = piece.normalized(QString::NormalizationForm_KC).toCaseFolded();
        f = f.normalized(QString::NormalizationForm_KC);
        for (QChar &c : f) {
            const char16_t u = c.unicode();
            // Katakana U+30A1..U+30F6 and the marks U+30FD and U+30FE sit 0x60 above their
            // hiragana, so カ U+30AB becomes か U+304B.
            if ((u >= 0x30A1 && u <= 0x30F6) || u == 0x30FD || u == 0x30FE)
                c = QChar(char16_t(u - 0x60));
        }
        return f;
    };
    int differ = 0;
    // Each BMP code unit on its own, skipping U+D800..U+DFFF, which are surrogate halves rather
    // than characters.
    for (char32_t u = 1; u <= 0xFFFF; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        const QString c{QChar(char16_t(u))};
        // Counts every difference but reports only the first five code points.
        if (FoldedForSearch(c) != rule(c) && ++differ <= 5)
            ADD_FAILURE() << "U+" << std::hex << unsigned(u);
    }
    EXPECT_EQ(differ, 0);
    // A kana followed by a voicing mark composes, whatever its width.
    for (const QString &s : {u"カ\u3099"_s, u"か\u3099"_s, u"ｶﾞ"_s})
        EXPECT_EQ(FoldedForSearch(s), u"が"_s) << s.toStdString();
}
