// kitchora-datagen DIR N [SEED]: writes DIR/DATA with N generated recipes in
// the program's on-disk format, ready to be used as a portable data folder.
#include "datagen.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool countOk = false, seedOk = true;
    const int count = args.size() >= 3 ? args.at(2).toInt(&countOk) : 0;
    const quint64 seed = args.size() >= 4 ? args.at(3).toULongLong(&seedOk) : datagen::kDefaultSeed;
    if (args.size() < 3 || args.size() > 4 || !countOk || count < 0 || !seedOk) {
        std::fprintf(stderr,
                     "usage: kitchora-datagen DIR N [SEED]\n"
                     "  writes DIR/DATA: N recipe folders and the index VeDividi.idx\n");
        return 2;
    }
    const QString data = QDir(args.at(1)).absoluteFilePath(QStringLiteral("DATA"));
    try {
        QElapsedTimer timer;
        timer.start();
        const datagen::DataSetSummary s = datagen::GenerateDataFolder(data, count, seed);
        std::printf("%s: %d recipes, %lld files, %.1f MB in %.1f s\n", qPrintable(QDir::toNativeSeparators(data)),
                    s.recipes, static_cast<long long>(s.files), static_cast<double>(s.bytes) / 1e6,
                    static_cast<double>(timer.elapsed()) / 1000.0);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kitchora-datagen: %s\n", e.what());
        return 1;
    }
    return 0;
}
