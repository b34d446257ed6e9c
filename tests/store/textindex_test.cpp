// The text index against a plain scan of the same recipe folders: the same
// rows for every query, after changes made by other programs, and from a
// file that is missing, damaged or of another version.
#include "support/tempfolder.h"

#include "common/textfile.h"
#include "store/textindex.h"
#include "store/textsearch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

struct Row {
    QString id, name, keyword;
};

class TextIndexTest : public ::testing::Test {
protected:
    TempFolder tmp;
    QList<Row> rows;

    QString data(const QString &relative = QString()) const { return tmp.folders.DATA_FOLDER + relative; }
    QByteArray readTextIndexFile() const
    {
        QFile f(TextIndexFileFor(tmp.folders.INDEXFILENAME));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeTextIndexFile(const QByteArray &bytes) const
    {
        QFile f(TextIndexFileFor(tmp.folders.INDEXFILENAME));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void recipe(const QString &id, const QString &name, const QString &keyword, const QList<QByteArray> &memos)
    {
        QDir().mkpath(data(id));
        for (qsizetype n = 0; n < memos.size(); ++n)
            if (!memos[n].isNull())
                writeMemo(id, int(n + 1), memos[n]);
        rows.append({id, name, keyword});
    }
    void writeMemo(const QString &id, int n, const QByteArray &bytes)
    {
        QFile f(data(id) + u"/Memo%1.txt"_s.arg(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QStringList column(QString Row::*field) const
    {
        QStringList out;
        for (const Row &r : rows)
            out << r.*field;
        return out;
    }
    // The IDs of the rows the index finds.
    QStringList found(TextIndex &index, const QString &query) const
    {
        QStringList ids;
        for (const qint32 i :
             index.matchRows(TextQuery(query), column(&Row::id), column(&Row::name), column(&Row::keyword)))
            ids << rows[i].id;
        return ids;
    }
    // The IDs of the rows a plain scan of the folders finds.
    QStringList scanned(const QString &query) const
    {
        const TextQuery q(query);
        QStringList ids;
        for (const Row &r : rows)
            if (q.matches(StoredSearchLines(data(r.id), r.name, r.keyword)))
                ids << r.id;
        return ids;
    }
    std::unique_ptr<TextIndex> makeIndex() const
    {
        auto index = std::make_unique<TextIndex>(tmp.folders.DATA_FOLDER, tmp.folders.INDEXFILENAME);
        index->setSettleTime(0);
        return index;
    }

    void fixture()
    {
        QStringEncoder cp932("CP932");
        recipe(u"101"_s, u"鶏と大根の煮物"_s, u"和食"_s,
               {"\xE7\x85\xAE\xE7\x89\xA9\r\n"_ba, // 煮物
                u"1. 大根は2cm幅に切る。\r\n2. ＡＢＣソースで煮る。\r\n"_s.toUtf8(),
                u"鶏もも肉　300g @350円\r\n大根　1/2本\r\nタマネギ　1個\r\n"_s.toUtf8(), QByteArray()});
        recipe(u"102"_s, u"オムレツ"_s, u"洋食"_s,
               {QByteArray(), u"卵を溶く。\r\nﾊﾞﾀｰで焼く。\r\n"_s.toUtf8(), u"卵　3個\r\n牛乳　大さじ2\r\n"_s.toUtf8(),
                u"Serves 2.\r\n"_s.toUtf8()});
        // A memo saved by a Windows editor, in Shift_JIS.
        recipe(u"103"_s, u"豚汁"_s, u"汁物"_s,
               {QByteArray(), QByteArray(), cp932(u"豚肉　200g\r\n大根　5cm\r\nにんじん　1本\r\n"_s), QByteArray()});
        recipe(u"104"_s, u"ABC Curry"_s, u"カレー"_s,
               {QByteArray(), u"玉ねぎを炒める。\r\n"_s.toUtf8(), u"鶏肉　200g\r\nたまねぎ　2個\r\n"_s.toUtf8(),
                u"鶏\r\n肉\r\n"_s.toUtf8()});
        recipe(u"105"_s, u"空のレシピ"_s, QString(), {});
    }
};

TEST_F(TextIndexTest, FindsWhatThePlainScanFinds)
{
    fixture();
    auto index = makeIndex();
    struct Case {
        const char16_t *query;
        QStringList ids;
    };
    const Case cases[] = {
        {u"卵", {u"102"_s}},                 // one character
        {u"大根", {u"101"_s, u"103"_s}},     // two, in a Shift_JIS memo too
        {u"にんじん", {u"103"_s}},           // more
        {u"たまねぎ", {u"101"_s, u"104"_s}}, // katakana found by hiragana
        {u"ばたー", {u"102"_s}},             // half-width kana with its voicing mark
        {u"abc", {u"101"_s, u"104"_s}},      // full-width letters and the dish name, any case
        {u"ＣＵＲＲＹ", {u"104"_s}},         // and the other way round
        {u"鶏肉", {u"104"_s}},               // 鶏もも肉 is no 鶏肉, nor 鶏 and 肉 on two lines
        {u"鶏 大根", {u"101"_s}},            // every word, ASCII blank
        {u"大根　豚肉", {u"103"_s}},         // full-width blank
        {u"和食 卵", {}},                    // a keyword and a memo of two recipes
        {u"洋食", {u"102"_s}},               // the keyword
        {u"@350円", {u"101"_s}},             // an ingredient's price
        {u"serves 2.", {u"102"_s}},          // across a blank: two words
        {u"のレシピ", {u"105"_s}},           // a recipe without memo files
        {u"ぶり", {}},
    };
    for (const Case &c : cases) {
        const QString query = QString::fromUtf16(c.query);
        EXPECT_EQ(scanned(query), c.ids) << query.toStdString();
        EXPECT_EQ(found(*index, query), c.ids) << query.toStdString();
    }
    EXPECT_TRUE(
        index->matchRows(TextQuery(u"　 "_s), column(&Row::id), column(&Row::name), column(&Row::keyword)).isEmpty());
}

TEST_F(TextIndexTest, ChangesByOtherProgramsShowAtTheNextRefresh)
{
    fixture();
    auto index = makeIndex();
    ASSERT_EQ(found(*index, u"大根"_s), (QStringList{u"101"_s, u"103"_s}));

    // The file system's clock moves on, so that the edit's change time
    // differs from the stamp taken (the settle time's work, set to none here).
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Added, deleted, and edited in place: the same size, its modification
    // time put back.
    recipe(u"106"_s, u"ぶり大根"_s, u"和食"_s, {QByteArray(), QByteArray(), u"ぶり　2切れ\r\n"_s.toUtf8()});
    QDir(data(u"103"_s)).removeRecursively();
    rows.removeAt(2);
    const QByteArray path = QFile::encodeName(data(u"102"_s) + u"/Memo3.txt"_s);
    struct stat before;
    ASSERT_EQ(::stat(path.constData(), &before), 0);
    writeMemo(u"102"_s, 3, u"鮭　3個\r\n牛乳　大さじ2\r\n"_s.toUtf8()); // 卵 and 鮭 are both three bytes
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);

    const TextIndex::Refresh r = index->refresh();
    EXPECT_EQ(r.folders, 5);
    EXPECT_EQ(r.read, 2); // the new recipe and the edited one
    EXPECT_TRUE(r.written);
    for (const QString &q : {u"大根"_s, u"ぶり"_s, u"卵"_s, u"鮭"_s, u"にんじん"_s}) {
        EXPECT_EQ(found(*index, q), scanned(q)) << q.toStdString();
    }
    EXPECT_EQ(found(*index, u"大根"_s), (QStringList{u"101"_s, u"106"_s}));
    EXPECT_EQ(found(*index, u"卵"_s), (QStringList{u"102"_s})); // still in Memo2
    EXPECT_EQ(found(*index, u"鮭"_s), (QStringList{u"102"_s}));
}

TEST_F(TextIndexTest, ASaveHereIsSeenWithoutARefresh)
{
    fixture();
    auto index = makeIndex();
    ASSERT_TRUE(found(*index, u"ぶり"_s).isEmpty());
    writeMemo(u"105"_s, 1, u"ぶりの照り焼き\r\n"_s.toUtf8());
    index->markChanged(u"105"_s);
    EXPECT_EQ(found(*index, u"ぶり"_s), (QStringList{u"105"_s}));
    // A recipe the index has not met yet is read when the list has it.
    recipe(u"107"_s, u"ぶりしゃぶ"_s, QString(), {u"昆布\r\n"_s.toUtf8()});
    EXPECT_EQ(found(*index, u"昆布"_s), (QStringList{u"107"_s}));
    // Everything stale (a restore): the whole index is brought up first.
    writeMemo(u"101"_s, 4, u"昆布だし\r\n"_s.toUtf8());
    index->markAllStale();
    EXPECT_EQ(found(*index, u"昆布"_s), (QStringList{u"101"_s, u"107"_s}));
}

TEST_F(TextIndexTest, TheFileIsTakenUpOrMadeAnew)
{
    fixture();
    const QString file = TextIndexFileFor(tmp.folders.INDEXFILENAME);
    {
        auto index = makeIndex();
        const TextIndex::Refresh r = index->refresh();
        EXPECT_FALSE(r.fromFile);
        EXPECT_EQ(r.read, 5);
        EXPECT_TRUE(r.written);
    }
    ASSERT_TRUE(QFile::exists(file));
    // Kept out of the data folder: never taken for a recipe, backed up or synced.
    EXPECT_FALSE(QFileInfo(file).absoluteFilePath().startsWith(QFileInfo(data()).absoluteFilePath()));
    {
        auto index = makeIndex();
        const TextIndex::Refresh r = index->refresh();
        EXPECT_TRUE(r.fromFile);
        EXPECT_EQ(r.read, 0);
        EXPECT_FALSE(r.written);
        EXPECT_EQ(found(*index, u"大根"_s), scanned(u"大根"_s));
    }
    const QByteArray good = readTextIndexFile();
    struct Damage {
        const char *why;
        QByteArray bytes;
    };
    QByteArray flipped = good;
    flipped[flipped.size() - 3] = char(flipped[flipped.size() - 3] ^ 0x20);
    QByteArray otherVersion = good;
    otherVersion[6] = char(otherVersion[6] + 1);
    const Damage damages[] = {
        {"a changed byte", flipped},
        {"cut short", good.left(good.size() / 2)},
        {"another version", otherVersion},
        {"empty", QByteArray()},
    };
    for (const Damage &d : damages) {
        writeTextIndexFile(d.bytes);
        auto index = makeIndex();
        const TextIndex::Refresh r = index->refresh();
        EXPECT_FALSE(r.fromFile) << d.why;
        EXPECT_EQ(r.read, 5) << d.why;
        EXPECT_EQ(found(*index, u"たまねぎ"_s), scanned(u"たまねぎ"_s)) << d.why;
        EXPECT_EQ(readTextIndexFile(), good) << d.why;
    }
}

} // namespace

namespace {

// A refresh stopped (the window closing) writes nothing and leaves the
// index stale, so the next match reads what it skipped.
TEST_F(TextIndexTest, AStoppedRefreshLeavesTheRestToTheNextUse)
{
    fixture();
    auto index = makeIndex();
    const std::atomic<bool> stop{true};
    const TextIndex::Refresh r = index->refresh(&stop);
    EXPECT_EQ(r.read, 0);
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(QFile::exists(TextIndexFileFor(tmp.folders.INDEXFILENAME)));
    EXPECT_EQ(found(*index, u"大根"_s), (QStringList{u"101"_s, u"103"_s}));
}

} // namespace
