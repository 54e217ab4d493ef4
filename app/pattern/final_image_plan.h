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
#include "pattern/pattern_job.h"
#include "toolkit/toolkit.h"

namespace lenvra {

// The final image as a source of rows, in mode L.
class FinalImagePlan : public RowSource {
public:
    // Plans the job (its geometry already derived, npw and nph the canvas
    // size). Refuses like the stages (the annotation's error box, then
    // JobRefused). job.inter becomes the canvas's geometry without pixels, its
    // cs, lpic and ncells as the calibrated stages leave them.
    FinalImagePlan(PatternJob& job, toolkit::Toolkit& tk);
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
