// The recipe index: splitting lines, keeping lines current, the rebuild from
// the folders, and the search into the list model.
#include "store_rig.h"

#include <QRandomGenerator>
#include <utility>

namespace {

class IndexTest : public StoreTest {
protected:
    void writeIndex(const QStringList &lines) { WriteTextLines(tmp.folders.INDEXFILENAME, lines); }
    QStringList names() const { return index.RECIPEMENU.NAME.mid(0, index.RECIPEMENU.COUNT); }
    QStringList ids() const { return index.RECIPEMENU.RECIPEDIR.mid(0, index.RECIPEMENU.COUNT); }
    qint32 search(SearchType type, const QString &text)
    {
        index.RECIPEMENU.SEARCHTYPE = type;
        return index.OPENINDEX(text);
    }
    void recipeFolder(const QString &id, const QByteArray &ini)
    {
        QDir().mkpath(data(id));
        if (!ini.isNull())
            tmp.write(QStringLiteral("DATA/") + id + QStringLiteral("/VeDividi.ini"), ini);
    }
};

} // namespace

TEST(SplitCsv, FieldsKeepTheirBlanks)
{
    struct Row {
        const char *line;
        QStringList fields;
    };
    const Row rows[] = {
        {"カレー,20261213133045,辛口", {"カレー", "20261213133045", "辛口"}},
        {"", {""}},
        {"a,", {"a", ""}},
        {",,", {"", "", ""}},
        {" a , b ", {" a ", " b "}},
        {"鮭, 焼き,1,k", {"鮭", " 焼き", "1", "k"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        MyTextArray texts{QStringLiteral("stale"), QStringLiteral("stale"), QStringLiteral("stale"),
                          QStringLiteral("stale"), QStringLiteral("stale")};
        EXPECT_EQ(SPLITCSV(QString::fromUtf8(row.line), texts), row.fields.size());
        EXPECT_EQ(texts, row.fields);
    }
}

TEST(IndexLine, CommasAndQuotesSurviveAndPlainLinesStayPlain)
{
    struct Row {
        const char *title;
        const char *keyword;
        const char *line; // as written
    };
    const Row rows[] = {
        {"肉じゃが", "和食", "肉じゃが,1,和食"},
        {"鮭, 焼き", "魚", "\"鮭, 焼き\",1,魚"},
        {"a", "x,y", "a,1,\"x,y\""},
        {"\"極\" カレー", "", "\"\"\"極\"\" カレー\",1,"},
        {"母の\"味\"", "", "母の\"味\",1,"},
        {"", "", ",1,"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        const QString title = QString::fromUtf8(row.title);
        const QString keyword = QString::fromUtf8(row.keyword);
        const QString line = INDEXLINE(title, QStringLiteral("1"), keyword);
        EXPECT_EQ(line, QString::fromUtf8(row.line));
        MyTextArray f;
        ASSERT_EQ(SPLITINDEXLINE(line, f), 3);
        EXPECT_EQ(f, (QStringList{title, QStringLiteral("1"), keyword}));
    }
    // Lines of the plain form whose quotes are no quoting read as before.
    MyTextArray f;
    EXPECT_EQ(SPLITINDEXLINE(QStringLiteral("\"極\" カレー,2,k"), f), 3);
    EXPECT_EQ(f, (QStringList{QStringLiteral("\"極\" カレー"), QStringLiteral("2"), QStringLiteral("k")}));
    EXPECT_EQ(SPLITINDEXLINE(QStringLiteral("\"open,2,k"), f), 3);
    EXPECT_EQ(f.at(1), QStringLiteral("2"));
}

TEST_F(IndexTest, SaveIndexAppendsAndCreates)
{
    index.SAVEINDEX(QStringLiteral("1"), QStringLiteral("a"), QStringLiteral("k"));
    index.SAVEINDEX(QStringLiteral("2"), QStringLiteral(" b "), QString());
    EXPECT_EQ(tmp.read("DATA/VeDividi.idx"), QByteArray("a,1,k\r\n b ,2,\r\n"));
    // A file whose last line has no line end gets one before the new line.
    tmp.write("DATA/VeDividi.idx", "x,9,y");
    index.SAVEINDEX(QStringLiteral("3"), QStringLiteral("c"), QStringLiteral("k"));
    EXPECT_EQ(tmp.read("DATA/VeDividi.idx"), QByteArray("x,9,y\r\nc,3,k\r\n"));
}

TEST_F(IndexTest, RenewIndexReplacesTheFirstLineOfTheId)
{
    writeIndex({QStringLiteral("a,1,k"), QString(), QStringLiteral("b,2,k"), QStringLiteral("b2,2,k")});
    index.RENEWINDEX(QStringLiteral("2"), QStringLiteral("新, 名前"), QStringLiteral("kw"));
    EXPECT_EQ(indexLines(), (QStringList{QStringLiteral("a,1,k"), QString(), QStringLiteral("\"新, 名前\",2,kw"),
                                         QStringLiteral("b2,2,k")}));
    // The quoted line is found again by its ID.
    index.RENEWINDEX(QStringLiteral("2"), QStringLiteral("c"), QStringLiteral("kw"));
    EXPECT_EQ(indexLines().at(2), QStringLiteral("c,2,kw"));

    // An ID that is not there: the file is written back unchanged.
    tmp.write("DATA/VeDividi.idx", "a,1,k\nb,2,k\n");
    index.RENEWINDEX(QStringLiteral("3"), QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_EQ(tmp.read("DATA/VeDividi.idx"), QByteArray("a,1,k\r\nb,2,k\r\n"));

    // No index: nothing is created.
    QFile::remove(tmp.folders.INDEXFILENAME);
    index.RENEWINDEX(QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_FALSE(QFileInfo::exists(tmp.folders.INDEXFILENAME));
}

TEST_F(IndexTest, RenewIndexFindsTheIdAsTheFieldsSayAndKeepsTheFileForm)
{
    struct Row {
        const char *why;
        const char *id;
        QByteArray before, after;
    };
    const Row rows[] = {
        {"a quoted title holding the ID and a comma", "1", "\"x,1\",2,k\r\na,1,k\r\n", "\"x,1\",2,k\r\n新,1,kw\r\n"},
        {"an ID that starts another", "1", "a,12,k\r\nb,1,k\r\nc,1,k\r\n", "a,12,k\r\n新,1,kw\r\nc,1,k\r\n"},
        {"a line of two fields, an empty line, a non-ASCII ID", "レシピ", "\r\nx,レシピ\r\n", "\r\n新,レシピ,kw\r\n"},
        {"a quoted ID", "1", "\"a\",\"1\",k\r\n", "新,1,kw\r\n"},
        {"no such ID: the bytes stay", "9", "a,1,k\r\n\"b\",2\r\n", "a,1,k\r\n\"b\",2\r\n"},
        // Other files are written in the program's form.
        {"LF line ends", "2", "a,1,k\nb,2,k\n", "a,1,k\r\n新,2,kw\r\n"},
        {"a last line without its end", "9", "a,1,k\r\nb,2,k", "a,1,k\r\nb,2,k\r\n"},
        {"a byte-order mark", "1",
         "\xEF\xBB\xBF"
         "a,1,k\r\n",
         "新,1,kw\r\n"},
        {"a lone CR", "2", "a,1,k\rb,2,k\r\n", "a,1,k\r\n新,2,kw\r\n"},
        {"bytes that are no UTF-8", "9", "a\xff,1,k\r\n", "a\xEF\xBF\xBD,1,k\r\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        tmp.write("DATA/VeDividi.idx", row.before);
        index.RENEWINDEX(QString::fromUtf8(row.id), QStringLiteral("新"), QStringLiteral("kw"));
        EXPECT_EQ(tmp.read("DATA/VeDividi.idx"), row.after);
    }
}

TEST_F(IndexTest, OpenIndexSortsIgnoringCaseAndDropsEqualLines)
{
    writeIndex({
        QStringLiteral("banana,3,k"),
        QStringLiteral("Apple,20261213133046,k"),
        QStringLiteral("apple,20261213133045,k"),
        QStringLiteral("Cherry,5,k"),
        QStringLiteral("banana,3,k"), // the same line twice
        QStringLiteral("BANANA,3,K"), // equal but for letter case
        QStringLiteral("apple,1,k"),
        QStringLiteral("too,few"),
        QString(),
    });
    EXPECT_EQ(search(SearchType::NamePart, QString()), 5);
    // Equal titles side by side, ordered by their IDs as text.
    EXPECT_EQ(ids(), (QStringList{"1", "20261213133045", "20261213133046", "3", "5"}));
    EXPECT_EQ(names().mid(0, 3).join(QLatin1Char('|')).toLower(), QStringLiteral("apple|apple|apple"));
    EXPECT_EQ(names().at(3).toLower(), QStringLiteral("banana"));
    EXPECT_EQ(names().at(4), QStringLiteral("Cherry"));
    EXPECT_EQ(index.RECIPEMENU.KEYWORD.size(), 5);
    EXPECT_EQ(index.RECIPEMENU.COMMENT.size(), 5);
    EXPECT_EQ(index.RECIPEMENU.ROWDATA.size(), 5);
    EXPECT_EQ(index.RECIPEMENU.BOX.size(), 5);
    // The busy pointer came and went.
    EXPECT_EQ(desktop.busyCalls, 1);
    EXPECT_EQ(desktop.busyDepth, 0);
}

// Each search reads the index anew: what an earlier search learnt about the
// order of its lines must not show once the lines or the locale change.
TEST_F(IndexTest, SearchAfterTheIndexChangedListsOnlyWhatItHoldsNow)
{
    writeIndex({QStringLiteral("banana,3,k"), QStringLiteral("apple,1,k"), QStringLiteral("Cherry,5,k")});
    EXPECT_EQ(search(SearchType::NamePart, QString()), 3);
    EXPECT_EQ(ids(), (QStringList{"1", "3", "5"}));

    // A line equal but for letter case, now first in the file, stands for
    // both; a search matching only the other one finds nothing.
    writeIndex({QStringLiteral("Apple,1,K"), QStringLiteral("banana,3,k"), QStringLiteral("apple,1,k"),
                QStringLiteral("Cherry,5,k")});
    EXPECT_EQ(search(SearchType::NamePart, QString()), 3);
    EXPECT_EQ(names(), (QStringList{"Apple", "banana", "Cherry"}));
    EXPECT_EQ(index.RECIPEMENU.KEYWORD.at(0), QStringLiteral("K"));
    EXPECT_EQ(search(SearchType::NamePart, QStringLiteral("pple")), 1);
    EXPECT_EQ(names(), QStringList{"Apple"});
    EXPECT_EQ(search(SearchType::NamePart, QStringLiteral("app")), 0);
    EXPECT_EQ(search(SearchType::Keyword, QStringLiteral("k")), 2);
    EXPECT_EQ(names(), (QStringList{"banana", "Cherry"}));

    // Lines gone and new ones between the old.
    writeIndex({QStringLiteral("cherry,5,k"), QStringLiteral("aardvark,9,k"), QStringLiteral("blueberry,2,k")});
    EXPECT_EQ(search(SearchType::NamePart, QString()), 3);
    EXPECT_EQ(names(), (QStringList{"aardvark", "blueberry", "cherry"}));

    // The same lines under a locale that sorts them otherwise.
    const QLocale before;
    writeIndex({QStringLiteral("zebra,1,k"), QStringLiteral("öl,2,k")});
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(search(SearchType::NamePart, QString()), 2);
    EXPECT_EQ(ids(), (QStringList{"2", "1"}));
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_EQ(search(SearchType::NamePart, QString()), 2);
    EXPECT_EQ(ids(), (QStringList{"1", "2"}));
    QLocale::setDefault(before);
}

// A long run of searches over an index that keeps changing, against a
// search that has never seen the file.
TEST_F(IndexTest, SearchesInARowAgreeWithAFirstSearch)
{
    QRandomGenerator random(20261213);
    const QStringList words{"カレー",       "かれー", "Curry", "curry", "CURRY", "鮭",
                            "\"鮭, 焼き\"", "ｶﾚｰ",    "Apple", "apple", ""};
    auto pick = [&](const QStringList &from) { return from.at(random.bounded(static_cast<int>(from.size()))); };
    QStringList lines;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // Some lines go, some come (often a variant of another), some move.
        for (int n = 0; n < 15; ++n) {
            if (!lines.isEmpty() && random.bounded(3) == 0)
                lines.removeAt(random.bounded(static_cast<int>(lines.size())));
            const QString line = pick(words) + pick(words) + QLatin1Char(',') + QString::number(random.bounded(6)) +
                                 QLatin1Char(',') + pick(words);
            lines.insert(random.bounded(static_cast<int>(lines.size()) + 1),
                         random.bounded(4) == 0 ? line.toUpper() : line);
        }
        if (random.bounded(4) == 0)
            lines << QStringLiteral("too,few") << QString();
        writeIndex(lines);
        for (const auto &[type, keyword] :
             {std::pair{SearchType::NamePart, QString()}, std::pair{SearchType::NamePart, QStringLiteral("カレー")},
              std::pair{SearchType::NamePart, QStringLiteral("urr")},
              std::pair{SearchType::Keyword, QStringLiteral("鮭")}}) {
            RecipeIndex fresh(tmp.folders, desktop);
            fresh.RECIPEMENU.SEARCHTYPE = type;
            const qint32 count = fresh.OPENINDEX(keyword);
            // The list lays out and marks the rows it shows.
            VeDividiMenu &menu = index.RECIPEMENU;
            for (qint32 i = 0; i < menu.COUNT; ++i) {
                menu.BOX[i] = {0, i, 10, i + 1};
                menu.COMMENT[i] = QStringLiteral("shown");
                menu.ROWDATA[i] = 1;
            }
            ASSERT_EQ(search(type, keyword), count) << keyword.toStdString();
            if (count == 0)
                continue;
            EXPECT_EQ(menu.NAME, fresh.RECIPEMENU.NAME);
            EXPECT_EQ(menu.RECIPEDIR, fresh.RECIPEMENU.RECIPEDIR);
            EXPECT_EQ(menu.KEYWORD, fresh.RECIPEMENU.KEYWORD);
            EXPECT_EQ(menu.COMMENT, fresh.RECIPEMENU.COMMENT);
            EXPECT_EQ(menu.ROWDATA, fresh.RECIPEMENU.ROWDATA);
            EXPECT_EQ(menu.BOX, fresh.RECIPEMENU.BOX);
        }
    }
}

TEST_F(IndexTest, SearchByPartOfTheNameIsExact)
{
    writeIndex({QStringLiteral("チキンカレー,1,カレー"), QStringLiteral("カレーうどん,2,麺"),
                QStringLiteral("ドライカレー風,3,カレー "), QStringLiteral("かれー煮,4,k"), QStringLiteral("ｶﾚｰ丼,5,k"),
                QStringLiteral("Curry Rice,6,k"), QStringLiteral("カレー,7,k")});
    struct Row {
        const char *text;
        QStringList ids;
    };
    const Row rows[] = {
        {"カレー", {"7", "2", "1", "3"}}, // at the start, the end, the middle, the whole title
        {"かれー", {"4"}},                // hiragana is not katakana
        {"ｶﾚｰ", {"5"}},                   // half-width is not full-width
        {"curry", {}},                    // letter case counts
        {"Curry ", {"6"}},                // blanks count
        {"カレーうどん大盛り", {}},       // longer than the title
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const qint32 n = search(SearchType::NamePart, QString::fromUtf8(row.text));
        EXPECT_EQ(n, row.ids.size());
        EXPECT_EQ(index.RECIPEMENU.COUNT, n);
        QStringList got = ids();
        QStringList want = row.ids;
        got.sort();
        want.sort();
        EXPECT_EQ(got, want);
    }
}

TEST_F(IndexTest, SearchByKeywordTakesTheWholeField)
{
    writeIndex({QStringLiteral("a,1,カレー"), QStringLiteral("b,2,カレー "), QStringLiteral("c,3,カレー粉"),
                QStringLiteral("d,4,カレー")});
    EXPECT_EQ(search(SearchType::Keyword, QStringLiteral("カレー")), 2);
    EXPECT_EQ(ids(), (QStringList{"1", "4"}));
    // A value outside the search types finds nothing; the arrays of the last result stay.
    EXPECT_EQ(search(static_cast<SearchType>(7), QStringLiteral("カレー")), 0);
    EXPECT_EQ(index.RECIPEMENU.COUNT, 0);
    EXPECT_EQ(index.RECIPEMENU.NAME.size(), 2);
    EXPECT_EQ(search(SearchType::Keyword, QStringLiteral("なし")), 0);
}

TEST_F(IndexTest, OpenIndexWithoutAFileLeavesTheListAlone)
{
    writeIndex({QStringLiteral("a,1,k")});
    EXPECT_EQ(search(SearchType::NamePart, QString()), 1);
    QFile::remove(tmp.folders.INDEXFILENAME);
    EXPECT_EQ(search(SearchType::NamePart, QString()), 0);
    EXPECT_EQ(index.RECIPEMENU.COUNT, 1);
    EXPECT_EQ(index.RECIPEMENU.NAME, QStringList{QStringLiteral("a")});
}

TEST_F(IndexTest, RebuildReadsEveryFolderAndKeepsCommaTitlesReachable)
{
    recipeFolder(QStringLiteral("20261213133045"), "TITLE = 肉じゃが\r\nKEYWORD = 和食\r\n");
    recipeFolder(QStringLiteral("20261213133046"), "TITLE = 鮭, 焼き\r\nKEYWORD = 魚,焼き物\r\n");
    recipeFolder(QStringLiteral("20261213133047"), QByteArray()); // no settings file
    tmp.write("DATA/stray.txt", "x");
    index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    EXPECT_EQ(desktop.busyDepth, 0);
    EXPECT_EQ(desktop.busyCalls, 1);
    QStringList lines = indexLines();
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("\"鮭, 焼き\",20261213133046,\"魚,焼き物\""),
                                  QStringLiteral(",20261213133047,"), QStringLiteral("肉じゃが,20261213133045,和食")}));
    EXPECT_TRUE(QFileInfo::exists(data("stray.txt"))); // files are ignored when recipes exist

    // Every recipe is listed under its full title with its own ID.
    EXPECT_EQ(search(SearchType::NamePart, QString()), 3);
    EXPECT_EQ(names().at(0), QString()); // the folder without a settings file
    EXPECT_EQ(ids().at(0), QStringLiteral("20261213133047"));
    EXPECT_EQ(search(SearchType::NamePart, QStringLiteral("焼き")), 1);
    EXPECT_EQ(names(), QStringList{QStringLiteral("鮭, 焼き")});
    EXPECT_EQ(ids(), QStringList{QStringLiteral("20261213133046")});
    EXPECT_EQ(search(SearchType::Keyword, QStringLiteral("魚,焼き物")), 1);
}

TEST_F(IndexTest, RebuildListsFoldersByWhatTheyAreNotHowTheyAreNamed)
{
    recipeFolder(QStringLiteral(".隠し"), "TITLE = 隠し\r\nKEYWORD = k\r\n");
    recipeFolder(QStringLiteral("レシピ"), "KEYWORD = 和\nTITLE = 名前\n");
    recipeFolder(QStringLiteral("dir-ini"), QByteArray());
    QDir().mkpath(data(QStringLiteral("dir-ini/VeDividi.ini"))); // a folder, not a settings file
    tmp.write("outside/VeDividi.ini", "TITLE = 外\r\n");
    ASSERT_TRUE(QFile::link(tmp.file("outside"), data(QStringLiteral("linked"))));
    ASSERT_TRUE(QFile::link(tmp.file("outside/VeDividi.ini"), data(QStringLiteral("file-link"))));
    ASSERT_TRUE(QFile::link(tmp.file("nowhere"), data(QStringLiteral("broken-link"))));
    tmp.write("DATA/stray.txt", "x");
    index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    QStringList lines = indexLines();
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral(",dir-ini,"), QStringLiteral("名前,レシピ,和"),
                                  QStringLiteral("外,linked,"), QStringLiteral("隠し,.隠し,k")}));
}

