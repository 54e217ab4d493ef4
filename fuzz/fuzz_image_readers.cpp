// The image readers: any bytes as a PNG, JPEG or TIFF file. A file that
// cannot be read must be reported as an error naming it, never crash.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "fuzz_input.h"
#include "image/codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = lenvra::fuzz::input_file("image", data, size);
    try {
        const lenvra::Image image = lenvra::open_image(file);
        (void)image;
    } catch (const std::runtime_error&) {
    }
    return 0;
}
