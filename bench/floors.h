#pragma once
// The floors the benchmarks are measured against: the least work a program
// could do for the same result.
#include <string>
#include <vector>

namespace bench {

// The index rebuild done as plainly as C++ allows: readdir of the data
// folder, for each sub-folder open its "VeDividi.ini" and read its first
// 4 KB, take the title and keyword lines, and write all index lines to
// `outFile` with one write. Returns the number of lines.
int ReaddirFloor(const std::string &dataFolder, const std::string &outFile);

// What a rebuild that finds nothing changed cannot do without: readdir of
// the data folder and one fstatat of each sub-folder's "VeDividi.ini".
// Returns the number of settings files found.
int StatFloor(const std::string &dataFolder);

// GNU `sort -f -u FILE`, run as a process with its output thrown away;
// returns when it has finished. Throws when it cannot run or fails.
void SortFloor(const std::string &file);

// Runs ARGV (the program found on PATH, or a path) as a process in the
// folder CWD (empty: this one), its output thrown away; returns when it has
// finished. Throws when it cannot run or exits with more than OKSTATUS
// (unzip exits 1 for warnings, such as the backslashes of Windows names).
void RunQuiet(const std::vector<std::string> &argv, const std::string &cwd = std::string(), int okStatus = 0);

// The collation locale the sort process runs under (from the environment).
std::string SortLocale();

} // namespace bench
