// What the image file readers and the TIFF writer share (internal to
// this folder): error messages that name the file, opening files by path on
// every platform, and a memory check before allocating a decoded image.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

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

// Opens a file for binary reading; throws (fail_open) with the system's reason.
FilePtr open_for_reading(const std::filesystem::path& path);

// Creates (or empties) a file for binary writing; nullptr with errno set when
// it cannot.
FilePtr open_for_writing(const std::filesystem::path& path);

// A new image for decoded pixels. A size that could never fit in this
// machine's memory (a corrupt or hostile header, say) is refused with a clear
// message instead of an allocation failure or an out-of-memory kill.
Image allocate_decoded(const std::filesystem::path& path, std::uint32_t width,
                       std::uint32_t height, Mode mode);

}  // namespace lenvra::codec
