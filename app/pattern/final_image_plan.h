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
#include "image/row_source.h"
#include "pattern/annotation_layout.h"
#include "pattern/pattern_job.h"

namespace lenvra {

// The final image as a source of rows, in mode L.
class FinalImagePlan : public RowSource {
public:
    // Plans the job of a preflight (pattern_preflight.h), drawing the
    // annotation from its measured plan, which is used up. job.inter must
    // hold the canvas's geometry without pixels (pattern_canvas with
    // Canvas::GeometryOnly) for the preflight's canvas_width x nph; its cs,
    // lpic and ncells become what the calibrated stages leave. Shows nothing:
    // the preflight has refused what cannot be planned.
    FinalImagePlan(PatternJob& job, AnnotationPlan annotation);
    ~FinalImagePlan() override;
    FinalImagePlan(FinalImagePlan&&) noexcept;

    int width() const override;
    int height() const override;
    Mode mode() const override { return Mode::L; }

    // Draws final rows y0 .. y1 - 1 as RowSource::draw_rows says; rows
    // outside the image throw std::out_of_range.
    void draw_rows(int y0, int y1, std::uint8_t* out, std::size_t stride,
                   const std::function<void()>& alongside) const override;

private:
    struct Parts;
    std::unique_ptr<const Parts> parts_;
};

}  // namespace lenvra
