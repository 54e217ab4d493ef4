// Parsing numbers typed by a user or read from a job file.
#pragma once

#include <optional>
#include <string_view>

namespace lenvra {

// Accepts exactly: white space, an optional sign, decimal digits with an
// optional point (digits on at least one side), an optional exponent ("e" or
// "E", optional sign, digits), white space; or "inf", "infinity", "nan" in any
// letter case with an optional sign. Anything else (hex, trailing text, an
// empty string, "." alone, "1e") gives no value.
std::optional<double> parse_number(std::string_view text);

}  // namespace lenvra
