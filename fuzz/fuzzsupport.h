#pragma once
// What every fuzz target shares: a Qt application running offscreen, made once
// before the first input, and a scratch folder on a RAM disk when there is one.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// The application object lives until the process ends.
inline void StartQt(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own warnings about odd input would drown the fuzzer's output.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    static QApplication *app = new QApplication(*argc, *argv);
    (void)app;
}

// One folder for the process; /dev/shm keeps the file traffic off the disk.
inline const QString &Scratch()
{
    static const QTemporaryDir dir(
        (QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath()) +
        QStringLiteral("/kitchora-fuzz-XXXXXX"));
    static const QString path = dir.isValid() ? dir.path() : (std::abort(), QString());
    return path;
}

// A line of a recipe's text as the readers promise it: not empty, no blank
// or control character at either end, no line break inside.
inline bool CleanLine(const QString &line)
{
    if (line.isEmpty() || line.front().unicode() <= 32 || line.back().unicode() <= 32)
        return false;
    for (const QChar c : line)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return false;
    return true;
}

inline QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// Writes the input to a file in the scratch folder and returns its path.
inline QString WriteInput(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = Scratch() + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
        std::abort();
    return path;
}

// A check that holds for every input; a broken one is a finding.
#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            fprintf(stderr, "FUZZ_CHECK failed: %s at %s:%d\n", #cond, __FILE__, __LINE__);                            \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

} // namespace fuzz
