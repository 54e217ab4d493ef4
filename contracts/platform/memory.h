// How much memory the machine can give this program now, for the checks made
// before a large allocation (a job's peak, an image file's decoded size).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lenvra::platform {

// The memory the machine can give without swapping: MemAvailable of
// /proc/meminfo on Linux, the available physical memory on Windows, the free
// physical pages elsewhere; std::nullopt when it cannot be told.
std::optional<std::uint64_t> available_memory();

// A byte count as people read it: "1.42 GB", "530 MB", "12 kB".
std::string memory_text(std::uint64_t bytes);

}  // namespace lenvra::platform
