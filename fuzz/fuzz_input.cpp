/*
 * Writes the fuzzer's bytes to a temporary file whose name holds the process id, so fuzzers
 * running in parallel do not overwrite each other's input.
 */
#include "fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace lenvra::fuzz {

std::filesystem::path input_file(const char* name, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("lenvra-fuzz-" + std::to_string(getpid()) + "-" + name);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    // An empty input skips the write and leaves an empty file.
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

}  // namespace lenvra::fuzz
