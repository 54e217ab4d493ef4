// The warp as a whole-image stage, the reference the row-drawn pattern is
// checked against: the canvas image in, the warped and cropped image out.
#pragma once

#include "image/image.h"
#include "pattern/pattern_job.h"
#include "pattern/warp_geometry.h"
#include "pattern/warp_row.h"

namespace lenvra {

// The rows of `canvas`; a row equal to the one above it shares that row's
// bytes, as the pattern's own canvas rows do.
CanvasRows canvas_rows(const Image& canvas);

// The warped picture inside `crop`: output pixel (c, r) with 0 <= c < canvas
// width is warp_pixel's, columns outside the canvas are black. The result is
// crop.width() x crop.height(), mode "L". Rows are computed in parallel; the
// bytes do not depend on the number of threads. Throws std::invalid_argument
// for a canvas that is not grey.
Image warp_image(const Image& canvas, const Homography& T, const Box& crop);

// The stage: replaces job.inter->im by the warped, cropped picture. Reads
// canvas_width, nph, shift, pattern_mode, framewp and cell_size; writes
// nothing else.
void warp(PatternJob& job);

}  // namespace lenvra
