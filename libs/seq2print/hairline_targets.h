// Hairline alignment targets of the interlacing library.
#pragma once

#include "image/image.h"
#include "seq2print/interlace.h"

namespace lenvra {

// d as the nearest fraction with a denominator from 1 to 10 (ties to the
// smaller denominator), taken from the exact decimal value of d's number text,
// so 0.05 is exactly one twentieth and gives 0/1. Throws std::invalid_argument
// for a d that is not finite, std::overflow_error for a whole d beyond 64 bits.
struct TargetFraction {
    long long scaled_d;  // numerator
    long long fac;       // denominator
};
TargetFraction target_fraction(double d);

// The views of a hairline target for the canvas of `inter`: view i is white
// with a black hairline `a` view columns wide, moved on by i steps of `d`.
// Throws std::invalid_argument when nsteps < 1.
Sequence target_seq(const Interlace& inter, int nsteps, double a, double d);

struct HairlineTarget {
    Image image;
    double rfactor = 1.0;
};
// One target, interlaced, calibrated to the canvas's cell size and marked at its centre.
HairlineTarget target(const Interlace& inter, int nsteps, double a, double d);

}  // namespace lenvra
