/*
 * Reads and writes the program's text files and holds the string rules they share. Reading runs
 * ReadTextLines, then ReadTextFile, then ReadDecodedTextFile, which passes ReadRegularFile's bytes
 * to DecodeText; SplitLines then splits the text. On Unix the open goes through
 * TryOpenRegularFileAt, which refuses pipes, devices, folders and files over the limit before any
 * byte is read; elsewhere QFileInfo and QFile make the same checks. Writing encodes UTF-8 lines,
 * each ending in CR LF, and hands them to AtomicWrite. A read that fails throws FileError naming
 * the path.
 */
#include "textfile.h"

#include "atomicfile.h"
#include "errors.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

QString TrimBlanks(const QString &text, TrailingFullWidthSpace trailing)
{
    const bool dropFullWidth = trailing == TrailingFullWidthSpace::Drop;
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && (text.at(end - 1).unicode() <= 32 || (dropFullWidth && text.at(end - 1).unicode() == 0x3000)))
        --end;
    return text.mid(begin, end - begin);
}

QString COPYSTRTOSTR(const QString &LINETEXT, const QString &STARTSTR, const QString &ENDSTR)
{
    // Only the first character of STARTSTR and of ENDSTR is compared. For "NAME=(Soup)" with "("
    // and ")", '(' starts collecting without being kept and ')' stops the scan, giving "Soup".
    // With no STARTSTR match the result is empty.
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
    // ForEachLine counts UTF-16 units, which are QString indexes, so mid can cut at them directly.
    ForEachLine(text.utf16(), text.size(),
                [&](qsizetype from, qsizetype length) { lines.append(text.mid(from, length)); });
    return lines;
}

QStringList ReadTextLines(const QString &path, qint64 limit)
{
    return SplitLines(ReadTextFile(path, limit));
}

QString ReadTextFile(const QString &path, qint64 limit)
{
    return ReadDecodedTextFile(path, limit).text;
}

DecodedText DecodeText(const QByteArray &bytes)
{
    DecodedText out;
    out.bytes = bytes;
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArrayView utf8 = marked ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    // Plain ASCII is valid UTF-8, so it keeps the default Utf8 encoding.
    if (utf8.isValidUtf8()) {
        out.text = QString::fromUtf8(utf8);
        return out;
    }
    // A file with the UTF-8 mark was meant as UTF-8. Stateless: bytes cut
    // off at the end are an error, not a character still to come.
    if (!marked) {
        QStringDecoder cp932("CP932", QStringDecoder::Flag::Stateless);
        // An unavailable CP932 codec leaves the decoder invalid, and the text falls through to the
        // Unknown reading.
        if (cp932.isValid()) {
            QString text = cp932.decode(bytes);
            if (!cp932.hasError()) {
                out.text = std::move(text);
                out.encoding = TextEncoding::Cp932;
                return out;
            }
        }
    }
    // fromUtf8 turns each bad sequence into U+FFFD. The byte-order mark, if present, stays
    // dropped.
    out.text = QString::fromUtf8(utf8);
    out.encoding = TextEncoding::Unknown;
    return out;
}

DecodedText ReadDecodedTextFile(const QString &path, qint64 limit)
{
    return DecodeText(ReadRegularFile(path, limit));
}

QByteArray EncodeTextLines(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines) {
        out += line.toUtf8();
        // For ["a","b"] this gives "a\r\nb\r\n", which SplitLines reads back as two lines.
        out += "\r\n";
    }
    return out;
}

void WriteTextLines(const QString &path, const QStringList &lines)
{
    AtomicWrite(path, EncodeTextLines(lines));
}

namespace {

[[noreturn]] void failToRead(const QString &path, const QString &why)
{
    throw FileError(QStringLiteral("ファイルを読めません: %1\n%2").arg(path, why));
}

QString tooLarge(qint64 limit)
{
    // Shifting right by 20 shows whole mebibytes; for example ReadLimit::Text shows 16.
    return QStringLiteral("ファイルが大きすぎます (%1 MB まで)").arg(limit >> 20);
}

const QString kNotRegular = QStringLiteral("通常のファイルではありません");

} // namespace

