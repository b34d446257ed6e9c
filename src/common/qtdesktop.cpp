/*
 * Implements Desktop over the running Qt session: screen areas, cursor, desktop folder, URL
 * opening, clock, busy cursor, event pumping and clipboard, each a thin call into Qt's
 * application-wide services. workArea and screenAreas both start from the primary screen, so the
 * list that screenAreas returns opens with that screen.
 */
#include "qtdesktop.h"

#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>

// The primary screen's available geometry excludes what Qt reports as taken by the system. With no
// screen at all, a fixed 1920 by 1080 rectangle at the origin is returned, so callers always get
// an area.
QRect QtDesktop::workArea() const
{
    if (QScreen *s = QGuiApplication::primaryScreen())
        return s->availableGeometry();
    return QRect(0, 0, 1920, 1080);
}

QList<QRect> QtDesktop::screenAreas() const
{
    // The list opens with workArea(), so it has one entry even when screens() is empty; the loop
    // skips the primary screen so that it is not listed twice.
    QList<QRect> areas{workArea()};
    for (QScreen *s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            areas << s->availableGeometry();
    return areas;
}

QPoint QtDesktop::cursorPos() const
{
    return QCursor::pos();
}

QString QtDesktop::desktopFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

bool QtDesktop::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

QDateTime QtDesktop::now() const
{
    return QDateTime::currentDateTime();
}

void QtDesktop::setBusy(bool busy)
{
    // The pointer is the window program's; a process without widgets has none.
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || !app->inherits("QApplication"))
        return;
    // Qt keeps override cursors on a stack and each restore pops one, so every setBusy(true) needs
    // its own setBusy(false).
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void QtDesktop::processEvents()
{
    QCoreApplication::processEvents();
}

void QtDesktop::setClipboardText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}
