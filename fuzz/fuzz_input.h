// The fuzzer's bytes as a file: the job file, the paths file and the image
// readers read files, so each input is written to a file of this process in
// the temporary folder first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace lenvra::fuzz {

// Writes the bytes to this process's file named `name` (replacing what it
// held) and returns its path.
std::filesystem::path input_file(const char* name, const std::uint8_t* data, std::size_t size);

}  // namespace lenvra::fuzz
