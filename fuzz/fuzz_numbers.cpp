// Number parsing, and the number text of every value it accepts: the text
// must read back to the same value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "numbers/number_parse.h"
#include "numbers/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<double> value = lenvra::parse_number(text);
    if (!value || std::isnan(*value)) return 0;
    const std::string written = lenvra::number_text(*value);
    const std::optional<double> again = lenvra::parse_number(written);
    if (!again || *again != *value || std::signbit(*again) != std::signbit(*value)) {
        std::fprintf(stderr, "number text \"%s\" does not read back to %.17g\n", written.c_str(), *value);
        std::abort();
    }
    return 0;
}
