// Hairline alignment targets of the interlacing library.
#pragma once

#include "image/image.h"
#include "seq2print/interlace.h"

namespace lenvra {

// d as the nearest fraction with a denominator from 1 to 10 (ties to the
// smaller denominator), taken from the exact decimal value of d's number text.
struct TargetFraction {
    long long scaled_d;  // numerator
    long long fac;       // denominator
};
TargetFraction target_fraction(double d);

// The views of a hairline target for the canvas of `inter`.
Sequence target_seq(const Interlace& inter, int nsteps, double a, double d);

struct HairlineTarget {
    Image image;
    double rfactor = 1.0;
};
// One target, interlaced, calibrated to the canvas's cell size and marked at its centre.
HairlineTarget target(const Interlace& inter, int nsteps, double a, double d);

}  // namespace lenvra
