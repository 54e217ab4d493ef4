// Whole-file text reading and atomic writing.
#pragma once

#include <filesystem>
#include <string>

namespace lenvra {

// The file's text as UTF-8: a file that is valid UTF-8 is returned as it
// stands (a leading byte-order mark dropped); any other file is taken as
// Latin-1 (an older file in a legacy code page) and converted.
// Throws std::runtime_error naming the file when it cannot be read.
std::string read_text_file(const std::filesystem::path& path);

// Writes `text` through an AtomicFile: the file at `path` is replaced only
// when the new one is complete and on disk, so a failure never leaves a
// partial file nor destroys the previous one. Throws std::runtime_error
// naming the file.
void write_file_atomically(const std::filesystem::path& path, const std::string& text);

}  // namespace lenvra
