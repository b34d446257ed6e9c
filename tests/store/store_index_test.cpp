// The recipe index: splitting lines, keeping lines current, the rebuild from
// the folders, and the search into the list model.
#include "store_rig.h"

#include "common/errors.h"
#include "store/backgroundrebuild.h"
#include "store/derivedfiles.h"
#include "store/indexorder.h"
#include "store/indexrebuild.h"

#include <QRandomGenerator>
#include <QStringEncoder>
#include <QThread>
#include <algorithm>
#include <functional>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The files the index derives for this computer lie outside the data folder.
QByteArray ReadAt(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of an index, whose order means nothing.
QByteArrayList SortedLines(const QByteArray &index)
{
    QByteArrayList lines = index.split('\n');
    std::sort(lines.begin(), lines.end());
    return lines;
}

void WriteAt(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

} // namespace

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
        // The rebuild writes the same line from the folder's bytes, whatever
        // the folder is called.
        for (const QByteArray &folder :
             {QByteArray("1"), QByteArray("a,b"), QByteArray("\"q"), QByteArray("レシピ"), QByteArray("\xFF\xFE")}) {
            QByteArray bytes("kept\r\n");
            AppendIndexLine(bytes, title.toUtf8(), folder, keyword.toUtf8());
            EXPECT_EQ(bytes, "kept\r\n" + (INDEXLINE(title, QFile::decodeName(folder), keyword) + "\r\n").toUtf8())
                << folder.toHex().constData();
        }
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
        {"Shift_JIS from another editor: read as the list reads it", "2", "\x83\x4a\x83\x8c\x81\x5b,1,k\r\nb,2,k\r\n",
         "カレー,1,k\r\n新,2,kw\r\n"},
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

// A folder copied from a system that names files in Shift_JIS is not UTF-8
// by name; its settings file, in Shift_JIS too, is read where it is.
TEST_F(IndexTest, RebuildReadsAFolderByItsOwnBytesWhateverItsNameOrText)
{
    const QByteArray folder = QFile::encodeName(data()) + "\x98\x61\x90\x48"; // 和食 in CP932
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    QStringEncoder cp932("CP932");
    const QByteArray ini = cp932(QStringLiteral("TITLE = 肉じゃが\r\nKEYWORD = 煮物\r\n"));
    const int fd = ::open((folder + "/VeDividi.ini").constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, ini.constData(), size_t(ini.size())), ini.size());
    ::close(fd);
    index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    EXPECT_TRUE(index.UNREADABLE.isEmpty());
    EXPECT_EQ(indexLines(), QStringList{INDEXLINE(QStringLiteral("肉じゃが"), QFile::decodeName("\x98\x61\x90\x48"),
                                                  QStringLiteral("煮物"))});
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
    EXPECT_EQ(left, (QStringList{QStringLiteral(".hidden"), QStringLiteral("VeDividi.idx.Ab12Cd9"),
                                 QStringLiteral("VeDividi.idx.bak"), QStringLiteral("old.VeDividi.idx"),
                                 QStringLiteral("stray.txt")}));
    // The lock file stays, where this computer keeps it: another process may
    // be waiting on it.
    EXPECT_TRUE(QFileInfo::exists(DerivedFileFor(tmp.folders.INDEXFILENAME, QStringLiteral(".lock"))));
    EXPECT_EQ(index.RECIPEMENU.COUNT, 0);
    EXPECT_EQ(search(SearchType::NamePart, QString()), 0);
}

namespace {

// The rebuild that reads only what changed, against one that reads every
// settings file. The rig's rebuilds trust a stamp 50 ms old; settle() waits
// that long so the next rebuild can take files from the cache.
class IncrementalTest : public IndexTest {
protected:
    static constexpr qint64 kSettleNs = 50 * 1000 * 1000;
    IncrementalTest() { index.setSettleTime(kSettleNs); }

    static QByteArray ini(const QString &title, const QString &keyword = QStringLiteral("k"))
    {
        return "TITLE = " + title.toUtf8() + "\r\nKEYWORD = " + keyword.toUtf8() + "\r\n";
    }
    static void settle() { QThread::msleep(kSettleNs / 1000000 + 20); }
    QString settingsOf(const QString &id) const { return data(id + QStringLiteral("/VeDividi.ini")); }
    static struct stat statOf(const QString &file)
    {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0) << file.toStdString();
        return info;
    }
    static void setModified(const QString &file, const struct timespec &when)
    {
        const struct timespec times[2] = {when, when};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    }
    // Rewrites the file in place (same inode, same size) and puts its
    // modification time back to the nanosecond.
    void editInPlace(const QString &file, const QByteArray &bytes)
    {
        const struct stat before = statOf(file);
        ASSERT_EQ(qint64(bytes.size()), qint64(before.st_size));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(bytes);
        f.close();
        setModified(file, before.st_mtim);
        EXPECT_EQ(statOf(file).st_ino, before.st_ino);
    }
    // What a rebuild that reads every settings file writes, in a process of
    // its own (no cache in memory, none on disk).
    QByteArray fullRebuild()
    {
        RecipeIndex full(tmp.folders, desktop);
        full.setRebuildCacheUsed(false);
        const QString file = tmp.file(QStringLiteral("full.idx"));
        full.RESETINDEXFILE(file);
        EXPECT_EQ(full.lastRebuild().read, full.lastRebuild().folders);
        return tmp.read(QStringLiteral("full.idx"));
    }
    QByteArray indexBytes() const { return tmp.read(QStringLiteral("DATA/VeDividi.idx")); }
};

} // namespace

