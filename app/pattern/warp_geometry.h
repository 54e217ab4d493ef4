// The pitch-gradient warp's geometry: the transform that bends the
// interlaced grating into a trapezoid, so that the line pitch changes
// continuously from the top of the pattern (stretched, lowest lpi) to its
// bottom (squeezed, highest lpi), and the crop of the result to whole lens
// cells. The pixels themselves are computed a row at a time (warp_row.h).
//
// Pixel-centre convention: the centre of pixel (column i, row j) is the point
// (i, j). Every reference and corner point is moved by (0.5, -0.5) before the
// transform is estimated.
//
//   canvas                 output ("edge")           output ("center")
//   +--------+             +----------+              +----------+
//   |||||||||||             | | | | | |               | | | | | |
//   |||||||||||    -->     ||||||||||/               \|||||||||/
//   +--------+             +--------+                 +--------+
//
// The transform T maps output positions back to the canvas; where it falls
// outside the canvas the picture is white, which leaves white triangles at the
// lower right ("edge", base `shift` columns) or at both lower corners
// ("center", base `shift` / 2 columns each).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "image/image.h"
#include "pattern/pattern_job.h"

namespace lenvra {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// Top left, top right, bottom left, bottom right.
using Quad = std::array<Point, 4>;

struct WarpPoints {
    Quad refpoints;  // the trapezoid in output positions
    Quad mpoints;    // the canvas corners
};

// The point sets of the mode ("edge" or "center") for a canvas npw x nph,
// each already moved by (0.5, -0.5). Halves are exact. Throws
// std::invalid_argument for another mode.
WarpPoints warp_points(std::int64_t npw, std::int64_t nph, std::int64_t shift,
                       const std::string& pattern_mode);

// A projective transform
//   x' = (a x + b y + c) / (g x + h y + 1),  y' = (d x + e y + f) / (g x + h y + 1).
struct Homography {
    double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0, g = 0, h = 0;

    // T(x, y), in doubles, in exactly this order: the terms of y are added to
    // the constants first (b y + c, e y + f, h y + 1), then the terms of x, and
    // both coordinates are divided by the same denominator. Every pixel of
    // the warp is mapped this way, so that a row can share its y terms.
    Point map(double x, double y) const {
        const double w = g * x + (h * y + 1.0);
        return {(a * x + (b * y + c)) / w, (d * x + (e * y + f)) / w};
    }
};

// The transform that maps each point of `from` exactly onto the point of `to`
// at the same position: an 8 x 8 linear solve in doubles, done again on the
// points moved onto [-1, 1] x [-1, 1] where the direct solve is singular to
// working precision (a strip a kilometre wide and a few hundred rows high).
// Throws std::invalid_argument when the points admit no such transform
// (three of them on one line).
Homography estimate_homography(const Quad& from, const Quad& to);

// The crop to whole cells, in output columns: "center" takes margin =
// trunc((npw - framewp) / 2) lowered to a multiple of cell_size off each side,
// "edge" takes margin = npw - framewp lowered likewise off the right side. A
// negative margin widens the box beyond the image (black columns).
Box warp_crop_box(std::int64_t npw, std::int64_t nph, std::int64_t framewp, int cell_size,
                  const std::string& pattern_mode);

// The job's transform (refpoints onto mpoints) and crop box, for its canvas
// canvas_width x nph.
struct WarpPlan {
    Homography T;
    Box crop;
};
WarpPlan warp_plan(const PatternJob& job);

}  // namespace lenvra
