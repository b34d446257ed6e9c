#pragma once
// "StartUp.ini" and "Kitchora.run": the window bounds, the shortcut-offer
// flag, the agreement state and the four colours kept from one run to the
// next, and the lock file that a running copy holds (RunLock).
#include "common/appstate.h"

#include <QRect>
#include <QString>
#include <QStringList>

class Desktop;

// Whether the start-up agreement was accepted, as "StartUp.ini" keeps it:
// 0 not yet; any other number means accepted and is written back as read.
enum class AppMode : qint32 { AgreementPending = 0, Accepted = 1 };

class StartupSettings {
public:
    StartupSettings(AppColours &colours, const Desktop &desktop) : m_colours(colours), m_desktop(desktop) {}

    // The main window: left and top of the window on the desktop, width and
    // height of its content area.
    QRect BOUNDS = QRect(0, 0, 800, 1080);
    AppMode APPMODE = AppMode::AgreementPending;
    // The shortcut offer is to be shown at the first activation of this run.
    bool ICONDLGVISIBLE = true;
    // The shortcut offer is to be shown at the next start (what is written).
    bool ICONDLGSTARTUP = false;

    // Reads the file and applies what it finds to BOUNDS, APPMODE,
    // ICONDLGVISIBLE, BACKCOLOR and MENUCOLOR. Returns AgreementPending when
    // the file does not exist (nothing changes then), else APPMODE as read. A value that
    // cannot be read leaves that key as it was; a window key missing from the
    // file keeps the bounds it had, within the same limits.
    AppMode OPENSTARTUPFILE(const QString &FILENAME);
    // Writes the ten lines of startupLines() through the atomic replace.
    void SAVESTARTUPFILE(const QString &FILENAME) const;
    QStringList startupLines() const;

    // Writes the one-line lock file in place (see RunLock).
    static void SAVERUNNINGFILE(const QString &FILENAME);

    // Moves a settings file that cannot be read out of the way, to a free
    // name beside it ("StartUp.ini.unreadable", then "...-2" and on), so
    // that it is kept for a look and the next close writes a good one in
    // its place. Returns the new path; empty when it could not be moved.
    static QString moveAside(const QString &FILENAME);

private:
    AppColours &m_colours;
    const Desktop &m_desktop;
};
