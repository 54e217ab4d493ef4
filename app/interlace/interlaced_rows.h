// The final image of an interlacing job made a band of rows at a time from
// the kept views, never holding the canvas whole: each row goes through the
// library's row forms of the job's steps (the background grating, the views
// laid by RowInterlacer, the hairline targets, the calibration) and comes out
// as the same bytes as the row of the canvas built whole and calibrated. With
// sampling "nearest" the last step is the lens grid's sampling in place of
// the calibration, to the same width.
//
// With horizontal lenses the canvas is the library's turned a quarter, made
// without turning any image: each of its rows lies along one lens slot, so it
// is one view's row (or the grating's colour there), the targets' column
// across it; the calibration then works down the columns (a final row is a
// blend of a few canvas rows: CenteredColumnResampler) or, with "nearest",
// each final row is the canvas row under it in the lens grid.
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
#include "seq2print/turned_view_rows.h"
#include "toolkit/toolkit.h"

namespace lenvra {

// The final image as a source of rows, in the plan's mode.
class InterlacedRows : public RowSource {
public:
    // `views` must outlive this object; their modes are widened to the
    // plan's. Vertical lenses take ViewRows, horizontal ones TurnedViewRows
    // (std::invalid_argument for the other). Fails as Interlace's
    // constructor does.
    InterlacedRows(const InterlaceJob& job, const InterlacePlan& plan, const ViewRows& views, toolkit::Toolkit& tk);
    InterlacedRows(const InterlaceJob& job, const InterlacePlan& plan, const TurnedViewRows& views,
                   toolkit::Toolkit& tk);

    int width() const override { return width_; }
    int height() const override { return height_; }
    Mode mode() const override { return inter_.mode; }
    // The canvas's geometry in the library's terms (lens lines down its
    // columns, so turned a quarter for horizontal lenses), its cell size and
    // pitch as the calibration leaves them.
    const Interlace& canvas() const { return inter_; }

    // Rows [y0, y1) of the final image, as RowSource::draw_rows says.
    void draw_rows(int y0, int y1, std::uint8_t* out, std::size_t row_bytes,
                   const std::function<void()>& alongside) const override;

    // The bytes of one thread's row buffers, for memory estimates.
    static std::uint64_t thread_bytes(const InterlacePlan& plan);

private:
    InterlacedRows(const InterlaceJob& job, const InterlacePlan& plan, const ViewRows* views,
                   const TurnedViewRows* turned, toolkit::Toolkit& tk);
    struct LineScratch;
    void draw_vertical(int y0, int y1, std::uint8_t* out, std::size_t row_bytes,
                       const std::function<void()>& alongside) const;
    void draw_horizontal(int y0, int y1, std::uint8_t* out, std::size_t row_bytes,
                         const std::function<void()>& alongside) const;
    // Horizontal lenses: canvas row r (a position across the lenses) into `out`.
    void lens_line(std::int64_t r, std::uint8_t* out, LineScratch& s) const;

    bool horizontal_ = false;
    Interlace inter_;  // the geometry only
    const ViewRows* views_ = nullptr;          // vertical lenses
    const TurnedViewRows* turned_ = nullptr;   // horizontal lenses
    Image background_;  // one row of the grating: across the lenses
    Interlace::Placement at_;  // in the library's terms: hor_offset across the lenses
    int width_ = 0, height_ = 0;
    std::optional<RowInterlacer> interlacer_;  // vertical lenses
    std::optional<TargetRows> targets_;
    std::optional<CenteredRowResampler> calibration_;         // vertical lenses
    std::optional<CenteredColumnResampler> column_calibration_;  // horizontal lenses
    std::optional<LensGridSampler> nearest_;  // sampling "nearest": used in place of the calibration
};

}  // namespace lenvra