TEST_F(IncrementalTest, RebuildReadsOnlyWhatChangedAndWritesWhatAFullOneWrites)
{
    for (int i = 0; i < 10; ++i)
        recipeFolder(QString::number(100 + i), ini(QStringLiteral("料理%1").arg(i)));
    recipeFolder(QStringLiteral("no-ini"), QByteArray());
    settle();
    index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    EXPECT_EQ(index.lastRebuild().read, 11);
    EXPECT_TRUE(index.lastRebuild().written);
    index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    EXPECT_EQ(index.lastRebuild().read, 0);
    EXPECT_FALSE(index.lastRebuild().written); // nothing changed, nothing written
    EXPECT_EQ(indexBytes(), fullRebuild());

    // Every way the collection changes while the program is not looking.
    const struct stat old103 = statOf(settingsOf(QStringLiteral("103")));
    recipeFolder(QStringLiteral("200"), ini(QStringLiteral("追加")));                     // added
    ASSERT_TRUE(QDir(data(QStringLiteral("101"))).removeRecursively());                   // removed
    ASSERT_TRUE(QDir().rename(data(QStringLiteral("102")), data(QStringLiteral("202")))); // renamed
    // Replaced by a save: a new file renamed over it, same size, same time.
    tmp.write(QStringLiteral("DATA/103/new.tmp"), ini(QStringLiteral("保存3")));
    ASSERT_EQ(::rename(QFile::encodeName(data(QStringLiteral("103/new.tmp"))).constData(),
                       QFile::encodeName(settingsOf(QStringLiteral("103"))).constData()),
              0);
    setModified(settingsOf(QStringLiteral("103")), old103.st_mtim);
    editInPlace(settingsOf(QStringLiteral("104")), ini(QStringLiteral("編集4"))); // edited in place
    // A sync tool puts back a whole folder with the times it had.
    const struct stat old106 = statOf(settingsOf(QStringLiteral("106")));
    ASSERT_TRUE(QDir(data(QStringLiteral("106"))).removeRecursively());
    recipeFolder(QStringLiteral("106"), ini(QStringLiteral("同期6")));
    setModified(settingsOf(QStringLiteral("106")), old106.st_mtim);
    recipeFolder(QStringLiteral("no-ini"), ini(QStringLiteral("設定あり"))); // a settings file appears
    ASSERT_TRUE(QFile::remove(settingsOf(QStringLiteral("107"))));           // one goes

    // A new run of the program: the cache comes from its file.
    RecipeIndex next(tmp.folders, desktop);
    next.setSettleTime(kSettleNs);
    next.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    EXPECT_EQ(next.lastRebuild().folders, 11);
    EXPECT_EQ(next.lastRebuild().read, 7); // 200, 202, 103, 104, 106, no-ini, 107
    const QByteArray incremental = indexBytes();
    EXPECT_EQ(incremental, fullRebuild());
    QStringList expected;
    for (const char *line : {",107,", "料理0,100,k", "料理2,202,k", "料理5,105,k", "料理8,108,k", "料理9,109,k",
                             "保存3,103,k", "編集4,104,k", "同期6,106,k", "設定あり,no-ini,k", "追加,200,k"})
        expected << QString::fromUtf8(line);
    expected.sort();
    QStringList lines = indexLines();
    lines.sort();
    EXPECT_EQ(lines, expected);
}

