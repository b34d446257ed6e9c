#include "application.h"

#include "common/errors.h"
#include "common/font.h"
#include "common/icons.h"

#include <QDebug>
#include <QIcon>
#include <QPixmap>
#include <exception>

KitchoraApplication::KitchoraApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // The name gives the user's data folder of an installed copy
    // (~/.local/share/Kitchora) and ties the windows to "kitchora.desktop".
    setApplicationName(QStringLiteral("Kitchora"));
    setApplicationVersion(QStringLiteral(KITCHORA_VERSION));
    setDesktopFileName(QStringLiteral("kitchora"));
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(Icons::appIcon(size)));
    setWindowIcon(icon);
    InstallFontSubstitutions();
}

bool KitchoraApplication::notify(QObject *receiver, QEvent *event)
{
    // Every action catches its own errors; what comes here was missed by one
    // and is logged, never shown from inside Qt's event dispatch.
    try {
        return QApplication::notify(receiver, event);
    } catch (const KitchoraError &e) {
        qCritical().noquote() << "An error escaped an event handler:" << e.message();
    } catch (const std::exception &e) {
        qCritical().noquote() << "An error escaped an event handler:" << e.what();
    }
    return false;
}