// The data folder may be shared, or a link to a folder that holds other
// files: with no recipe left only the index goes, with what an interrupted
// write of it left behind.
TEST_F(IndexTest, RebuildWithoutRecipeFoldersRemovesOnlyTheIndex)
{
    writeIndex({QStringLiteral("a,1,k")});
    EXPECT_EQ(search(SearchType::NamePart, QString()), 1);
    tmp.write("DATA/VeDividi.idx.Ab12Cd", "scrap of a write");
    for (const char *name : {"stray.txt", ".hidden", "VeDividi.idx.bak", "VeDividi.idx.Ab12Cd9", "old.VeDividi.idx"})
        tmp.write(QStringLiteral("DATA/") + QLatin1String(name), "not ours");
    index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    EXPECT_TRUE(QFileInfo(data()).isDir());
    QStringList left = QDir(data()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    left.sort();
    // The lock file stays: another process may be waiting on it.
    EXPECT_EQ(left, (QStringList{QStringLiteral(".hidden"), QStringLiteral("VeDividi.idx.Ab12Cd9"),
                                 QStringLiteral("VeDividi.idx.bak"), QStringLiteral("VeDividi.idx.lock"),
                                 QStringLiteral("old.VeDividi.idx"), QStringLiteral("stray.txt")}));
    EXPECT_EQ(index.RECIPEMENU.COUNT, 0);
    EXPECT_EQ(search(SearchType::NamePart, QString()), 0);
}