// The cache's own table over many folders: what a round meets is kept,
// lines replaced and folders added are found, the rest is dropped, and a
// cache file read back (or refused when damaged) holds the same.
TEST(IndexCacheTable, KeepsWhatEachRoundMetThroughWritesAndReads)
{
    TempFolder tmp;
    const QString file = tmp.file("VeDividi.idx.cache");
    auto folder = [](int i) { return QByteArray::number(20260000 + i); };
    auto stamp = [](int i, int version) {
        IndexCache::Stamp s;
        s.inode = quint64(i);
        s.size = version;
        return s;
    };
    auto line = [](int i, int version) {
        return "料理" + QByteArray::number(i) + "," + QByteArray::number(version) + "\r\n";
    };

    IndexCache cache;
    cache.reserve(1000, 1000 * 40); // as a rebuild from nothing makes it ready
    for (int i = 0; i < 1000; ++i)
        cache.put(folder(i), stamp(i, 1), line(i, 1));
    cache.keepOnlyMet();
    cache.save(file); // every record in use: written as the block holds them
    {
        IndexCache first;
        first.load(file);
        for (int i = 0; i < 1000; ++i) {
            const std::optional<IndexCache::Entry> e = first.find(folder(i));
            ASSERT_TRUE(e) << i;
            EXPECT_EQ(e->line, line(i, 1)) << i;
        }
    }
    // The next round meets the even folders, every sixth with a new line,
    // and adds a hundred.
    for (int i = 0; i < 1000; i += 2) {
        ASSERT_TRUE(cache.find(folder(i))) << i;
        if (i % 6 == 0)
            cache.put(folder(i), stamp(i, 2), line(i, 2));
    }
    for (int i = 1000; i < 1100; ++i)
        cache.put(folder(i), stamp(i, 1), line(i, 1));
    cache.keepOnlyMet();

    auto holds = [&](IndexCache &c) {
        for (int i = 0; i < 1100; ++i) {
            const std::optional<IndexCache::Entry> e = c.find(folder(i));
            if (i < 1000 && i % 2 == 1) {
                EXPECT_FALSE(e) << i;
                continue;
            }
            ASSERT_TRUE(e) << i;
            const int version = i < 1000 && i % 6 == 0 ? 2 : 1;
            EXPECT_EQ(e->stamp, stamp(i, version)) << i;
            EXPECT_EQ(e->line, line(i, version)) << i;
        }
    };
    holds(cache);
    cache.save(file);
    holds(cache);
    IndexCache read;
    read.load(file);
    holds(read);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    const quint32 huge = 0xFFFFFFF0;
    struct Damage {
        const char *why;
        qsizetype at;
        QByteArray bytes;
    };
    const Damage damages[] = {
        {"a byte of a record", good.size() - 3, "x"},
        // The count is not covered by the checksum: refused all the same.
        {"a count far beyond the records there are", 12, QByteArray(reinterpret_cast<const char *>(&huge), 4)},
    };
    for (const Damage &d : damages) {
        SCOPED_TRACE(d.why);
        QByteArray bytes = good;
        bytes.replace(d.at, d.bytes.size(), d.bytes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        IndexCache damaged;
        damaged.load(file);
        EXPECT_FALSE(damaged.find(folder(0)));
    }
}

// A change in the same clock tick as the read would leave every stamp as it
// was: a settings file younger than the settle time is not trusted to the
// cache but read again at the next rebuild, until it has settled.
TEST_F(IncrementalTest, ASettingsFileTooYoungToTrustIsReadAgain)
{
    recipeFolder(QStringLiteral("1"), ini(QStringLiteral("前")));
    index.setSettleTime(qint64(3600) * 1000 * 1000 * 1000); // an hour: never settled here
    index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    EXPECT_EQ(index.lastRebuild().read, 1);
    index.setSettleTime(kSettleNs);
    settle();
    index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    EXPECT_EQ(index.lastRebuild().read, 0);
    EXPECT_EQ(indexLines(), QStringList{QStringLiteral("前,1,k")});
}

TEST_F(IncrementalTest, ACacheThatCannotBeTrustedIsRebuiltFromScratch)
{
    struct Row {
        const char *name;
        std::function<void(QByteArray &)> damage;
    };
    const Row rows[] = {
        {"missing", nullptr},
        {"empty", [](QByteArray &b) { b.clear(); }},
        {"cut short", [](QByteArray &b) { b.chop(7); }},
        {"a byte of a line changed", [](QByteArray &b) { b[b.indexOf("料理1")] = 'X'; }},
        {"another version", [](QByteArray &b) { b[7] = char(b[7] + 1); }},
        {"not a cache", [](QByteArray &b) { b = QByteArray(200, 'z'); }},
    };
    for (int i = 0; i < 4; ++i)
        recipeFolder(QString::number(i), ini(QStringLiteral("料理%1").arg(i)));
    settle();
    index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    const QString cacheFile = IndexCache::fileFor(tmp.folders.INDEXFILENAME);
    const QByteArray good = ReadAt(IndexCache::fileFor(tmp.folders.INDEXFILENAME));
    ASSERT_TRUE(good.contains("料理1"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray bytes = good;
        if (row.damage) {
            row.damage(bytes);
            WriteAt(IndexCache::fileFor(tmp.folders.INDEXFILENAME), bytes);
        } else {
            QFile::remove(cacheFile);
        }
        RecipeIndex next(tmp.folders, desktop);
        next.setSettleTime(kSettleNs);
        next.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
        EXPECT_EQ(next.lastRebuild().read, 4);
        EXPECT_EQ(indexBytes(), fullRebuild());
        // And the cache it wrote is whole again.
        RecipeIndex after(tmp.folders, desktop);
        after.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
        EXPECT_EQ(after.lastRebuild().read, 0);
    }
}

// An import of many archives saves them in one batch: the index is written
// once at its end. One cut short by an error lists what it saved, and only
// whole lines; a rebuild inside it (the clean-up after a failed save) does
// not list a recipe twice.
TEST_F(IndexTest, ABatchWritesTheIndexOnceAndKeepsWhatItSavedWhenCutShort)
{
    saveNew(QStringLiteral("前からある"));
    const QByteArray before = tmp.read(QStringLiteral("DATA/VeDividi.idx"));
    QStringList saved;
    try {
        RecipeIndex::Batch batch(index);
        for (int i = 0; i < 5; ++i) {
            if (i == 3)
                throw FileError(QStringLiteral("injected")); // the fourth archive fails
            saved << saveNew(QStringLiteral("取込%1").arg(i), QStringLiteral("k"));
        }
        ADD_FAILURE() << "the fault was not met";
    } catch (const FileError &) {
    }
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(search(SearchType::NamePart, QStringLiteral("取込")), 3);
    EXPECT_EQ(ids(), saved);
    EXPECT_TRUE(tmp.read(QStringLiteral("DATA/VeDividi.idx")).startsWith(before));
    EXPECT_TRUE(tmp.read(QStringLiteral("DATA/VeDividi.idx")).endsWith("\r\n"));

    // Nothing reaches the file until the batch ends.
    QString last;
    {
        RecipeIndex::Batch batch(index);
        saveNew(QStringLiteral("途中"));
        EXPECT_EQ(indexLines().size(), 4);
        // The clean-up after a failed save rebuilds inside the batch.
        index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
        last = saveNew(QStringLiteral("最後"));
        batch.commit();
    }
    MyTextArray fields;
    QStringList lineIds;
    for (const QString &line : indexLines()) {
        ASSERT_EQ(SPLITINDEXLINE(line, fields), 3) << line.toStdString();
        lineIds << fields.at(1);
    }
    EXPECT_EQ(lineIds.size(), 6);
    EXPECT_EQ(lineIds.removeDuplicates(), 0);
    EXPECT_TRUE(lineIds.contains(last));
}

// A save while the index is rebuilt on a worker: the save writes its index
// line first and its settings file after, so a rebuild that read the
// settings file in between writes the old title back over the new line.
// Its result is not taken: the rebuild runs again, and the save stays.
TEST_F(IncrementalTest, ASaveRacingABackgroundRebuildIsNotUndone)
{
    for (int i = 0; i < 20; ++i)
        recipeFolder(QString::number(100 + i), ini(QStringLiteral("料理%1").arg(i)));
    settle();
    index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    BackgroundRebuild rebuild(index, tmp.folders);
    int finished = 0;
    rebuild.finished = [&] { ++finished; };
    rebuild.failed = [](const QString &message) { ADD_FAILURE() << message.toStdString(); };

    rebuild.start();
    EXPECT_TRUE(rebuild.running());
    // The save's first half: the index line.
    index.RENEWINDEX(QStringLiteral("105"), QStringLiteral("新しい名前"), QStringLiteral("k"));
    QThread::msleep(300); // the worker reads the old settings file meanwhile
    // The second half: the settings file, replaced as a save replaces it.
    tmp.write(QStringLiteral("DATA/105/new.tmp"), ini(QStringLiteral("新しい名前")));
    ASSERT_TRUE(QFile::remove(settingsOf(QStringLiteral("105"))));
    ASSERT_TRUE(QFile::rename(data(QStringLiteral("105/new.tmp")), settingsOf(QStringLiteral("105"))));
    // A new recipe's first save, also before its result is taken.
    recipeFolder(QStringLiteral("200"), ini(QStringLiteral("追加")));
    index.SAVEINDEX(QStringLiteral("200"), QStringLiteral("追加"), QStringLiteral("k"));

    rebuild.waitUntilDone();
    EXPECT_FALSE(rebuild.running());
    EXPECT_EQ(finished, 1); // one result taken, the stale ones dropped
    EXPECT_TRUE(indexLines().contains(QStringLiteral("新しい名前,105,k")));
    EXPECT_TRUE(indexLines().contains(QStringLiteral("追加,200,k")));
    EXPECT_EQ(SortedLines(indexBytes()), SortedLines(fullRebuild())); // in any order
    EXPECT_EQ(index.lastRebuild().folders, 21);
}

// Reading needs no writing: a rebuild on the worker that cannot write the
// index still finishes, says why, and the list comes from the folders until
// a rebuild writes it.
TEST_F(IndexTest, ABackgroundRebuildThatCannotWriteTheIndexStillLists)
{
    recipeFolder(QStringLiteral("1"), "TITLE = a\r\n");
    recipeFolder(QStringLiteral("2"), "TITLE = b\r\n");
    // The index cannot be written: a link to nowhere stands in its place.
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent-kitchora/VeDividi.idx"), tmp.folders.INDEXFILENAME));
    BackgroundRebuild rebuild(index, tmp.folders);
    QStringList errors;
    int finished = 0;
    rebuild.finished = [&] { ++finished; };
    rebuild.failed = [&](const QString &message) { errors << message; };
    rebuild.start();
    rebuild.waitUntilDone();
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(index.unwrittenMessage().contains(QStringLiteral("書き込めません")))
        << index.unwrittenMessage().toStdString();
    ASSERT_EQ(index.OPENINDEX(QString()), 2);
    EXPECT_EQ(index.RECIPEMENU.NAME.mid(0, 2), QStringList({QStringLiteral("a"), QStringLiteral("b")}));

    // Once it can be written, the file is what the list comes from again.
    ASSERT_TRUE(QFile::remove(tmp.folders.INDEXFILENAME));
    rebuild.start();
    rebuild.waitUntilDone();
    EXPECT_EQ(index.unwrittenMessage(), QString());
    QStringList written = indexLines();
    written.sort();
    EXPECT_EQ(written, QStringList({QStringLiteral("a,1,"), QStringLiteral("b,2,")}));
    EXPECT_EQ(index.OPENINDEX(QString()), 2);
}

// A few new lines are put in their places among the sort order kept from
// the last search instead of sorting every line again: the list must be the
// one a first read of the same file gives.
TEST_F(IndexTest, NewLinesPlacedAmongTheKeptOrderListAsAFirstReadDoes)
{
    // Enough lines that a handful of new ones are placed, not sorted anew.
    QStringList base;
    const QStringList stems{QStringLiteral("Apple"),  QStringLiteral("banana"),   QStringLiteral("カレー"),
                            QStringLiteral("かれー"), QStringLiteral("肉じゃが"), QStringLiteral("ｶﾚｰ")};
    for (int i = 0; i < 300; ++i)
        base << INDEXLINE(stems.at(i % stems.size()) + QString::number(i % 100), QString::number(1000 + i),
                          QStringLiteral("k"));
    base << QStringLiteral("apple7,2000,k"); // letter case aside the same as a line above: one of them listed
    struct Row {
        const char *why;
        QStringList added;
        int removed = 0; // lines of the base left out
    };
    const Row rows[] = {
        {"before every line", {QStringLiteral("0,3000,k")}},
        {"after every line", {QStringLiteral("龠龠,3001,k")}},
        {"between two kept lines", {QStringLiteral("Apple55,3002,k"), QStringLiteral("banana10x,3003,k")}},
        {"equal to a kept line letter case aside: dropped", {QStringLiteral("APPLE0,1000,K")}},
        {"equal to a kept line it comes before in the file", {}, 0},
        {"two new lines equal to each other", {QStringLiteral("zeta,3004,k"), QStringLiteral("ZETA,3004,K")}},
        {"a quoted title sorts by its text", {INDEXLINE(QStringLiteral("Apple5, x"), QStringLiteral("3005"), {})}},
        {"kept lines gone and a new one", {QStringLiteral("banana1,3006,k")}, 40},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        RecipeIndex kept(tmp.folders, desktop);
        writeIndex(base);
        ASSERT_GT(kept.OPENINDEX(QString()), 250);
        QStringList now = base.mid(row.removed);
        now += row.added;
        if (row.added.isEmpty())
            now.prepend(QStringLiteral("APPLE7,4000,k"));
        writeIndex(now);
        kept.OPENINDEX(QString());
        RecipeIndex first(tmp.folders, desktop);
        first.OPENINDEX(QString());
        ASSERT_GT(first.RECIPEMENU.COUNT, 200);
        EXPECT_EQ(kept.RECIPEMENU.COUNT, first.RECIPEMENU.COUNT);
        EXPECT_EQ(kept.RECIPEMENU.NAME, first.RECIPEMENU.NAME);
        EXPECT_EQ(kept.RECIPEMENU.RECIPEDIR, first.RECIPEMENU.RECIPEDIR);
        // And a search after it filters the same list.
        kept.RECIPEMENU.SEARCHTYPE = first.RECIPEMENU.SEARCHTYPE = SearchType::NamePart;
        EXPECT_EQ(kept.OPENINDEX(QStringLiteral("ple")), first.OPENINDEX(QStringLiteral("ple")));
        EXPECT_EQ(kept.RECIPEMENU.RECIPEDIR, first.RECIPEMENU.RECIPEDIR);
    }
}

// The list read from an index file is kept while the file keeps its stamp:
// a rebuild that finds nothing changed leaves it current, any write of the
// file (a rebuild that found a change, another program) does not.
TEST_F(IncrementalTest, TheListIsKeptOnlyWhileTheIndexFileIsUnchanged)
{
    for (int i = 0; i < 5; ++i)
        recipeFolder(QString::number(100 + i), ini(QStringLiteral("料理%1").arg(i)));
    index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    search(SearchType::NamePart, QString());
    EXPECT_FALSE(index.listingCurrent()); // just written: too young to trust
    settle();
    index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    ASSERT_FALSE(index.lastRebuild().written);
    ASSERT_EQ(search(SearchType::NamePart, QString()), 5);
    EXPECT_TRUE(index.listingCurrent());
    index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    EXPECT_TRUE(index.listingCurrent());

    editInPlace(settingsOf(QStringLiteral("102")), ini(QStringLiteral("変更2")));
    index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    EXPECT_TRUE(index.lastRebuild().written);
    EXPECT_FALSE(index.listingCurrent());
    EXPECT_EQ(search(SearchType::NamePart, QStringLiteral("変更")), 1);

    // Another program rewrites the index at once after our read.
    settle();
    search(SearchType::NamePart, QString());
    ASSERT_TRUE(index.listingCurrent());
    writeIndex({QStringLiteral("外から,900,k")});
    EXPECT_FALSE(index.listingCurrent());
    EXPECT_EQ(search(SearchType::NamePart, QString()), 1);
    EXPECT_EQ(ids(), QStringList{QStringLiteral("900")});
}

// The window's thread never waits for a whole rebuild on the worker: the
// worker's rebuild gives up at its next folder while the window's thread
// holds a claim, writes nothing, and runs again afterwards.
TEST_F(IncrementalTest, ARebuildOnTheWorkerGivesWayToTheWindowsThread)
{
    for (int i = 0; i < 50; ++i)
        recipeFolder(QString::number(100 + i), ini(QStringLiteral("料理%1").arg(i)));
    {
        IndexCache cache;
        const IndexClaim claim(cache);
        const IndexRebuild given = RebuildIndexFile(tmp.folders.DATA_FOLDER, tmp.folders.INDEXFILENAME, cache,
                                                    {.settleNs = kSettleNs, .yields = true});
        EXPECT_TRUE(given.abandoned);
        EXPECT_FALSE(QFileInfo::exists(tmp.folders.INDEXFILENAME));
        // The window's own rebuild does not yield to itself.
        const IndexRebuild own =
            RebuildIndexFile(tmp.folders.DATA_FOLDER, tmp.folders.INDEXFILENAME, cache, {.settleNs = kSettleNs});
        EXPECT_FALSE(own.abandoned);
        EXPECT_EQ(own.folders, 50);
    }
    EXPECT_EQ(indexBytes(), fullRebuild());

    // The window's rebuild and save while the worker runs: the worker's
    // result is taken once, from a run after them.
    QFile::remove(IndexCache::fileFor(tmp.folders.INDEXFILENAME)); // the worker reads every file
    BackgroundRebuild rebuild(index, tmp.folders);
    int finished = 0;
    rebuild.finished = [&] { ++finished; };
    rebuild.failed = [](const QString &message) { ADD_FAILURE() << message.toStdString(); };
    rebuild.start();
    recipeFolder(QStringLiteral("300"), ini(QStringLiteral("追加")));
    index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    recipeFolder(QStringLiteral("301"), ini(QStringLiteral("保存")));
    index.SAVEINDEX(QStringLiteral("301"), QStringLiteral("保存"), QStringLiteral("k"));
    rebuild.waitUntilDone();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(index.lastRebuild().abandoned);
    EXPECT_EQ(index.lastRebuild().folders, 52);
    EXPECT_EQ(SortedLines(indexBytes()), SortedLines(fullRebuild())); // in any order
}

// The sort order of the index is kept beside it for the next run, whose
// first search then needs no sort keys. An order file that does not match
// the index text, or is damaged, is never used: the next run sorts anew
// and keeps a good one again.
TEST_F(IndexTest, TheNextRunTakesTheKeptSortOrderOnlyWhenItIsWhole)
{
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << INDEXLINE(QStringLiteral("料理%1").arg((i * 17) % 40), QString::number(100 + i), QStringLiteral("k"));
    lines << QStringLiteral("料理3,119,K"); // letter case aside the same as another line
    writeIndex(lines);
    const QString orderFile = OrderFileFor(tmp.folders.INDEXFILENAME);
    RecipeIndex firstRun(tmp.folders, desktop);
    firstRun.OPENINDEX(QString());
    const QStringList expected = firstRun.RECIPEMENU.RECIPEDIR.mid(0, firstRun.RECIPEMENU.COUNT);
    ASSERT_EQ(expected.size(), 40);
    const QByteArray good = ReadAt(OrderFileFor(tmp.folders.INDEXFILENAME));
    ASSERT_FALSE(good.isEmpty());

    struct Row {
        const char *why;
        std::function<void(QByteArray &)> damage;
        bool used;
    };
    const Row rows[] = {
        {"as the last run left it", nullptr, true},
        // The ranks follow the 88-byte header.
        {"a rank changed", [](QByteArray &b) { b[88 + 4 * 5] = char(b[88 + 4 * 5] ^ 1); }, false},
        {"cut short", [](QByteArray &b) { b.chop(4); }, false},
        {"another version", [](QByteArray &b) { b[7] = char(b[7] + 1); }, false},
        {"made for another text", [](QByteArray &b) { b[24] = char(b[24] ^ 0x40); }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        QByteArray bytes = good;
        if (row.damage)
            row.damage(bytes);
        WriteAt(OrderFileFor(tmp.folders.INDEXFILENAME), bytes);
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(orderFile).constData(), &before), 0);
        RecipeIndex nextRun(tmp.folders, desktop);
        ASSERT_EQ(nextRun.OPENINDEX(QString()), 40);
        EXPECT_EQ(nextRun.RECIPEMENU.RECIPEDIR.mid(0, 40), expected);
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(orderFile).constData(), &after), 0);
        EXPECT_EQ(after.st_ino == before.st_ino, row.used); // a file not used is replaced
        EXPECT_EQ(ReadAt(OrderFileFor(tmp.folders.INDEXFILENAME)), good);
    }

    // A damaged head of the list (or its count) leaves the order usable,
    // and the read that uses it writes the file whole again.
    for (const qsizetype at : {good.size() - 2, qsizetype(72)}) {
        SCOPED_TRACE(at);
        QByteArray headDamaged = good;
        headDamaged[at] = char(headDamaged[at] ^ 1);
        WriteAt(OrderFileFor(tmp.folders.INDEXFILENAME), headDamaged);
        RecipeIndex withDamagedHead(tmp.folders, desktop);
        EXPECT_FALSE(withDamagedHead.openFirstRows());
        ASSERT_EQ(withDamagedHead.OPENINDEX(QString()), 40);
        EXPECT_EQ(withDamagedHead.RECIPEMENU.RECIPEDIR.mid(0, 40), expected);
        EXPECT_EQ(ReadAt(OrderFileFor(tmp.folders.INDEXFILENAME)), good);
        RecipeIndex nextStart(tmp.folders, desktop);
        EXPECT_TRUE(nextStart.openFirstRows());
    }

    // The index changed by another program: its own order, not the kept one.
    lines.swapItemsAt(0, 1);
    lines[5] = QStringLiteral("あ,105,k");
    writeIndex(lines);
    RecipeIndex changed(tmp.folders, desktop);
    changed.OPENINDEX(QString());
    EXPECT_EQ(changed.RECIPEMENU.RECIPEDIR.value(0), QStringLiteral("105"));
}

