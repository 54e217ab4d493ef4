// The sizes of the print-density calibration, worked out without an image:
// what calim makes of a half and calim_centered of an image of a given
// width, for callers that plan the final image before drawing it.
#pragma once

#include <cstdint>

namespace lenvra {

// One side, a half w pixels wide resampled by printden / interden:
struct CalibratedHalf {
    std::int64_t w = 0;
    std::int64_t p1 = 0;    // 2 * w: the half followed by as many white columns
    std::int64_t p2 = 0;    // p1 * ratio rounded half to even: the widened half resized
    std::int64_t kept = 0;  // w * ratio rounded half to even: the width of the result
    double rfactor = 1.0;   // p2 / p1, the scale really applied
};

// Throws std::invalid_argument when printden / interden is not a positive
// finite number, or when w is below 1.
CalibratedHalf calibrated_half(std::int64_t w, double interden, double printden);

// An image `width` pixels wide split at its centre (an odd last column
// dropped) and each half resampled:
struct CalibratedSize {
    CalibratedHalf half;     // each half's, half.w = width / 2
    std::int64_t width = 0;  // 2 * half.kept
    // An even width already at the density (p2 == p1): every pixel comes out
    // as it is.
    bool unchanged = false;
};

// Throws std::invalid_argument for a width below 2 (no halves), then as
// calibrated_half. The sizes are not bounded to an image side: narrowing
// them is the caller's check.
CalibratedSize calibrated_size(std::int64_t width, double interden, double printden);

}  // namespace lenvra
