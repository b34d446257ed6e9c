/*
 * Finds the first page of the shipped help and opens it through Desktop, reporting each failure
 * through Dialogs. The folder beside the program is tried before an installed share layout. When
 * the browser cannot start, the warning names the page so the user can open it by hand.
 */
#include "onlinehelp.h"

#include "common/desktop.h"
#include "common/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

QString OnlineHelp::helpPage() const
{
    // From an executable in /usr/bin, the second candidate resolves to
    // /usr/share/kitchora/help/index.html.
    const QDir programFolder = QFileInfo(m_executable).absoluteDir();
    const QString candidates[] = {
        programFolder.filePath(QStringLiteral("help/index.html")),
        programFolder.filePath(QStringLiteral("../share/kitchora/help/index.html")),
    };
    for (const QString &c : candidates)
        if (QFileInfo(c).isFile())
            return QFileInfo(c).canonicalFilePath();
    return QString();
}

void OnlineHelp::OPENONLINEHELP()
{
    const QString page = helpPage();
    if (page.isEmpty()) {
        m_dialogs.message(MessageKind::Warning,
                          QStringLiteral("ヘルプのファイルが見つかりません。\nキッチョラを入れ直してください。"),
                          MessageButtons::Ok);
        return;
    }
    if (!m_desktop.openUrl(QUrl::fromLocalFile(page)))
        m_dialogs.message(MessageKind::Warning,
                          QStringLiteral("ヘルプを表示するブラウザを起動できませんでした。\n"
                                         "次のファイルをブラウザで開いてください。\n%1")
                              .arg(page),
                          MessageButtons::Ok);
}
