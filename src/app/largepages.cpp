#include "largepages.h"

#include <cstdio>
#include <cstdlib> // defines __GLIBC__ with the C library's headers
#include <cstring>

#if defined(__linux__) && defined(__GLIBC__)
#include <gnu/libc-version.h>
#include <unistd.h>

namespace {

constexpr const char *kTunables = "GLIBC_TUNABLES";
constexpr const char *kMarker = "KITCHORA_LARGE_PAGES"; // set only for the exec

// Whether the kernel gives transparent huge pages to memory that asks for
// them ("always" or "madvise").
bool HugePagesOnRequest()
{
    std::FILE *f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re");
    if (!f)
        return false;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    return read && (std::strstr(line, "[always]") || std::strstr(line, "[madvise]"));
}

// glibc.malloc.hugetlb came with glibc 2.35.
bool MallocKnowsHugePages()
{
    int major = 0;
    int minor = 0;
    return std::sscanf(gnu_get_libc_version(), "%d.%d", &major, &minor) == 2 &&
           (major > 2 || (major == 2 && minor >= 35));
}

} // namespace

void StartWithLargePages(char **argv)
{
    if (std::getenv(kMarker)) {
        // The process started below: the environment as the user had it.
        ::unsetenv(kTunables);
        ::unsetenv(kMarker);
        return;
    }
    if (std::getenv(kTunables) || !argv || !argv[0] || !MallocKnowsHugePages() || !HugePagesOnRequest())
        return;
    ::setenv(kTunables, "glibc.malloc.hugetlb=1", 1);
    ::setenv(kMarker, "1", 1);
    ::execv("/proc/self/exe", argv);
    // Not started again: on as we are.
    ::unsetenv(kTunables);
    ::unsetenv(kMarker);
}

#else

void StartWithLargePages(char **) {}

#endif