// The start shows the first rows of the list as the last read kept them
// beside the index, without reading the whole index; only for exactly that
// index file and collation. The whole read after it lists the same.
TEST_F(IndexTest, TheStartsFirstRowsAreTheWholeListsFirstRows)
{
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << INDEXLINE(QStringLiteral("料理%1").arg((i * 37) % 300, 3, 10, QLatin1Char('0')),
                           QString::number(1000 + i), QStringLiteral("k%1").arg(i % 3));
    lines << INDEXLINE(QStringLiteral("鮭, 焼き"), QStringLiteral("2000"), QStringLiteral("魚"));
    writeIndex(lines);
    const QString indexPath = QStringLiteral("DATA/VeDividi.idx");
    const QString orderPath = OrderFileFor(tmp.folders.INDEXFILENAME);
    RecipeIndex lastRun(tmp.folders, desktop);
    ASSERT_EQ(lastRun.OPENINDEX(QString()), 301);
    const VeDividiMenu whole = lastRun.RECIPEMENU;
    const QByteArray goodIndex = tmp.read(indexPath);
    const QByteArray goodOrder = ReadAt(orderPath);

    RecipeIndex start(tmp.folders, desktop);
    ASSERT_TRUE(start.openFirstRows());
    const VeDividiMenu &first = start.RECIPEMENU;
    EXPECT_EQ(first.COUNT, 301);
    ASSERT_EQ(first.NAME.size(), 128);
    EXPECT_EQ(first.NAME, whole.NAME.mid(0, 128));
    EXPECT_EQ(first.RECIPEDIR, whole.RECIPEDIR.mid(0, 128));
    EXPECT_EQ(first.KEYWORD, whole.KEYWORD.mid(0, 128));
    EXPECT_EQ(first.COMMENT.size(), 128);
    ASSERT_EQ(start.OPENINDEX(QString()), 301);
    EXPECT_EQ(first.NAME, whole.NAME);
    EXPECT_EQ(first.RECIPEDIR, whole.RECIPEDIR);
    EXPECT_EQ(first.KEYWORD, whole.KEYWORD);

    struct Row {
        const char *why;
        std::function<void()> change;
    };
    const Row refused[] =
        {
            {"the index changed by another program, its size the same",
             [&] {
        QByteArray b = goodIndex;
        b[0] = b[0] == 'x' ? 'y' : 'x';
        tmp.write(indexPath, b);
             }},
            {"the order file cut short", [&] { WriteAt(orderPath, goodOrder.left(goodOrder.size() - 1)); }},
            {"a row of the head damaged",
             [&] {
        QByteArray b = goodOrder;
        b[b.size() - 10] = char(b[b.size() - 10] ^ 0x20);
        WriteAt(orderPath, b);
             }},
              {"no order file", [&] { QFile::remove(OrderFileFor(tmp.folders.INDEXFILENAME)); }},
              {"no index", [&] { QFile::remove(tmp.folders.INDEXFILENAME); }},
              {"another collation", [] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }},
              };
    for (const Row &row : refused) {
        SCOPED_TRACE(row.why);
        tmp.write(indexPath, goodIndex);
        WriteAt(orderPath, goodOrder);
        row.change();
        RecipeIndex next(tmp.folders, desktop);
        next.RECIPEMENU.COUNT = 7; // left as it was
        EXPECT_FALSE(next.openFirstRows());
        EXPECT_EQ(next.RECIPEMENU.COUNT, 7);
        EXPECT_TRUE(next.RECIPEMENU.NAME.isEmpty());
        QLocale::setDefault(QLocale::c());
    }
}

