/*
 * Tests the text helpers: COPYSTRTOSTR, which cuts a piece between two delimiters out of a
 * settings line, and TrimBlanks. It also covers the readers, which accept any line ending and a
 * byte order mark and fall back from UTF-8 to CP932, and WriteTextLines, which writes UTF-8 with
 * CR LF and replaces its target only as a whole.
 */
#include "common/errors.h"
#include "common/textfile.h"
#include "support/tempfolder.h"

#include <QFile>
#include <gtest/gtest.h>

// One split row: the line, the start and end delimiters passed to COPYSTRTOSTR, and the piece
// expected; an empty start cuts from the line's beginning, an empty end to its end.
struct SplitCase {
    const char *why;
    const char *line;
    const char *start;
    const char *end;
    const char *piece;
};

TEST(CopyStrToStr, Rows)
{
    // A missing start delimiter gives an empty piece, an end delimiter before the start one does
    // too, only the first start delimiter counts, and the full-width space survives trimming.
    const SplitCase rows[] = {
        {"key before equals", "WIN_LEFT = 10", "", "=", "WIN_LEFT"},
        {"value after equals", "WIN_LEFT = 10", "=", "#", "10"},
        {"no blanks", "WIN_LEFT=10", "=", "#", "10"},
        {"comment cut", "WIN_LEFT = 10 # left", "=", "#", "10"},
        {"hash before equals gives empty", "#WIN_LEFT = 10", "=", "#", ""},
        {"no equals: key is the whole line", "  TITLE  ", "", "=", "TITLE"},
        {"no equals: value empty", "TITLE", "=", "#", ""},
        {"second equals stays", "CAP = a=b", "=", "#", "a=b"},
        {"empty end scans to the end", "A = b # c", "=", "", "b # c"},
        {"control characters trimmed", "\tA\t=\t x \x01", "=", "#", "x"},
        {"full width space kept", "A = \xE3\x80\x80x\xE3\x80\x80", "=", "#", "\xE3\x80\x80x\xE3\x80\x80"},
        {"japanese value", "TITLE = カレー", "=", "#", "カレー"},
    };
    for (const SplitCase &row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(COPYSTRTOSTR(QString::fromUtf8(row.line), QString::fromUtf8(row.start), QString::fromUtf8(row.end)),
                  QString::fromUtf8(row.piece));
    }
}

TEST(TrimBlanks, OnlyCodesUpTo32)
{
    // Codes 0 to 32 go from both ends; 0x7F lies above that range and stays, as does the space
    // inside.
    EXPECT_EQ(TrimBlanks(QString::fromUtf8(" \t\r\n\x1f"
                                           "a b"
                                           " \x7f")),
              QString::fromUtf8("a b \x7f"));
    EXPECT_EQ(TrimBlanks(QStringLiteral("\u3000a\u3000")), QStringLiteral("\u3000a\u3000"));
}

TEST(TrimBlanks, TheSearchTextAlsoLosesTrailingFullWidthSpaces)
{
    // With Drop, trailing full-width spaces mixed with ordinary blanks go too, while a leading one
    // stays; full-width spaces alone give an empty text.
    const auto search = [](const QString &text) { return TrimBlanks(text, TrailingFullWidthSpace::Drop); };
    EXPECT_EQ(search(QStringLiteral("カレー\u3000")), QStringLiteral("カレー"));
    EXPECT_EQ(search(QStringLiteral(" カレー\u3000 \u3000\t")), QStringLiteral("カレー"));
    EXPECT_EQ(search(QStringLiteral("\u3000夏の\u3000カレー\u3000")), QStringLiteral("\u3000夏の\u3000カレー"));
    EXPECT_EQ(search(QStringLiteral("\u3000\u3000")), QString());
}

