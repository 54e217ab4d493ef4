// The interlacing job's steps as whole images, called one after the other as
// the library's staged API describes them: the reference that the row-drawn
// job is checked against, byte for byte.
#pragma once

#include "image/image.h"
#include "interlace/interlace_job.h"
#include "toolkit/toolkit.h"

namespace lenvra {

// Pixel (x, y) of `image` at (y, x): the image turned about its diagonal.
Image transposed(const Image& image);

// The job's final image in `canvas` mode: the views read whole (readim),
// widened to the canvas's mode, laid on the Interlace canvas, the hairline
// targets pasted, and the canvas calibrated (sampling "bicubic") or each
// row sampled on the lens grid (LensGridSampler, sampling "nearest").
// With horizontal lenses the same steps on the print turned a quarter: each
// file transposed and resized as readim resizes one, the canvas of
// lens_canvas_request, the result transposed back.
Image staged_interlace(const InterlaceJob& job, Mode canvas, toolkit::Toolkit& tk);

}  // namespace lenvra