// The whole list read on another thread behind the first rows is taken in:
// the next search reads nothing while the index is as it was read, and a
// save made after that read is listed all the same.
TEST_F(IndexTest, TheWholeListReadBehindTheFirstRowsIsTakenInUnlessTheIndexChanged)
{
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << INDEXLINE(QStringLiteral("料理%1").arg((i * 37) % 300, 3, 10, QLatin1Char('0')),
                           QString::number(1000 + i), QStringLiteral("k"));
    writeIndex(lines);
    RecipeIndex lastRun(tmp.folders, desktop);
    ASSERT_EQ(lastRun.OPENINDEX(QString()), 300);
    const QStringList whole = lastRun.RECIPEMENU.RECIPEDIR.mid(0, 300);

    struct Row {
        const char *why;
        bool saveAfterTheRead;
    };
    for (const Row row : {Row{"nothing changed", false}, Row{"a save after the read", true}}) {
        SCOPED_TRACE(row.why);
        writeIndex(lines);
        RecipeIndex next(tmp.folders, desktop);
        next.setSettleTime(0);
        EXPECT_FALSE(next.wholeListJob()) << "nothing to read before the first rows";
        ASSERT_TRUE(next.openFirstRows());
        const auto job = next.wholeListJob();
        ASSERT_TRUE(job);
        std::shared_ptr<RecipeIndex::WholeList> list;
        std::thread([&] { list = job(); }).join();
        if (row.saveAfterTheRead)
            next.SAVEINDEX(QStringLiteral("2000"), QStringLiteral("あ"), QStringLiteral("k"));
        next.takeWholeList(list);
        EXPECT_FALSE(next.wholeListJob());
        const int reads = desktop.busyCalls; // a read of the index shows the busy pointer
        ASSERT_EQ(next.OPENINDEX(QString()), row.saveAfterTheRead ? 301 : 300);
        EXPECT_EQ(desktop.busyCalls - reads, row.saveAfterTheRead ? 1 : 0);
        QStringList expected = whole;
        if (row.saveAfterTheRead)
            expected.prepend(QStringLiteral("2000"));
        EXPECT_EQ(next.RECIPEMENU.RECIPEDIR.mid(0, next.RECIPEMENU.COUNT), expected);
    }
}

