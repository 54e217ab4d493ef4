/*
 * Renders a flat JSON object as text, one member per line. json_report_text writes the braces,
 * keys and commas and leaves each value to value_text, which refuses nested arrays and objects.
 */
#include "cli_common/json_report.h"

#include <cmath>
#include <stdexcept>

#include "numbers/number_text.h"

namespace lenvra::cli {

namespace {

std::string value_text(const std::string& key, const JsonReport& value) {
    if (value.is_structured()) throw std::invalid_argument("JSON report: " + key + " is not a single value");
    // Floats are formatted by number_text instead of dump, once NaN and infinity are ruled out.
    if (value.is_number_float()) {
        const double v = value.get<double>();
        if (!std::isfinite(v)) throw std::invalid_argument("JSON report: " + key + " is not finite");
        return number_text(v);
    }
    // With the replace handler, invalid UTF-8 becomes a replacement character; the default handler
    // would throw.
    return value.dump(-1, ' ', false, JsonReport::error_handler_t::replace);
}

}  // namespace

std::string json_report_text(const JsonReport& report) {
    if (!report.is_object()) throw std::invalid_argument("JSON report: not an object");
    if (report.empty()) return "{}\n";
    std::string out = "{\n";
    std::size_t n = 0;
    for (const auto& [key, value] : report.items()) {
        // ++n counts the member being written: of two, the first gives 1 < 2 and gets a comma, the
        // second does not.
        out += "  " + JsonReport(key).dump(-1, ' ', false, JsonReport::error_handler_t::replace) + ": " +
               value_text(key, value) + (++n < report.size() ? ",\n" : "\n");
    }
    return out + "}\n";
}

}  // namespace lenvra::cli
