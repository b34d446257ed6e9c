#include "application.h"

#include "common/dialogs.h"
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
    try {
        return QApplication::notify(receiver, event);
    } catch (const KitchoraError &e) {
        reportError(e.message());
    } catch (const std::bad_alloc &) {
        reportError(QStringLiteral("メモリが足りません。"));
    } catch (const std::exception &e) {
        reportError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void KitchoraApplication::reportError(const QString &message)
{
    // An error inside the error box itself must not open another one.
    if (m_reporting || !m_dialogs) {
        qWarning().noquote() << message;
        return;
    }
    m_reporting = true;
    try {
        m_dialogs->message(MessageKind::Error, message, MessageButtons::Ok);
    } catch (...) {
        qWarning().noquote() << message;
    }
    m_reporting = false;
}
