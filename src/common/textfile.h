#pragma once
// Text files and the small text rules both settings files share.
#include <QByteArray>
#include <QString>
#include <QStringList>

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

// Splits text into lines at CR LF, LF or CR. A final line end does not start
// another line.
QStringList SplitLines(const QString &text);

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
// when the file cannot be read.
QStringList ReadTextLines(const QString &path);
// The same text in one piece, its lines not yet split.
QString ReadTextFile(const QString &path);
// The same, with the file's bytes and how they were decoded.
DecodedText ReadDecodedTextFile(const QString &path);

// The bytes written for these lines: UTF-8 without a byte-order mark, CR LF
// after every line, the last one included.
QByteArray EncodeTextLines(const QStringList &lines);

// Writes the lines through the atomic replace.
void WriteTextLines(const QString &path, const QStringList &lines);
