#pragma once
// Runs kitchora-startup as a process and reads what it reports.
#include <string>

namespace bench {

struct StartupResult {
    double seconds = 0;      // from just before the process was started to the first painted list
    double wholeSeconds = 0; // to the list whole (the rebuild behind it taken in)
    double peakMb = 0;       // peak resident size of the process by then
    int recipes = 0;         // recipes in the list
};

// Starts `probe` on the installation folder `appFolder` and waits for it.
// Its standard error goes to `errorFile`. With a `display` (":99") it runs
// on that X server, otherwise without a display. Throws when it fails.
StartupResult RunStartupProbe(const std::string &probe, const std::string &appFolder, const std::string &errorFile,
                              const std::string &display = std::string());

} // namespace bench
