// Whole-file text reading and atomic writing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace lenvra {

// The largest text file the program reads: job files and the paths file
// are a few hundred bytes.
inline constexpr std::size_t kTextFileLimit = std::size_t{1} << 20;

// The file's text as UTF-8: a file that is valid UTF-8 is returned as it
// stands (a leading byte-order mark dropped); any other file is taken as
// Latin-1 (an older file in a legacy code page) and converted.
// Throws std::runtime_error naming the file when it cannot be read, is a
// folder or anything else that is not a regular file (a device, a pipe), or
// holds more than `max_bytes` bytes.
std::string read_text_file(const std::filesystem::path& path, std::size_t max_bytes = kTextFileLimit);

// Writes `text` through an AtomicFile: the file at `path` is replaced only
// when the new one is complete and on disk, so a failure never leaves a
// partial file nor destroys the previous one. Throws std::runtime_error
// naming the file.
void write_file_atomically(const std::filesystem::path& path, const std::string& text);

}  // namespace lenvra
