// The --geometry reports of the command-line programs: one flat JSON object.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace lenvra::cli {

// A report's members in the order they were set.
using JsonReport = nlohmann::ordered_json;

// `report` written one member per line, two blanks in, and a line end after
// the closing brace, as nlohmann::json::dump(2) writes a flat object, except
// that doubles are written as number text ("700.0", "0.1", "1e-05",
// "2000000000000000.0"), the form every number of the program takes in
// text, rather than in the library's shortest form (which turns to an
// exponent from 10^15, for one). Texts are JSON strings (quotes, backslashes
// and control characters escaped; invalid UTF-8 becomes U+FFFD). Throws
// std::invalid_argument for a report that is not an object, a member that is
// an object or an array, or a double that is not finite.
std::string json_report_text(const JsonReport& report);

}  // namespace lenvra::cli
