#include "textfile.h"

#include "atomicfile.h"
#include "errors.h"

#include <QFile>
#include <QStringDecoder>

QString TrimBlanks(const QString &text, TrailingFullWidthSpace trailing)
{
    const bool dropFullWidth = trailing == TrailingFullWidthSpace::Drop;
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin &&
           (text.at(end - 1).unicode() <= 32 || (dropFullWidth && text.at(end - 1).unicode() == 0x3000)))
        --end;
    return text.mid(begin, end - begin);
}

QString COPYSTRTOSTR(const QString &LINETEXT, const QString &STARTSTR, const QString &ENDSTR)
{
    bool collecting = STARTSTR.isEmpty();
    QString piece;
    const QChar start = STARTSTR.isEmpty() ? QChar() : STARTSTR.at(0);
    const bool hasEnd = !ENDSTR.isEmpty();
    const QChar end = hasEnd ? ENDSTR.at(0) : QChar();
    for (const QChar c : LINETEXT) {
        if (hasEnd && c == end)
            break;
        if (collecting)
            piece.append(c);
        else if (c == start)
            collecting = true;
    }
    return TrimBlanks(piece);
}

QStringList SplitLines(const QString &text)
{
    QStringList lines;
    qsizetype from = 0;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(from, i - from));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            from = i + 1;
        }
        ++i;
    }
    if (from < n)
        lines.append(text.mid(from));
    return lines;
}

QStringList ReadTextLines(const QString &path)
{
    return SplitLines(ReadTextFile(path));
}

QString ReadTextFile(const QString &path)
{
    return ReadDecodedTextFile(path).text;
}

DecodedText DecodeText(const QByteArray &bytes)
{
    DecodedText out;
    out.bytes = bytes;
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArrayView utf8 = marked ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    if (utf8.isValidUtf8()) {
        out.text = QString::fromUtf8(utf8);
        return out;
    }
    // A file with the UTF-8 mark was meant as UTF-8. Stateless: bytes cut
    // off at the end are an error, not a character still to come.
    if (!marked) {
        QStringDecoder cp932("CP932", QStringDecoder::Flag::Stateless);
        if (cp932.isValid()) {
            QString text = cp932.decode(bytes);
            if (!cp932.hasError()) {
                out.text = std::move(text);
                out.encoding = TextEncoding::Cp932;
                return out;
            }
        }
    }
    out.text = QString::fromUtf8(utf8);
    out.encoding = TextEncoding::Unknown;
    return out;
}

DecodedText ReadDecodedTextFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("ファイルを読めません: %1\n%2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("ファイルを読めません: %1\n%2").arg(path, file.errorString()));
    return DecodeText(bytes);
}

QByteArray EncodeTextLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines) {
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

void WriteTextLines(const QString &path, const QStringList &lines)
{
    AtomicWrite(path, EncodeTextLines(lines));
}
