/*
 * Formats a double by taking its shortest scientific digits from std::to_chars, splitting them
 * into sign, digits and exponent, and laying them out as plain or exponent text. Specials return
 * first, because the splitting relies on an 'e' in the text. Integers bypass all this and get no
 * ".0".
 */
#include "numbers/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace lenvra {

std::string number_text(double x) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";

    // Shortest round-trip digits, in scientific form: [-]d[.ddd]e<sign>dd
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));

    std::string sign;
    // The sign comes from the text, so negative zero keeps it and gives "-0.0".
    if (sci.front() == '-') {
        sign = "-";
        sci.remove_prefix(1);
    }
    const auto epos = sci.find('e');
    const int exponent = std::atoi(std::string(sci.substr(epos + 1)).c_str());
    std::string digits;
    for (char c : sci.substr(0, epos))
        if (c != '.') digits += c;

    if (exponent < -4 || exponent >= 16) {
        std::string out = sign + digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += exponent < 0 ? "e-" : "e+";
        const std::string e = std::to_string(std::abs(exponent));
        out += (e.size() < 2 ? "0" : "") + e;
        return out;
    }
    std::string out = sign;
    if (exponent < 0) {
        // 0.00123 has digits "123" and exponent -3, so two zeros follow the point.
        out += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto int_len = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= int_len) {
            // 700 has digits "7" and exponent 2, so two zeros pad it to "700.0".
            out += digits + std::string(int_len - digits.size(), '0') + ".0";
        } else {
            out += digits.substr(0, int_len) + "." + digits.substr(int_len);
        }
    }
    return out;
}

std::string number_text(std::int64_t n) { return std::to_string(n); }

}  // namespace lenvra
