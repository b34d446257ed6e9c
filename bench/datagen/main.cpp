// kitchora-datagen DIR N [SEED]: writes DIR/DATA with N generated recipes in
// the program's on-disk format, ready to be used as a portable data folder,
// and DIR/datagen.txt describing what was generated.
// kitchora-datagen --describe N [SEED]: prints that description, so that a
// script can tell whether a collection it keeps is still the current one.
#include "datagen.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <exception>
#include <stdexcept>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool describeOnly = args.size() >= 2 && args.at(1) == QLatin1String("--describe");
    if (describeOnly)
        args[1].clear(); // no folder
    bool countOk = false, seedOk = true;
    const int count = args.size() >= 3 ? args.at(2).toInt(&countOk) : 0;
    const quint64 seed = args.size() >= 4 ? args.at(3).toULongLong(&seedOk) : datagen::kDefaultSeed;
    const bool folderOk = describeOnly || !args.value(1).startsWith(QLatin1Char('-'));
    if (args.size() < 3 || args.size() > 4 || !countOk || count < 0 || !seedOk || !folderOk) {
        std::fprintf(stderr, "usage: kitchora-datagen DIR N [SEED]\n"
                             "  writes DIR/DATA: N recipe folders and the index VeDividi.idx\n"
                             "       kitchora-datagen --describe N [SEED]\n");
        return 2;
    }
    const QByteArray description = QStringLiteral("kitchora-datagen format %1, seed %2, %3 recipes\n")
                                       .arg(datagen::kFormatVersion)
                                       .arg(seed)
                                       .arg(count)
                                       .toUtf8();
    if (describeOnly) {
        std::fputs(description.constData(), stdout);
        return 0;
    }
    const QString data = QDir(args.at(1)).absoluteFilePath(QStringLiteral("DATA"));
    try {
        QElapsedTimer timer;
        timer.start();
        const datagen::DataSetSummary s = datagen::GenerateDataFolder(data, count, seed);
        QFile stamp(QDir(args.at(1)).absoluteFilePath(QStringLiteral("datagen.txt")));
        if (!stamp.open(QIODevice::WriteOnly) || stamp.write(description) != description.size())
            throw std::runtime_error("cannot write " + stamp.fileName().toStdString());
        std::printf("%s: %d recipes, %lld files, %.1f MB in %.1f s\n", qPrintable(QDir::toNativeSeparators(data)),
                    s.recipes, static_cast<long long>(s.files), static_cast<double>(s.bytes) / 1e6,
                    static_cast<double>(timer.elapsed()) / 1000.0);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kitchora-datagen: %s\n", e.what());
        return 1;
    }
    return 0;
}
