// A start of the window in a process of its own, for the run-lock tests:
//   kitchora_runhelper FOLDER GATE [spawn]
// Prints "ready", waits until it can take a shared lock on the file GATE (the
// test holds it exclusively to let several starts go at the same moment),
// runs FormCreate over FOLDER and prints "running" or "second". With "spawn",
// a running start then starts a child process (sleep) that outlives it, as a
// browser opened for the help does, and prints "child <pid>". Then it waits
// until standard input ends, closes the window and exits.
#include "app/tformmain.h"
#include "support/fakedesktop.h"
#include "support/scripteddialogs.h"

#include "common/font.h"

#include <QApplication>
#include <QFontMetrics>

#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <spawn.h>
#include <string>
#include <sys/file.h>

extern char **environ;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const bool spawnChild = argc > 3 && std::strcmp(argv[3], "spawn") == 0;

    ScriptedDialogs dialogs;
    FakeDesktop desktop;
    LaunchPlace place;
    place.appFolder = QString::fromLocal8Bit(argv[1]);
    place.executable = place.appFolder + QStringLiteral("/kitchora");
    TFormMain window(dialogs, desktop, place);
    // The fonts are found before the gate, so that the starts behind it all
    // reach the run-lock equally fast.
    QFontMetrics(ToQFont(FontSpec())).height();

    const int gate = ::open(argv[2], O_RDONLY | O_CLOEXEC);
    if (gate < 0)
        return 3;
    std::cout << "ready" << std::endl;
    if (::flock(gate, LOCK_SH) != 0)
        return 3;
    window.FormCreate();
    std::cout << (window.runStart().DUPLICATIONRUN ? "second" : "running") << std::endl;

    if (spawnChild && !window.runStart().DUPLICATIONRUN) {
        pid_t child = 0;
        char sleep[] = "sleep";
        char seconds[] = "600";
        char *childArgs[] = {sleep, seconds, nullptr};
        if (posix_spawnp(&child, "sleep", nullptr, nullptr, childArgs, environ) != 0)
            return 4;
        std::cout << "child " << child << std::endl;
    }

    std::string line;
    while (std::getline(std::cin, line)) {
    }
    window.close();
    return 0;
}
