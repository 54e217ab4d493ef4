#include "numbers/rounding.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

namespace lenvra {

namespace {

// 2^63 as a double; every double strictly below it in magnitude fits in int64.
constexpr double kInt64Limit = 9223372036854775808.0;

std::int64_t checked_int(double whole, double original) {
    if (!std::isfinite(whole) || whole >= kInt64Limit || whole < -kInt64Limit) {
        throw std::overflow_error("number out of range for a whole count: " +
                                  std::to_string(original));
    }
    return static_cast<std::int64_t>(whole);
}

}  // namespace

double round_half_even(double x) {
    // std::nearbyint honours the rounding mode, which is to-nearest-even
    // unless someone changed it; std::round would round ties away from zero.
    return std::nearbyint(x);
}

std::int64_t round_to_int(double x) { return checked_int(round_half_even(x), x); }

double round_to_decimals(double x, int n) {
    // printf reads a negative precision as none at all (six decimals).
    if (n < 0) throw std::invalid_argument("cannot round to " + std::to_string(n) + " decimals");
    if (!std::isfinite(x)) return x;
    // printf's %f conversion is exact on the binary value and breaks exact ties
    // to even, which is what rounding "the exact double" means.
    char buf[400];
    const int len = std::snprintf(buf, sizeof buf, "%.*f", n, x);
    if (len < 0 || len >= static_cast<int>(sizeof buf)) return x;  // huge: already whole
    return std::strtod(buf, nullptr);
}

std::int64_t trunc_to_int(double x) { return checked_int(std::trunc(x), x); }

namespace {

void check_divisor(std::int64_t a, std::int64_t b) {
    if (b == 0) throw std::domain_error("division by zero: " + std::to_string(a) + " / 0");
}

}  // namespace

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    check_divisor(a, b);
    if (b == -1 && a == std::numeric_limits<std::int64_t>::min())
        throw std::overflow_error("quotient out of range: " + std::to_string(a) + " / -1");
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
    check_divisor(a, b);
    if (b == -1) return 0;  // a % -1 overflows for the lowest a
    std::int64_t r = a % b;
    if (r != 0 && ((r < 0) != (b < 0))) r += b;
    return r;
}

std::int64_t mm2pix(double mm, double density) { return round_to_int(mm / 25.4 * density); }

}  // namespace lenvra
