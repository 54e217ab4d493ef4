// The warp's pixels, a row at a time: each output pixel samples the canvas
// bilinearly where the transform T (warp_geometry.h) maps it. The canvas is
// read through a table of row pointers, so that a canvas made of a few
// distinct rows (a grating, and the grating with the views laid on it) never
// exists whole.
#pragma once

#include <cstdint>
#include <vector>

#include "pattern/warp_geometry.h"

namespace lenvra {

// A grey canvas read a row at a time: row j of `height` rows is rows[j],
// `width` bytes. Rows may share their bytes (every row of a grating is the
// same), so a canvas that is one row repeated costs one row.
struct CanvasRows {
    int width = 0;
    int height = 0;
    std::vector<const std::uint8_t*> rows;
};

// The warp's formula for output pixel (c, r), which every row warp_row
// computes must equal byte for byte:
//   (x, y) = T(c, r), mapped as Homography::map does;
//   x0 = floor x, x1 = ceil x, y0 = floor y, y1 = ceil y, fx = x - x0,
//   fy = y - y0;
//   v(i, j) = canvas byte (i, j) / 255, or 1.0 outside the canvas;
//   top = (1 - fx) v(x0, y0) + fx v(x1, y0),
//   bottom = (1 - fx) v(x0, y1) + fx v(x1, y1),
//   value = (1 - fy) top + fy bottom, all in doubles;
//   the byte trunc(255 * value).
// A position beyond the int range (or not a number) has every neighbour
// outside the canvas: white.
std::uint8_t warp_pixel(const CanvasRows& canvas, const Homography& T, std::int64_t c, int r);

// Row r of the warped picture, output columns col_begin .. col_end - 1
// (0 <= col_begin <= col_end <= canvas width), warp_pixel for each, into
// out[0 .. col_end - col_begin); nothing else of `out` is written. The canvas
// is mostly long runs of pure black and white, which are filled a run at a
// time. Safe to call for different rows at once.
void warp_row(const CanvasRows& canvas, const Homography& T, int r, std::int64_t col_begin,
              std::int64_t col_end, std::uint8_t* out);

}  // namespace lenvra
