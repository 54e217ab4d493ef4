/*
 * Asks the operating system for its free memory and writes byte counts as short text. The source
 * is picked at compile time, but on Linux a missing MemAvailable line falls through to the page
 * counts.
 */
#include "platform/memory.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace lenvra::platform {

std::optional<std::uint64_t> available_memory() {
#if defined(__linux__)
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        if (line.rfind("MemAvailable:", 0) != 0) continue;
        // 13 is the length of "MemAvailable:"; the figure after it is in units of 1024 bytes.
        std::istringstream fields(line.substr(13));
        std::uint64_t kib = 0;
        if (fields >> kib) return kib * 1024;
    }
#endif
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    // Windows rejects the call unless the structure's size is filled in first.
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status)) return status.ullAvailPhys;
#elif defined(_SC_AVPHYS_PAGES) && defined(_SC_PAGESIZE)
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 on failure. Both factors are widened first, so a 32-bit long cannot
    // overflow.
    if (pages > 0 && page > 0) return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
#elif defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
    // Only the installed memory can be told here: an upper bound.
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page > 0) return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
#endif
    return std::nullopt;
}

std::string memory_text(std::uint64_t bytes) {
    char buf[64];
    const double b = static_cast<double>(bytes);
    // Units are decimal and chosen before rounding, so 999,999,999 bytes reads "1000 MB".
    if (b >= 1e9)
        std::snprintf(buf, sizeof buf, "%.2f GB", b / 1e9);
    else if (b >= 1e6)
        std::snprintf(buf, sizeof buf, "%.0f MB", b / 1e6);
    else
        std::snprintf(buf, sizeof buf, "%.0f kB", b / 1e3);
    return buf;
}

}  // namespace lenvra::platform
