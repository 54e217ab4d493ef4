// Number text: how numbers are written everywhere a user or a file sees them.
#pragma once

#include <cstdint>
#include <string>

namespace lenvra {

// The shortest decimal that reads back to the same double, with ".0" when it
// is integral ("700.0", "0.1", "24.9"), in exponent form below 0.0001 and from
// 10^16 up, the exponent signed with at least two digits ("1e-05", "1e+16",
// "1.2345678901234568e+17"). Specials are "inf", "-inf" and "nan".
std::string number_text(double x);

// An integer written plainly ("161", "-3").
std::string number_text(std::int64_t n);
inline std::string number_text(int n) { return number_text(static_cast<std::int64_t>(n)); }

}  // namespace lenvra
