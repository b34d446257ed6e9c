#pragma once
// Desktop entry files (freedesktop.org Desktop Entry Specification; version 1.4, the newest
// that desktop-file-validate of Debian 12 knows).
#include <QByteArray>
#include <QString>
#include <QStringList>

// A value of type string: backslash, newline, tab and carriage return escaped.
QString DesktopEntryEscape(const QString &value);

// One argument of an Exec key, quoted and with its reserved characters
// escaped, before the string escaping of DesktopEntryEscape; "%" doubled so
// that it is not taken for a field code.
QString DesktopExecArgument(const QString &argument);

// The lines of a launcher for the program at `program`, started with
// `arguments` in the program's own folder.
QStringList DesktopEntryLines(const QString &name, const QString &program, const QStringList &arguments,
                              const QString &icon);

// The file's bytes: UTF-8, every line ended by a line feed alone (desktop
// entries do not take carriage returns).
QByteArray DesktopEntryBytes(const QStringList &lines);

// The icon for a launcher of `program`: the "kitchora.png" beside it when
// there is one, else the installed icon's name.
QString DesktopEntryIcon(const QString &program);

// The icon for a launcher the program makes of itself: the "kitchora.png"
// beside it by its full path, drawn there first when it is missing and the
// folder can be written (a build folder or another portable copy); the
// installed icon's name otherwise.
QString DesktopShortcutIcon(const QString &program);