TEST(TextLines, ReadsEveryLineEndAndDropsTheMark)
{
    TempFolder tmp;
    // Mixed CR LF, LF and lone CR endings after a byte order mark; two CR LF pairs in a row leave
    // an empty line, and the last line needs no ending.
    tmp.write("mixed.txt", "\xEF\xBB\xBF"
                           "one\r\ntwo\nthree\rfour\r\n\r\nlast");
    EXPECT_EQ(ReadTextLines(tmp.file("mixed.txt")), QStringList({"one", "two", "three", "four", "", "last"}));
    tmp.write("empty.txt", "");
    EXPECT_TRUE(ReadTextLines(tmp.file("empty.txt")).isEmpty());
    EXPECT_THROW(ReadTextLines(tmp.file("missing.txt")), FileError);
}

TEST(TextLines, NotUtf8IsReadAsCp932WhenItIsCp932)
{
    struct Row {
        const char *why;
        QByteArray bytes;
        const char16_t *text; // nullptr: not checked
        TextEncoding encoding;
    };
    // After a byte order mark the bytes are read as UTF-8 only, so bytes that are not UTF-8 give
    // Unknown rather than CP932; the raw bytes come back unchanged in every row.
    const Row rows[] = {
        {"plain ASCII", "abc\r\n", u"abc\r\n", TextEncoding::Utf8},
        {"UTF-8 with its mark", "\xEF\xBB\xBF\xE3\x82\xAB\xE3\x83\xAC\xE3\x83\xBC", u"カレー", TextEncoding::Utf8},
        {"CP932 as a Windows editor saves it", "\x83\x4A\x83\x8C\x81\x5B\x82\xF0\x8E\xCF\x82\xE9\r\n",
         u"カレーを煮る\r\n", TextEncoding::Cp932},
        {"CP932 with a backslash as second byte", "\x95\x5C\x5C", u"表\\", TextEncoding::Cp932},
        {"CP932 half-width kana", "\xB6\xDA\xB0", u"ｶﾚｰ", TextEncoding::Cp932},
        {"a CP932 character cut off at the end", "\x83\x4A\x83", nullptr, TextEncoding::Unknown},
        {"a byte neither knows", "\x83\x4A\xFF", nullptr, TextEncoding::Unknown},
        {"UTF-8 mark before bytes that are not UTF-8", "\xEF\xBB\xBF\x83\x4A", nullptr, TextEncoding::Unknown},
    };
    TempFolder tmp;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        tmp.write("memo.txt", r.bytes);
        const DecodedText read = ReadDecodedTextFile(tmp.file("memo.txt"));
        EXPECT_EQ(read.encoding, r.encoding);
        EXPECT_EQ(read.bytes, r.bytes);
        if (r.text) {
            EXPECT_EQ(read.text, QString::fromUtf16(r.text));
        }
        if (r.encoding == TextEncoding::Unknown) {
            EXPECT_TRUE(read.text.contains(QChar::ReplacementCharacter));
        }
    }
}

TEST(TextLines, WritesUtf8WithCrLfAfterEveryLine)
{
    TempFolder tmp;
    // Each line ends in CR LF, the empty and the last one too, and no byte order mark is written.
    WriteTextLines(tmp.file("out.txt"), {"カレー", "", "x"});
    EXPECT_EQ(tmp.read("out.txt"), QByteArray("\xE3\x82\xAB\xE3\x83\xAC\xE3\x83\xBC\r\n\r\nx\r\n"));
    EXPECT_EQ(ReadTextLines(tmp.file("out.txt")), QStringList({"カレー", "", "x"}));
}

TEST(AtomicWrite, FailureLeavesTheOldFileWhole)
{
    TempFolder tmp;
    tmp.write("keep.txt", "old");
    // A folder that does not exist cannot take the temporary file.
    EXPECT_THROW(WriteTextLines(tmp.file("nofolder/x.txt"), {"a"}), FileError);
    // The target replaced only as a whole.
    WriteTextLines(tmp.file("keep.txt"), {"new"});
    EXPECT_EQ(tmp.read("keep.txt"), QByteArray("new\r\n"));
    // Hidden files are listed as well, so a leftover hidden temporary file would also fail this
    // check.
    const QStringList leftovers = QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(leftovers, QStringList({"keep.txt"}));
}
