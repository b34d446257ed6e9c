#include "application.h"

#include "common/dialogs.h"
#include "common/errors.h"
#include "common/font.h"

#include <QDebug>
#include <exception>

KitchoraApplication::KitchoraApplication(int &argc, char **argv) : QApplication(argc, argv)
{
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
