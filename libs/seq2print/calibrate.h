// Resampling an interlaced image from the density it was built at to the
// printer's density, anchored at the image's centre.
#pragma once

#include "image/image.h"

namespace lenvra {

struct Calibrated {
    Image image;
    double rfactor = 1.0;  // the scale really applied, p2 / p1
};

// One side: resamples `half` (anchored at its left edge) as if it were
// followed by as many white columns, from interden to printden.
Calibrated calim(const Image& half, double interden, double printden);

// Splits at the centre (an odd last column is dropped first), resamples each
// half outward from the split and joins them. `inter` is not changed.
//
// Only the ratio printden / interden counts. Both throw std::invalid_argument
// when it is not a positive finite number or when there is nothing to
// resample (a half 0 pixels wide: an image narrower than 2 pixels).
Calibrated calim_centered(const Image& inter, double interden, double printden);

}  // namespace lenvra
