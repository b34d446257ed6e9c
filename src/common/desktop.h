#pragma once
// What the program asks of the desktop around it. An interface, so that tests
// can set a work area, a pointer position, a clock and a desktop folder.
#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QUrl>

class Desktop {
public:
    virtual ~Desktop() = default;
    // The primary screen minus task bars.
    virtual QRect workArea() const = 0;
    // Every screen's area minus task bars, the primary one first.
    virtual QList<QRect> screenAreas() const = 0;
    // The mouse pointer in global coordinates.
    virtual QPoint cursorPos() const = 0;
    // The user's desktop folder.
    virtual QString desktopFolder() const = 0;
    // Opens the address in the default browser without a shell; false when
    // no browser could be started.
    virtual bool openUrl(const QUrl &url) = 0;
    virtual QDateTime now() const = 0;
    // The busy pointer, shown while a long operation runs.
    virtual void setBusy(bool busy) = 0;
    // Lets pending window events run once.
    virtual void processEvents() = 0;
    // Puts the text on the clipboard.
    virtual void setClipboardText(const QString &text) = 0;
};

// Shows the busy pointer for the lifetime of the object, also when an error
// passes through.
class BusyPointer {
public:
    explicit BusyPointer(Desktop &desktop) : m_desktop(desktop) { m_desktop.setBusy(true); }
    ~BusyPointer() { m_desktop.setBusy(false); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

private:
    Desktop &m_desktop;
};
