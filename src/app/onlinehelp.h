#pragma once
// The program's help: HTML pages shipped with the program, opened in the
// user's browser.
#include <QString>

class Desktop;
class Dialogs;

class OnlineHelp {
public:
    OnlineHelp(Dialogs &dialogs, Desktop &desktop, const QString &executable)
        : m_dialogs(dialogs), m_desktop(desktop), m_executable(executable)
    {
    }

    // Opens the help's first page in the default browser without waiting.
    // Tells the user when the help is missing or no browser could start.
    void OPENONLINEHELP();

    // The help's first page: "help/index.html" beside the program, or in
    // share/kitchora/ of an installed copy. Empty when neither exists.
    QString helpPage() const;

private:
    Dialogs &m_dialogs;
    Desktop &m_desktop;
    QString m_executable;
};
