// Rounding and integer division with the conventions used across Lenvra:
// whole-number rounding is half to even, decimal rounding works on the exact
// binary value of the double, float-to-int conversion truncates toward zero,
// and integer floor division rounds toward minus infinity.
#pragma once

#include <cstdint>

namespace lenvra {

// Nearest whole number, ties to even: 2.5 -> 2, 3.5 -> 4, -0.5 -> -0.
double round_half_even(double x);

// round_half_even as an integer. Throws std::overflow_error when the result
// is not finite or does not fit in 64 bits (an absurd pixel count, say).
std::int64_t round_to_int(double x);

// The exact value of x rounded to n decimals, ties to even on the exact value:
// 0.125 -> 0.12, 2.675 -> 2.67 (the double lies below 2.675), 0.135 -> 0.14.
// Throws std::invalid_argument for a negative n.
double round_to_decimals(double x, int n);

// Truncation toward zero as an integer; throws std::overflow_error when out of range.
std::int64_t trunc_to_int(double x);

// Floor division and remainder: the quotient rounds toward minus infinity and
// the remainder takes the divisor's sign. floor_div(-5, 2) == -3, floor_mod(-5, 2) == 1.
// A divisor of 0 throws std::domain_error; a quotient beyond 64 bits std::overflow_error.
std::int64_t floor_div(std::int64_t a, std::int64_t b);
std::int64_t floor_mod(std::int64_t a, std::int64_t b);

// A length in millimetres at a density in units per inch as a whole number of
// units: round(mm / 25.4 * density), half to even.
std::int64_t mm2pix(double mm, double density);

}  // namespace lenvra
