#pragma once
// Text files and the small text rules both settings files share.
#include <QByteArray>
#include <QString>
#include <QStringList>

// Removes leading and trailing characters of code 32 or below, nothing else
// (a full-width space stays).
QString TrimBlanks(const QString &text);

// Returns the trimmed piece of LINETEXT after the first STARTSTR (from the
// start when STARTSTR is empty) up to, not including, the first ENDSTR. An
// ENDSTR met before STARTSTR ends the scan with an empty piece.
QString COPYSTRTOSTR(const QString &LINETEXT, const QString &STARTSTR, const QString &ENDSTR);

// Splits text into lines at CR LF, LF or CR. A final line end does not start
// another line.
QStringList SplitLines(const QString &text);

// Reads a UTF-8 text file (a leading byte-order mark dropped) into lines.
// Throws FileError when the file cannot be read.
QStringList ReadTextLines(const QString &path);
// The same text in one piece, its lines not yet split.
QString ReadTextFile(const QString &path);

// The bytes written for these lines: UTF-8 without a byte-order mark, CR LF
// after every line, the last one included.
QByteArray EncodeTextLines(const QStringList &lines);

// Writes the lines through the atomic replace.
void WriteTextLines(const QString &path, const QStringList &lines);
