#include "textfile.h"

#include "atomicfile.h"
#include "errors.h"

#include <QFile>

QString TrimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("ファイルを読めません: %1\n%2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("ファイルを読めません: %1\n%2").arg(path, file.errorString()));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    return QString::fromUtf8(bytes);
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
