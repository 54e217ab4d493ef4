/*
 * Turns a file's claimed size into a go-ahead or an error before any pixel is decoded.
 * check_before_reading tests the pixel count first and the memory second, and allocate_decoded
 * comes after it, relying on sides already bounded. Refusals end in fail_open, which throws, so
 * code after a check can count on what was checked. Sizes are multiplied through saturating_mul,
 * so an overflow compares as too large instead of wrapping to a small number that would pass. No
 * state is kept between calls.
 */
#include "image/codec_support.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "files/quoted_text.h"
#include "files/utf8_path.h"
#include "image/checked_size.h"
#include "image/input_file.h"
#include "platform/memory.h"

namespace lenvra::codec {

std::string quoted(const std::filesystem::path& path) { return quote_path(path); }

void fail_open(const std::filesystem::path& path, const std::string& what) {
    throw cannot_open_image(path, what);
}

void fail_write(const std::filesystem::path& path, const std::string& what) {
    throw cannot_write(path, what);
}

void check_input_file(const std::filesystem::path& path) {
    const InputEntry entry = input_entry(path);
    if (entry.kind == InputEntry::Kind::NotAFile || entry.kind == InputEntry::Kind::Unresolved)
        fail_open(path, entry.reason);
}

FilePtr open_for_reading(const std::filesystem::path& path) {
    check_input_file(path);
#if defined(_WIN32)
    std::FILE* f = _wfopen(path.c_str(), L"rb");
    if (f == nullptr) fail_open(path, std::strerror(errno));
#else
    // O_NONBLOCK makes the open of a named pipe return at once, and O_CLOEXEC keeps the descriptor
    // out of programs started later.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) fail_open(path, std::strerror(errno));
    struct stat st {};
    // fstat asks about the descriptor, not the path, so the answer holds for the very file that
    // will be read.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // Reads of a regular file never wait; the flag only kept the open from it.
    const int flags = regular ? ::fcntl(fd, F_GETFL) : -1;
    // A failure at any step leaves f null with the descriptor still open. Once fdopen succeeds the
    // stream owns the descriptor, and closing the stream closes both.
    std::FILE* f = flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != -1 ? ::fdopen(fd, "rb") : nullptr;
    if (f == nullptr) {
        // Saved before close, which may overwrite errno.
        const int reason = errno;
        ::close(fd);
        if (!regular) fail_open(path, "it is not a regular file");
        fail_open(path, std::strerror(reason));
    }
#endif
    return FilePtr(f);
}

std::uint64_t file_bytes(const std::filesystem::path& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) fail_open(path, ec.message());
    return size;
}

std::uint64_t mul_sat(std::uint64_t a, std::uint64_t b) { return saturating_mul({a, b}); }

std::uint64_t add_sat(std::uint64_t a, std::uint64_t b) { return saturating_add({a, b}); }

std::uint64_t image_bytes(std::uint64_t width, std::uint64_t height, Mode mode) {
    return saturating_mul({width, height, static_cast<std::uint64_t>(channels(mode))});
}

std::string size_text(std::uint64_t width, std::uint64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

void check_pixel_count(const std::filesystem::path& path, std::uint64_t width,
                       std::uint64_t height, std::uint64_t max_pixels) {
    if (width == 0 || height == 0) fail_open(path, "the image has no pixels");
    constexpr std::uint64_t max_side = kMaxImageSide;
    // Both bounds are inclusive. With max_pixels at 2^30 (1,073,741,824), 32768 x 32768 is exactly
    // the limit and passes, while 40000 x 40000 gives 1,600,000,000 and is refused.
    if (width > max_side || height > max_side || saturating_mul({width, height}) > max_pixels)
        fail_open(path, "the file claims " + size_text(width, height) +
                            ", more than the largest image accepted (" +
                            std::to_string(max_pixels) + " pixels)");
}

void check_data_holds(const std::filesystem::path& path, std::uint64_t needed, std::uint64_t held,
                      std::uint64_t ratio, const std::string& holder, const std::string& contents) {
    // With 100 bytes held and a ratio of 10, a need of 1000 passes and 1001 is refused. If held
    // times ratio saturates, no need can exceed it and the check passes.
    if (needed > saturating_mul({held, ratio}))
        fail_open(path, holder + " holds too little data for " + contents +
                            " (the file is cut short or corrupt)");
}

std::uint64_t memory_allowed(const ReadLimits& limits) {
    // The optional is tested, not its value, so a limit of 0 is honoured. When the machine's
    // memory cannot be told either, the largest value stands in and the memory check never
    // refuses.
    if (limits.memory_available) return *limits.memory_available;
    return platform::available_memory().value_or(std::numeric_limits<std::uint64_t>::max());
}

void check_before_reading(const std::filesystem::path& path, const ImageInfo& info,
                          const ReadLimits& limits) {
    // A negative side becomes a huge number in this cast and is then refused as beyond the largest
    // side.
    check_pixel_count(path, static_cast<std::uint64_t>(info.width),
                      static_cast<std::uint64_t>(info.height), limits.max_pixels);
    const std::uint64_t allowed = memory_allowed(limits);
    if (info.read_peak_bytes > allowed)
        fail_open(path, "reading the image (" + size_text(info.width, info.height) + ", " +
                            mode_name(info.mode) + ") needs about " +
                            platform::memory_text(info.read_peak_bytes) + " of memory, but only " +
                            platform::memory_text(allowed) + " is available");
}

Image allocate_decoded(const std::filesystem::path& path, const ImageInfo& info) {
    try {
        // The decoders write every row or fail.
        return Image(info.width, info.height, info.mode, Image::uninitialized);
    } catch (const std::bad_alloc&) {
        // Only a failed allocation is reworded here; other exceptions pass through unchanged.
        fail_open(path, "not enough memory for " + size_text(info.width, info.height));
    }
}

}  // namespace lenvra::codec
