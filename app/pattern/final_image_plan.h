// The pattern's final image as a plan of regions, laid out before its first
// pixel and then drawn a band of rows at a time, each pixel once:
//
//   margins:   stripes | target |   stripes   | target |   stripes | target
//              stripes |  +-----------------------------------+  | stripes
//                      |  | header                            |  |
//                      |  | pattern (warped canvas) | sides   |  |
//                      |  +-----------------------------------+  |
//   then each row resampled to the printing density (calibration).
//
// The interlaced canvas never exists whole: its rows are one grating row and
// one row with the view sequence laid on it, so the warp reads a table of
// row pointers. The annotation's sides (rulers, label columns) and the margin
// targets are made as their distinct rows (they are mostly one row repeated
// down a column), the header is a few rows, the stripes are one row. A band
// of final rows is drawn by composing each margins row from these parts
// (straight into the output when calibration keeps the width) and resampling
// it. The rules are the stages' own (warp_row, the parts of annotation_parts,
// stripe_row and target_rows, CenteredRowResampler), so the bytes equal the
// staged job's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "image/image.h"
#include "pattern/annotation_layout.h"
#include "pattern/pattern_job.h"

namespace lenvra {

class FinalImagePlan {
public:
    // Plans the job of a preflight (pattern_preflight.h), drawing the
    // annotation from its measured plan, which is used up. job.inter must
    // hold the canvas's geometry without pixels (pattern_canvas with
    // Canvas::GeometryOnly) for the preflight's canvas_width x nph; its cs,
    // lpic and ncells become what the calibrated stages leave. Shows nothing:
    // the preflight has refused what cannot be planned.
    FinalImagePlan(PatternJob& job, AnnotationPlan annotation);
    ~FinalImagePlan();
    FinalImagePlan(FinalImagePlan&&) noexcept;

    int width() const;
    int height() const;

    // Draws final rows y0 .. y1 - 1 into `out`, rows `stride` bytes apart.
    // Rows are drawn in parallel; the bytes do not depend on the number of
    // threads. `alongside`, when given, is run once by one of the drawing
    // threads while the others draw, and that thread then draws too (so
    // that other work shares the threads instead of competing with them);
    // what it throws is thrown after the rows are drawn.
    void draw_rows(int y0, int y1, std::uint8_t* out, std::size_t stride,
                   const std::function<void()>& alongside = {}) const;

private:
    struct Parts;
    std::unique_ptr<const Parts> parts_;
};

// The whole final image, drawn into one allocation.
Image draw_final_image(const FinalImagePlan& plan);

}  // namespace lenvra
