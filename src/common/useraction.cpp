/*
 * Wraps each user action so that no exception escapes it. RunUserAction catches by type, from most
 * to least specific, and hands a message to ReportUserActionError, which shows an error box; if
 * showing the box throws too, the message goes to the log.
 */
#include "useraction.h"

#include "dialogs.h"
#include "errors.h"

#include <QDebug>
#include <exception>
#include <new>

bool RunUserAction(Dialogs &dialogs, const std::function<void()> &action) noexcept
{
    try {
        action();
        return true;
    } catch (const KitchoraError &e) {
        ReportUserActionError(dialogs, e.message());
    } catch (const std::bad_alloc &) {
        ReportUserActionError(dialogs, QStringLiteral("メモリが足りません。"));
    } catch (const std::exception &e) {
        ReportUserActionError(dialogs, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportUserActionError(dialogs, QStringLiteral("予期しないエラーが起きたため、操作を中止しました。"));
    }
    return false;
}

void ReportUserActionError(Dialogs &dialogs, const QString &message) noexcept
{
    try {
        dialogs.message(MessageKind::Error, message, MessageButtons::Ok);
    } catch (...) {
        qWarning().noquote() << message;
    }
}
