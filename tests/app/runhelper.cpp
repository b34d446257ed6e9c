// A start of the window in a process of its own, for the run-lock tests:
//   kitchora_runhelper FOLDER GATE [spawn]
// Prints "ready", waits until it can take a shared lock on the file GATE (the
// test holds it exclusively to let several starts go at the same moment),
// runs FormCreate over FOLDER and prints "running" or "second". With "spawn",
// a running start then starts a child process (sleep) that outlives it, as a
// browser opened for the help does, and prints "child <pid>". Then it waits
// until standard input ends, closes the window and exits.
//   kitchora_runhelper largepages
// Starts as the program's main does (StartWithLargePages) and prints
// "start" at each start of main, then one line: "running", the
// GLIBC_TUNABLES and KITCHORA_LARGE_PAGES it now sees ("-" for none), and
// the GLIBC_TUNABLES the process was started with.
#include "app/largepages.h"
#include "app/tformmain.h"
#include "support/fakedesktop.h"
#include "support/scripteddialogs.h"

#include "common/font.h"

#include <QApplication>
#include <QFontMetrics>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/file.h>

extern char **environ;

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "largepages") == 0) {
        std::cout << "start" << std::endl;
        StartWithLargePages(argv);
        auto value = [](const char *name) {
            const char *v = std::getenv(name);
            return std::string(v ? v : "-");
        };
        // The environment the running program was started with.
        std::ifstream initial("/proc/self/environ", std::ios::binary);
        const std::string environ0((std::istreambuf_iterator<char>(initial)), std::istreambuf_iterator<char>());
        std::string startedWith = "-";
        for (size_t at = 0; at < environ0.size();) {
            const size_t end = environ0.find('\0', at);
            const std::string var = environ0.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (var.rfind("GLIBC_TUNABLES=", 0) == 0)
                startedWith = var.substr(15);
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
        std::cout << "running " << value("GLIBC_TUNABLES") << ' ' << value("KITCHORA_LARGE_PAGES") << ' ' << startedWith
                  << std::endl;
        return 0;
    }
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
    std::cout << (window.DUPLICATIONRUN ? "second" : "running") << std::endl;

    if (spawnChild && !window.DUPLICATIONRUN) {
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