#ifdef Q_OS_UNIX

int TryOpenRegularFileAt(int at, const char *path, qint64 limit, struct stat *opened, QString &why)
{
    // An empty WHY on return means nothing is there or only a folder.
    why.clear();
    // Non-blocking, so that a named pipe with no writer does not hold the
    // open; what the descriptor is, is then asked of the descriptor itself.
    int fd;
    do {
        fd = ::openat(at, path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        // A missing path leaves WHY empty; any other error, such as a denied permission, gets its
        // text. errno is saved and put back so that the caller sees the open's error after the
        // text is built.
        if (error != ENOENT && error != ENOTDIR)
            why = qt_error_string(error);
        errno = error;
        return -1;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0)
        why = qt_error_string(errno);
    else if (S_ISDIR(info.st_mode))
        why = QString(); // a folder: nothing to read
    else if (!S_ISREG(info.st_mode))
        why = kNotRegular;
    else if (info.st_size > limit)
        why = tooLarge(limit);
    else {
        if (opened)
            *opened = info;
        return fd;
    }
    ::close(fd);
    // EISDIR marks the quiet case of a folder; EIO marks every refusal that has a reason in WHY.
    errno = why.isEmpty() ? EISDIR : EIO;
    return -1;
}

int OpenRegularFileAt(int at, const QByteArray &path, const QString &shownPath, qint64 limit, struct stat *opened)
{
    QString why;
    const int fd = TryOpenRegularFileAt(at, path.constData(), limit, opened, why);
    // Only a failure with a reason throws; a missing file or a folder returns -1 for the caller to
    // handle.
    if (fd < 0 && !why.isEmpty())
        failToRead(shownPath, why);
    return fd;
}

QByteArray ReadRegularFile(const QString &path, qint64 limit)
{
    const int fd = OpenRegularFileAt(AT_FDCWD, QFile::encodeName(path), path, limit);
    if (fd < 0) {
        // Nothing there, or a folder.
        failToRead(path, QFileInfo(path).isDir() ? kNotRegular : qt_error_string(ENOENT));
    }
    struct stat info;
    ::fstat(fd, &info);
    // One byte more than the file holds, to see it grow.
    QByteArray bytes(qsizetype(qMin<qint64>(info.st_size, limit) + 1), Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == bytes.size()) {
            // Filling a buffer of limit+1 bytes means the file holds more than the limit. Below
            // that, the buffer doubles, capped at limit+1. With limit 1000 and a file that grows
            // from 100 bytes, the buffer goes 101, 202, 404, 808, 1001, and a full 1001 is
            // refused.
            if (got > limit) {
                ::close(fd);
                failToRead(path, tooLarge(limit));
            }
            bytes.resize(qsizetype(qMin<qint64>(qint64(got) * 2, limit + 1)));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0) {
            // An interrupted read has read nothing and is retried.
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            failToRead(path, qt_error_string(error));
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

bool FileToRead(const QString &path)
{
    struct stat info;
    // stat follows links, so a link to a folder also counts as nothing to read.
    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
        return !S_ISDIR(info.st_mode);
    // Any failure other than a missing path counts as something there, so the reader's error
    // explains it.
    return errno != ENOENT && errno != ENOTDIR;
}

#else

QByteArray ReadRegularFile(const QString &path, qint64 limit)
{
    const QFileInfo info(path);
    // Something that exists but is not a regular file is refused before it is opened.
    if (info.exists() && !info.isFile())
        failToRead(path, kNotRegular);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        failToRead(path, file.errorString());
    if (file.size() > limit)
        failToRead(path, tooLarge(limit));
    // At most limit+1 bytes are read, so a file that grew after the size check is still caught
    // below.
    QByteArray bytes = file.read(limit + 1);
    if (file.error() != QFileDevice::NoError)
        failToRead(path, file.errorString());
    if (bytes.size() > limit)
        failToRead(path, tooLarge(limit));
    return bytes;
}

bool FileToRead(const QString &path)
{
    return QFileInfo(path).isFile();
}

#endif
