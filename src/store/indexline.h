#pragma once
// The line of the recipe index: title, ID and keyword, comma-separated.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

using MyTextArray = QStringList;

// Splits LINE at every comma into TEXTS; returns the number of fields.
qint32 SPLITCSV(const QString &LINE, MyTextArray &TEXTS);

// An index line for one recipe: title, ID and keyword joined by commas. A
// field holding a comma (or starting with a double quote) is put in double
// quotes with its quotes doubled, so that a title like "鮭, 焼き" keeps its
// ID in the second field; every other line is the plain three-field form.
QString INDEXLINE(const QString &ONTITLE, const QString &FOLDERNAME, const QString &KEYWORD);
// INDEXLINE as UTF-8 with its CR LF, appended to OUT, from the title and
// keyword as UTF-8 and the recipe folder named by the file system's bytes.
void AppendIndexLine(QByteArray &out, QByteArrayView title, const QByteArray &folder, QByteArrayView keyword);
// Splits an index line into its fields, reading the quoted form above and
// the plain form alike (a line whose quotes do not make sense is split at
// every comma, as SPLITCSV does). Returns the number of fields.
qint32 SPLITINDEXLINE(const QString &LINE, MyTextArray &TEXTS);
