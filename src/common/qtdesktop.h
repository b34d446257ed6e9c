/*
 * Declares the Desktop that reads the live Qt session; each member overrides Desktop.
 */
#pragma once
#include "desktop.h"

// The desktop of the running session.
class QtDesktop : public Desktop {
public:
    QRect workArea() const override;
    QList<QRect> screenAreas() const override;
    QPoint cursorPos() const override;
    QString desktopFolder() const override;
    bool openUrl(const QUrl &url) override;
    QDateTime now() const override;
    void setBusy(bool busy) override;
    void processEvents() override;
    void setClipboardText(const QString &text) override;
};
