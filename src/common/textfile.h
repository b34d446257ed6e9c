#pragma once
// Text files and the small text rules both settings files share.
#include <QByteArray>
#include <QString>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

// Whether TrimBlanks also drops full-width spaces (U+3000) at the end.
enum class TrailingFullWidthSpace {
    Keep,
    Drop, // the search text: an input method leaves one behind
};

// Removes leading and trailing characters of code 32 or below, nothing else:
// a full-width space stays, except at the end with TrailingFullWidthSpace::Drop.
QString TrimBlanks(const QString &text, TrailingFullWidthSpace trailing = TrailingFullWidthSpace::Keep);

// Returns the trimmed piece of LINETEXT after the first STARTSTR (from the
// start when STARTSTR is empty) up to, not including, the first ENDSTR. An
// ENDSTR met before STARTSTR ends the scan with an empty piece.
QString COPYSTRTOSTR(const QString &LINETEXT, const QString &STARTSTR, const QString &ENDSTR);

// The line-end rule of every text file the program reads: CR LF, LF or CR
// ends a line. Returns the length of the line end at data[i] (2 for CR LF,
// 1 for a lone CR or LF), 0 when data[i] ends no line. Readers of raw bytes
// or UTF-16 that keep their own loop for speed take the rule from here.
template <typename Char> constexpr qsizetype LineEndAt(const Char *data, qsizetype i, qsizetype n)
{
    if (data[i] == Char('\n'))
        return 1;
    if (data[i] != Char('\r'))
        return 0;
    return i + 1 < n && data[i + 1] == Char('\n') ? 2 : 1;
}

// Calls take(from, length) for each line of data[0, n) as LineEndAt splits
// them. A final line end does not start another line.
template <typename Char, typename Take> void ForEachLine(const Char *data, qsizetype n, Take take)
{
    qsizetype from = 0;
    qsizetype i = 0;
    while (i < n) {
        const qsizetype end = LineEndAt(data, i, n);
        if (end == 0) {
            ++i;
            continue;
        }
        take(from, i - from);
        i += end;
        from = i;
    }
    if (from < n)
        take(from, n - from);
}

// Splits text into lines at CR LF, LF or CR. A final line end does not start
// another line.
QStringList SplitLines(const QString &text);

// How much each kind of file may hold before its reader refuses it: each
// bound well above anything the program writes there, so that a damaged or
// hostile file is refused before it fills the memory.
namespace ReadLimit {
constexpr qint64 Settings = qint64(4) << 20;  // a settings file: about ninety short lines
constexpr qint64 Text = qint64(16) << 20;     // a memo text
constexpr qint64 Index = qint64(256) << 20;   // the recipe index: a line per recipe
constexpr qint64 Picture = qint64(160) << 20; // a photo: 20-40 MB for a JPEG of a 100+ MP phone, 144 MB for a 48 MP BMP
constexpr qint64 Thumbnail = qint64(1) << 20; // a thumbnail: a 48-pixel BMP of under 10 KB
} // namespace ReadLimit

// Reads the whole file at PATH, which must be a regular file of at most
// LIMIT bytes: a named pipe, a device or a folder is refused without
// waiting on it, and a larger file without reading it. Links are followed.
// Throws FileError naming the file and the reason.
QByteArray ReadRegularFile(const QString &path, qint64 limit);

// Whether there is something at PATH for a reader to take up: false when
// nothing is there or only a folder, true for anything else, also for a
// file that cannot be looked at (no permission), so that its reader reports
// why rather than take the file for missing.
bool FileToRead(const QString &path);

#ifdef Q_OS_UNIX
// ReadRegularFile's open, for readers of their own over a descriptor: PATH
// below the folder handle AT (or AT_FDCWD), opened for reading only when it
// is a regular file of at most LIMIT bytes. Returns -1 when nothing is there
// (errno ENOENT or ENOTDIR) or only a folder (errno EISDIR); throws FileError
// naming SHOWNPATH for anything else that cannot be read. INFO, when given,
// receives what the opened file was at the open.
int OpenRegularFileAt(int at, const QByteArray &path, const QString &shownPath, qint64 limit,
                      struct stat *info = nullptr);
// The same open for a reader that names the file only when it fails: -1
// with WHY saying what went wrong, or with WHY empty when nothing is there
// or only a folder (errno as above).
int TryOpenRegularFileAt(int at, const char *path, qint64 limit, struct stat *info, QString &why);
#endif

// How the bytes of a text file were taken as text.
enum class TextEncoding {
    Utf8,    // UTF-8 (plain ASCII included); a leading byte-order mark dropped
    Cp932,   // not UTF-8, but valid CP932 (Shift_JIS as Windows editors save it)
    Unknown, // neither: read as UTF-8, each bad byte sequence a U+FFFD
};

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
    QByteArray bytes; // as they were read
};

// Takes bytes as text: UTF-8 when they are valid UTF-8, else CP932 when they
// are valid CP932, else UTF-8 with U+FFFD for what does not decode.
DecodedText DecodeText(const QByteArray &bytes);

// Reads a text file (decoded as DecodeText does) into lines. Throws FileError
// when the file cannot be read, is no regular file or is larger than LIMIT.
QStringList ReadTextLines(const QString &path, qint64 limit = ReadLimit::Text);
// The same text in one piece, its lines not yet split.
QString ReadTextFile(const QString &path, qint64 limit = ReadLimit::Text);
// The same, with the file's bytes and how they were decoded.
DecodedText ReadDecodedTextFile(const QString &path, qint64 limit = ReadLimit::Text);

// The bytes written for these lines: UTF-8 without a byte-order mark, CR LF
// after every line, the last one included.
QByteArray EncodeTextLines(const QStringList &lines);

// Writes the lines through the atomic replace.
void WriteTextLines(const QString &path, const QStringList &lines);
