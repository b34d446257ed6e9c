/*
 * Measures the least system work behind the benchmarked operations: listing a data folder, testing
 * or reading each sub-folder's "VeDividi.ini", and running outside programs. StatFloor and
 * ReaddirFloor walk the folder with readdir and reach each settings file through fstatat or openat
 * relative to the open directory's descriptor, so no full path is built. ReaddirFloor pulls the
 * title and keyword out of the read text with ValueOf and writes the whole index in one write.
 * SortFloor and RunQuiet start a process with posix_spawnp, wait for it, and throw when it cannot
 * start or exits badly.
 */
#include "floors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace bench {

namespace {

// The value of the line that starts with `key` and a blank or "=", up to the
// end of the line, without the blanks and the "=" before it.
std::string_view ValueOf(std::string_view text, std::string_view key)
{
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find_first_of("\r\n", at);
        const std::string_view line =
            text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        // The key must be followed by a blank or "=", so "TITLE" does not match "TITLES=x", and a
        // line holding only the key does not match at all.
        if (line.substr(0, key.size()) == key && line.size() > key.size() &&
            (line[key.size()] == ' ' || line[key.size()] == '=')) {
            const size_t eq = line.find('=');
            // The value starts after the first "="; with no "=" the value is empty. For "TITLE =
            // Soup", eq is 6, v becomes 7, the blank is skipped to 8 and "Soup" is returned.
            size_t v = eq == std::string_view::npos ? line.size() : eq + 1;
            while (v < line.size() && line[v] == ' ')
                ++v;
            return line.substr(v);
        }
        if (end == std::string_view::npos)
            break;
        at = end + 1;
        // A "\r\n" pair ends one line, so no empty line is seen between its two bytes; a lone "\r"
        // or "\n" also ends a line.
        if (at < text.size() && text[at - 1] == '\r' && text[at] == '\n')
            ++at;
    }
    // Empty text, or no matching line, gives an empty value.
    return {};
}

} // namespace

int StatFloor(const std::string &dataFolder)
{
    DIR *dir = ::opendir(dataFolder.c_str());
    if (!dir)
        throw std::runtime_error("cannot list " + dataFolder + ": " + std::strerror(errno));
    const int dirFd = ::dirfd(dir);
    int found = 0;
    std::string ini;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        // Entries of type DT_UNKNOWN are kept; if one is not a folder, the path
        // "name/VeDividi.ini" cannot resolve and fstatat fails.
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
            continue;
        // The same string is refilled for each entry, so its buffer is kept across the loop.
        ini.assign(name).append("/VeDividi.ini");
        struct stat st;
        // The path is relative to dirFd, and flags 0 follow symbolic links; any failure simply
        // leaves the entry uncounted.
        if (::fstatat(dirFd, ini.c_str(), &st, 0) == 0)
            ++found;
    }
    ::closedir(dir);
    return found;
}

int ReaddirFloor(const std::string &dataFolder, const std::string &outFile)
{
    DIR *dir = ::opendir(dataFolder.c_str());
    if (!dir)
        throw std::runtime_error("cannot list " + dataFolder + ": " + std::strerror(errno));
    const int dirFd = ::dirfd(dir);
    std::string out;
    char buffer[4096];
    int lines = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        bool isDir = entry->d_type == DT_DIR;
        // File systems that leave d_type unknown need an fstatat to tell a folder from a file.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isDir = ::fstatat(dirFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (!isDir)
            continue;
        const std::string ini = std::string(name) + "/VeDividi.ini";
        std::string_view text;
        // Only the first 4096 bytes come from a single read. A missing, unreadable or empty file
        // leaves text empty, and the line is still written: a folder "soup" without settings gives
        // ",soup," and a line end.
        const int fd = ::openat(dirFd, ini.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            ::close(fd);
            if (n > 0)
                text = std::string_view(buffer, static_cast<size_t>(n));
        }
        out += ValueOf(text, "TITLE");
        out += ',';
        out += name;
        out += ',';
        out += ValueOf(text, "KEYWORD");
        out += "\r\n";
        ++lines;
    }
    ::closedir(dir);

    const int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot write " + outFile + ": " + std::strerror(errno));
    // A short write counts as a failure; it is not retried.
    const bool ok = ::write(fd, out.data(), out.size()) == static_cast<ssize_t>(out.size());
    ::close(fd);
    if (!ok)
        throw std::runtime_error("cannot write " + outFile);
    return lines;
}

void SortFloor(const std::string &file)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is discarded; sort's errors still reach this process's standard error.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const char *argv[] = {"sort", "-f", "-u", file.c_str(), nullptr};
    pid_t pid = 0;
    // posix_spawnp looks "sort" up on PATH and returns its error number instead of setting errno.
    const int err = ::posix_spawnp(&pid, "sort", &actions, nullptr, const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0)
        throw std::runtime_error(std::string("cannot run sort: ") + std::strerror(err));
    int status = 0;
    // A wait cut short by a signal is retried; any other wait error throws.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
    }
    // Death by a signal counts as failure as well as a non-zero exit.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("sort -f -u failed on " + file);
}

void RunQuiet(const std::vector<std::string> &argv, const std::string &cwd, int okStatus)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // No terminal to wait on: a program that would ask (unzip about a file
    // that is there) reads the end of its input instead.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The folder changes only in the child; this process keeps its own working folder.
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    // The pointers point into the strings of argv, which outlive the spawn because argv is held
    // for the whole call. An empty argv makes at(0) throw std::out_of_range.
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int err = ::posix_spawnp(&pid, argv.at(0).c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0)
        throw std::runtime_error("cannot run " + argv.at(0) + ": " + std::strerror(err));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
    }
    // Exit codes up to okStatus pass: with okStatus 1, unzip's warning exit 1 is accepted and 2
    // throws. The message shows the raw wait status, so exit code 2 appears as 512 on Linux.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > okStatus)
        throw std::runtime_error(argv.at(0) + " failed, status " + std::to_string(status));
}

std::string SortLocale()
{
    // LC_ALL is checked before LC_COLLATE, and LC_COLLATE before LANG; variables set to an empty
    // string are skipped.
    for (const char *name : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char *value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return "C";
}

} // namespace bench
