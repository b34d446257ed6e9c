#include "indexline.h"

#include <QFile>

qint32 SPLITCSV(const QString &LINE, MyTextArray &TEXTS)
{
    TEXTS.clear();
    qsizetype from = 0;
    for (;;) {
        const qsizetype comma = LINE.indexOf(QLatin1Char(','), from);
        if (comma < 0) {
            TEXTS.append(LINE.mid(from));
            break;
        }
        TEXTS.append(LINE.mid(from, comma - from));
        from = comma + 1;
    }
    return static_cast<qint32>(TEXTS.size());
}

namespace {

const QChar kQuote = QLatin1Char('"');
const QChar kComma = QLatin1Char(',');

QString quoted(const QString &field)
{
    if (!field.contains(kComma) && !field.startsWith(kQuote))
        return field;
    QString out = field;
    out.replace(kQuote, QStringLiteral("\"\""));
    return kQuote + out + kQuote;
}

// The quoted form; false when the quotes do not make sense.
bool splitQuoted(const QString &line, MyTextArray &fields)
{
    fields.clear();
    const qsizetype n = line.size();
    qsizetype i = 0;
    for (;;) {
        QString field;
        if (i < n && line.at(i) == kQuote) {
            ++i;
            for (;;) {
                if (i >= n)
                    return false; // never closed
                if (line.at(i) == kQuote) {
                    if (i + 1 < n && line.at(i + 1) == kQuote) {
                        field += kQuote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line.at(i++);
            }
            if (i < n && line.at(i) != kComma)
                return false; // text after the closing quote
        } else {
            const qsizetype comma = line.indexOf(kComma, i);
            const qsizetype end = comma < 0 ? n : comma;
            field = line.mid(i, end - i);
            i = end;
        }
        fields.append(field);
        if (i >= n)
            return true;
        ++i; // the comma
    }
}

} // namespace

QString INDEXLINE(const QString &ONTITLE, const QString &FOLDERNAME, const QString &KEYWORD)
{
    return quoted(ONTITLE) + kComma + quoted(FOLDERNAME) + kComma + quoted(KEYWORD);
}

namespace {

// quoted() over a field's UTF-8: the comma and the quote are ASCII, so the
// bytes say what the text would.
void AppendQuoted(QByteArray &out, QByteArrayView field)
{
    if (!field.contains(',') && !field.startsWith('"')) {
        out.append(field);
        return;
    }
    out.append('"');
    for (const char c : field) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

} // namespace

void AppendIndexLine(QByteArray &out, QByteArrayView title, const QByteArray &folder, QByteArrayView keyword)
{
    // A folder's name in ASCII is its own UTF-8; any other is taken as the
    // file system's text, as every reader of the folder takes it.
    const bool ascii = std::all_of(folder.cbegin(), folder.cend(), [](char c) { return uchar(c) < 0x80; });
    AppendQuoted(out, title);
    out.append(',');
    AppendQuoted(out, ascii ? folder : QFile::decodeName(folder).toUtf8());
    out.append(',');
    AppendQuoted(out, keyword);
    out.append("\r\n");
}

qint32 SPLITINDEXLINE(const QString &LINE, MyTextArray &TEXTS)
{
    if (LINE.contains(kQuote) && splitQuoted(LINE, TEXTS))
        return static_cast<qint32>(TEXTS.size());
    return SPLITCSV(LINE, TEXTS);
}
