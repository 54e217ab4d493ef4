// The final image of an interlacing job made a band of rows at a time from
// the kept views, never holding the canvas whole: each row goes through the
// library's row forms of the job's steps (the background grating, the views
// laid by RowInterlacer, the hairline targets, the calibration) and comes out
// as the same bytes as the row of the canvas built whole and calibrated. With
// sampling "nearest" the last step is the lens grid's sampling in place of
// the calibration, to the same width.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "image/image.h"
#include "image/row_source.h"
#include "interlace/interlace_job.h"
#include "interlace/interlace_plan.h"
#include "seq2print/calibrate.h"
#include "seq2print/hairline_targets.h"
#include "seq2print/interlace.h"
#include "seq2print/lens_grid_sampler.h"
#include "seq2print/sequence_reader.h"
#include "toolkit/toolkit.h"

namespace lenvra {

// The final image as a source of rows, in the plan's mode.
class InterlacedRows : public RowSource {
public:
    // `views` must outlive this object; their modes are widened to the
    // plan's. Fails as Interlace's constructor does.
    InterlacedRows(const InterlaceJob& job, const InterlacePlan& plan, const ViewRows& views, toolkit::Toolkit& tk);

    int width() const override { return calibration_.out_width(); }
    int height() const override { return inter_.canvas_heightp; }
    Mode mode() const override { return inter_.mode; }
    // The canvas's geometry, its cell size and pitch as the calibration leaves them.
    const Interlace& canvas() const { return inter_; }

    // Rows [y0, y1) of the final image, as RowSource::draw_rows says.
    void draw_rows(int y0, int y1, std::uint8_t* out, std::size_t row_bytes,
                   const std::function<void()>& alongside) const override;

    // The bytes of one thread's row buffers, for memory estimates.
    static std::uint64_t thread_bytes(const InterlacePlan& plan);

private:
    Interlace inter_;  // the geometry only
    const ViewRows& views_;
    Image background_;  // one row of the grating
    Interlace::Placement at_;
    std::optional<RowInterlacer> interlacer_;
    std::optional<TargetRows> targets_;
    CenteredRowResampler calibration_;
    std::optional<LensGridSampler> nearest_;  // sampling "nearest": used in place of calibration_
};

}  // namespace lenvra