// Whatever changed the index (a save, a rebuild after a delete, another
// program), the next run's start finds the first rows kept for it, and a
// short list is held whole.
TEST_F(IncrementalTest, TheFirstRowsAreKeptAfterEachChangeOfTheIndex)
{
    for (int i = 0; i < 6; ++i)
        recipeFolder(QString::number(100 + i), ini(QStringLiteral("料理%1").arg(5 - i)));
    index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
    index.OPENINDEX(QString());
    struct Row {
        const char *why;
        std::function<void()> change;
        QStringList ids;
    };
    const Row rows[] =
        {
            {"a new recipe saved",
             [&] {
        recipeFolder(QStringLiteral("200"), ini(QStringLiteral("料理0")));
        index.SAVEINDEX(QStringLiteral("200"), QStringLiteral("料理0"), QString());
             },
             {QStringLiteral("105"), QStringLiteral("200"), QStringLiteral("104"), QStringLiteral("103"),
              QStringLiteral("102"), QStringLiteral("101"), QStringLiteral("100")}},
            {"recipes deleted: lines only removed",
             [&] {
        QDir(tmp.folders.DATA_FOLDER + QStringLiteral("200")).removeRecursively();
        QDir(tmp.folders.DATA_FOLDER + QStringLiteral("103")).removeRecursively();
        index.RESETINDEXFILE(tmp.folders.INDEXFILENAME);
             },
             {QStringLiteral("105"), QStringLiteral("104"), QStringLiteral("102"), QStringLiteral("101"),
              QStringLiteral("100")}},
              {"the index written by another program",
               [&] {
        writeIndex({QStringLiteral("b,301,k"), QStringLiteral("a,300,k")});
               },
               {QStringLiteral("300"), QStringLiteral("301")}},
        };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.why);
        row.change();
        index.OPENINDEX(QString());
        RecipeIndex next(tmp.folders, desktop);
        ASSERT_TRUE(next.openFirstRows());
        EXPECT_EQ(next.RECIPEMENU.COUNT, row.ids.size());
        EXPECT_EQ(next.RECIPEMENU.RECIPEDIR, row.ids);
    }
}
