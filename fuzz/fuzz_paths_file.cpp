// The paths file: reading any bytes as the remembered folders, and the
// normal form and folder of any path text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "paths/paths.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = lenvra::fuzz::input_file("paths.txt", data, size);
    const lenvra::PathsRecord defaults{{"job", "."}, {"out", ""}};
    try {
        lenvra::openpaths(defaults, file);
    } catch (const std::runtime_error&) {
        // A file that cannot be read is reported, not a fault.
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    lenvra::folder_of(lenvra::normal_path(text));
    return 0;
}
