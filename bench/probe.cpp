/*
 * Runs the start-up probe as a child process on a chosen Qt platform, reads its one-line report
 * through a pipe and turns it into seconds and megabytes. The time taken just before the spawn is
 * subtracted from the probe's reported nanosecond readings, which treats them as readings of the
 * same monotonic clock that MonotonicNs reads. Failures to start, a bad exit and an unreadable
 * report all throw.
 */
#include "probe.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace bench {

namespace {

// CLOCK_MONOTONIC does not jump when the wall clock is set.
long long MonotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

std::string FileText(const std::string &path)
{
    // A file that cannot be opened gives empty text.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

StartupResult RunStartupProbe(const std::string &probe, const std::string &appFolder, const std::string &errorFile,
                              const std::string &display)
{
    // The environment of this process, with the platform the probe is to
    // run on.
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string var = *e;
        // Existing platform and display settings are dropped so that the ones added below are the
        // only ones.
        if (var.rfind("QT_QPA_PLATFORM=", 0) != 0 && var.rfind("DISPLAY=", 0) != 0)
            env.push_back(var);
    }
    if (display.empty()) {
        env.push_back("QT_QPA_PLATFORM=offscreen");
    } else {
        env.push_back("QT_QPA_PLATFORM=xcb");
        env.push_back("DISPLAY=" + display);
    }
    std::vector<char *> envp;
    // The pointers point into env's strings, so env must not change until the spawn is done.
    for (std::string &var : env)
        envp.push_back(var.data());
    envp.push_back(nullptr);

    // A run-lock left by a probe that did not finish would make the window
    // close at once as a second copy.
    ::unlink((appFolder + "/Kitchora.run").c_str());

    int out[2];
    // Both ends are close-on-exec; the dup2 in the child makes a descriptor without that flag, so
    // only standard output carries the pipe into the probe.
    if (::pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char *argv[] = {probe.c_str(), appFolder.c_str(), nullptr};

    const long long start = MonotonicNs();
    pid_t pid = 0;
    const int err = ::posix_spawn(&pid, probe.c_str(), &actions, nullptr, const_cast<char *const *>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (err != 0) {
        ::close(out[0]);
        throw std::runtime_error("cannot start " + probe + ": " + std::strerror(err));
    }
    std::string text;
    char buffer[512];
    ssize_t n;
    // Reading goes on until the end of the file; an error other than EINTR stops it, and the text
    // read so far is parsed.
    while ((n = ::read(out[0], buffer, sizeof buffer)) != 0) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("kitchora-startup failed: " + FileText(errorFile));

    long long painted = 0, whole = 0, peakKb = 0;
    int recipes = 0;
    // All four fields must parse, in this order, or the raw text is thrown.
    if (std::sscanf(text.c_str(), "painted_ns=%lld whole_ns=%lld peak_rss_kb=%lld recipes=%d", &painted, &whole,
                    &peakKb, &recipes) != 4)
        throw std::runtime_error("kitchora-startup said: " + text);
    StartupResult result;
    // For a start of 1,000,000,000 ns and painted 1,250,000,000 ns, this is 0.25 s; a peak of
    // 51200 kB gives 50 MB.
    result.seconds = static_cast<double>(painted - start) / 1e9;
    result.wholeSeconds = static_cast<double>(whole - start) / 1e9;
    result.peakMb = static_cast<double>(peakKb) / 1024.0;
    result.recipes = recipes;
    return result;
}

} // namespace bench
