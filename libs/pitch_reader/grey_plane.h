// A grey picture in floats (0 black, 1 white) for measuring: made from an
// Image at a reduced size, sampled between pixels, blurred.
#pragma once

#include <vector>

#include "image/image.h"

namespace lenvra::pitch {

struct GreyPlane {
    int width = 0;
    int height = 0;
    std::vector<float> v;  // row-major

    GreyPlane() = default;
    GreyPlane(int w, int h, float fill = 0) : width(w), height(h), v(static_cast<std::size_t>(w) * h, fill) {}
    float at(int x, int y) const { return v[static_cast<std::size_t>(y) * width + x]; }
    float& at(int x, int y) { return v[static_cast<std::size_t>(y) * width + x]; }
    bool inside(double x, double y) const { return x >= 0 && y >= 0 && x <= width - 1 && y <= height - 1; }
    // Bilinear between pixel centres (pixel (i, j) at (i, j)); positions
    // outside are clamped to the edge.
    double sample(double x, double y) const;
};

// The image in grey (Rec. 601 weights for colour, alpha ignored), each
// factor x factor block averaged into one pixel.
GreyPlane grey_plane_of(const Image& image, int factor);

// A box blur of half-width rx across and ry down (0 keeps that direction).
GreyPlane box_blurred(const GreyPlane& in, int rx, int ry);

// `in` turned about its centre so that its lines of slope tan(radians)
// (y down) become rows: the pixel (x, y) of the result is the source at the
// centre + R(radians) (x - centre, y - centre).
GreyPlane rotated(const GreyPlane& in, double radians);

}  // namespace lenvra::pitch
