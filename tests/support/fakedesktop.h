/*
 * Answers each Desktop query from public fields the test sets, and records each request the code
 * makes (URLs opened, busy changes, event passes, clipboard text) in fields the test reads back.
 */
#pragma once
// A desktop with a set work area, pointer, clock and desktop folder.
#include "common/desktop.h"

#include <QStringList>

class FakeDesktop : public Desktop {
public:
    QRect area = QRect(0, 0, 1920, 1040);
    // Screens beside the primary one (whose area is `area`).
    QList<QRect> otherScreens;
    QPoint pointer;
    QString desktop;
    QDateTime clock = QDateTime(QDate(2026, 12, 13), QTime(13, 30, 45));
    bool browserWorks = true;
    QList<QUrl> opened;
    int busyDepth = 0;
    int busyCalls = 0;
    int eventPasses = 0;
    QString clipboard;

    QRect workArea() const override { return area; }
    // The primary area comes first, then the other screens in the order the test listed them.
    QList<QRect> screenAreas() const override { return QList<QRect>{area} + otherScreens; }
    QPoint cursorPos() const override { return pointer; }
    QString desktopFolder() const override { return desktop; }
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        // The URL is recorded even when browserWorks is false and the open reports failure.
        return browserWorks;
    }
    QDateTime now() const override { return clock; }
    // busyDepth rises on true and falls on false, so balanced calls leave it at 0; busyCalls
    // counts only the true calls.
    void setBusy(bool busy) override
    {
        busyDepth += busy ? 1 : -1;
        if (busy)
            ++busyCalls;
    }
    void processEvents() override { ++eventPasses; }
    void setClipboardText(const QString &text) override { clipboard = text; }
};
