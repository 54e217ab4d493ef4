// What the image file readers and the TIFF writer share (internal to this
// folder): error messages that name the file, opening files by path on every
// platform, and the checks made on a file's claimed size before any pixel
// buffer is made.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "image/codecs.h"
#include "image/image.h"

namespace lenvra::codec {

// The path as it is shown in messages, in double quotes.
std::string quoted(const std::filesystem::path& path);

// std::runtime_error("cannot open image \"<path>\": <what>").
[[noreturn]] void fail_open(const std::filesystem::path& path, const std::string& what);

// std::runtime_error("cannot write \"<path>\": <what>").
[[noreturn]] void fail_write(const std::filesystem::path& path, const std::string& what);

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Refuses (fail_open) a path that names anything but a regular file after
// following links (input_entry), told without opening it. A missing file is
// left to the opening, which names the system's reason.
void check_input_file(const std::filesystem::path& path);

// Opens a regular file for binary reading; throws (fail_open) with the
// system's reason, or for anything but a regular file (check_input_file).
// Nothing else is ever opened: a named pipe would block the open until a
// writer came, a device could act on it. The file is opened without waiting
// and checked again once open, so an entry swapped in between is refused too.
FilePtr open_for_reading(const std::filesystem::path& path);

// The file's size in bytes; throws (fail_open) when it cannot be told.
std::uint64_t file_bytes(const std::filesystem::path& path);

// Byte counts of claimed sizes saturate instead of wrapping, so that an
// absurd header still reads as needing more than any machine has.
std::uint64_t mul_sat(std::uint64_t a, std::uint64_t b);
std::uint64_t add_sat(std::uint64_t a, std::uint64_t b);

// Bytes of a decoded image of this size and mode.
std::uint64_t image_bytes(std::uint64_t width, std::uint64_t height, Mode mode);

// "40000 x 40000 pixels".
std::string size_text(std::uint64_t width, std::uint64_t height);

// Refuses a claimed size with no pixels, a side beyond what an Image holds,
// or more than `max_pixels` pixels.
void check_pixel_count(const std::filesystem::path& path, std::uint64_t width,
                       std::uint64_t height, std::uint64_t max_pixels);

// Refuses data that cannot hold the claimed size: `needed` decoded bytes
// cannot come from `held` bytes of data that expand at most `ratio` times
// (the compression's largest possible ratio, 1 for raw data). The message
// reads "<holder> holds too little data for <contents> (...)".
void check_data_holds(const std::filesystem::path& path, std::uint64_t needed, std::uint64_t held,
                      std::uint64_t ratio, const std::string& holder, const std::string& contents);

// The checks made before the pixel buffer: the pixel limit, and the reader's
// peak against the memory available (the machine's, unless `limits` gives it).
void check_before_reading(const std::filesystem::path& path, const ImageInfo& info,
                          const ReadLimits& limits);

// The memory the reader may use for this file: the limits' or the machine's.
std::uint64_t memory_allowed(const ReadLimits& limits);

// A new image for decoded pixels, of a size that check_before_reading
// accepted; an allocation that fails all the same is an error naming the file.
Image allocate_decoded(const std::filesystem::path& path, const ImageInfo& info);

}  // namespace lenvra::codec
