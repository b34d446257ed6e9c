// Build tool: writes the program's icon as PNG files, one per size, into the
// hicolor theme layout under the given folder, and a 256-pixel copy named
// "kitchora.png" into a second folder (beside the program, for launchers
// made from a portable copy).
#include "common/icons.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s THEME_FOLDER PROGRAM_FOLDER\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString theme = QString::fromLocal8Bit(argv[1]);
    const QString program = QString::fromLocal8Bit(argv[2]);
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(theme).arg(size);
        if (!QDir().mkpath(folder) || !Icons::appIcon(size).save(folder + QStringLiteral("/kitchora.png"), "PNG")) {
            std::fprintf(stderr, "cannot write the %dx%d icon under %s\n", size, size, qPrintable(folder));
            return 1;
        }
    }
    if (!QDir().mkpath(program) || !Icons::appIcon(256).save(program + QStringLiteral("/kitchora.png"), "PNG")) {
        std::fprintf(stderr, "cannot write kitchora.png into %s\n", qPrintable(program));
        return 1;
    }
    return 0;
}
