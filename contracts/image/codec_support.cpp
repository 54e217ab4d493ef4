#include "image/codec_support.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include "files/quoted_text.h"
#include "files/utf8_path.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace lenvra::codec {

namespace {

// Bytes of physical memory, or 0 when unknown.
std::uint64_t physical_memory() {
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
#else
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long page_size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
#endif
}

}  // namespace

std::string quoted(const std::filesystem::path& path) { return quote_path(path); }

void fail_open(const std::filesystem::path& path, const std::string& what) {
    throw std::runtime_error("cannot open image " + quoted(path) + ": " + what);
}

void fail_write(const std::filesystem::path& path, const std::string& what) {
    throw std::runtime_error("cannot write " + quoted(path) + ": " + what);
}

FilePtr open_for_reading(const std::filesystem::path& path) {
#if defined(_WIN32)
    std::FILE* f = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* f = std::fopen(path.c_str(), "rb");
#endif
    if (f == nullptr) fail_open(path, std::strerror(errno));
    return FilePtr(f);
}

Image allocate_decoded(const std::filesystem::path& path, std::uint32_t width,
                       std::uint32_t height, Mode mode) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width > static_cast<std::uint32_t>(std::numeric_limits<int>::max()) ||
        height > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
        fail_open(path, "the image is too large (" + size + ")");
    }
    const std::uint64_t bytes =
        static_cast<std::uint64_t>(width) * height * static_cast<std::uint64_t>(channels(mode));
    const std::uint64_t memory = physical_memory();
    if (memory != 0 && bytes > memory) {
        fail_open(path, "the image (" + size + ", " + mode_name(mode) +
                            ") does not fit in this computer's memory");
    }
    try {
        return Image(static_cast<int>(width), static_cast<int>(height), mode);
    } catch (const std::bad_alloc&) {
        fail_open(path, "not enough memory for " + size);
    }
}

}  // namespace lenvra::codec
