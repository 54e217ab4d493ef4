// The warp as a whole-image stage: every row of the crop through warp_row.
#include "support/staged_warp.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "image/checked_size.h"

namespace lenvra {

// The result holds pointers into the canvas, not copies, so the canvas must outlive it and stay
// unchanged. One byte per pixel is assumed: the comparison covers width bytes.
CanvasRows canvas_rows(const Image& canvas) {
    CanvasRows rows{canvas.width(), canvas.height(), {}};
    rows.rows.resize(static_cast<std::size_t>(canvas.height()));
    const std::size_t n = static_cast<std::size_t>(canvas.width());
    for (int j = 0; j < canvas.height(); ++j) {
        const std::uint8_t* row = canvas.row(j);
        // A row equal to the one above shares its bytes, so that the warp
        // sees the repeats.
        if (j > 0 && std::memcmp(row, rows.rows[static_cast<std::size_t>(j - 1)], n) == 0)
            row = rows.rows[static_cast<std::size_t>(j - 1)];
        rows.rows[static_cast<std::size_t>(j)] = row;
    }
    return rows;
}

Image warp_image(const Image& canvas, const Homography& T, const Box& crop) {
    if (canvas.mode() != Mode::L)
        throw std::invalid_argument("warp: the canvas must be a grey (\"L\") image, not \"" +
                                    mode_name(canvas.mode()) + "\"");
    Image out(checked_side(crop.width(), "warp", "the cropped width"),
              checked_side(crop.height(), "warp", "the cropped height"), Mode::L);
    // Only the part of the crop that lies on the canvas is computed. With crop.left at -5,
    // col_begin is 0 and dst starts 5 pixels into the output row, leaving those 5 as the
    // constructor set them.
    const std::int64_t col_begin = std::max<std::int64_t>(crop.left, 0);
    const std::int64_t col_end = std::min<std::int64_t>(crop.right, canvas.width());
    const std::int64_t row_begin = std::max<std::int64_t>(crop.top, 0);
    const std::int64_t row_end = std::min<std::int64_t>(crop.bottom, canvas.height());
    if (col_begin >= col_end || row_begin >= row_end) return out;
    const CanvasRows rows = canvas_rows(canvas);

#pragma omp parallel for schedule(dynamic, 8)
    // Each pass writes just its own output row and reads the shared rows, so the order in which
    // threads take them has no effect.
    for (std::int64_t r = row_begin; r < row_end; ++r) {
        std::uint8_t* dst = out.row(static_cast<int>(r - crop.top)) + (col_begin - crop.left);
        warp_row(rows, T, static_cast<int>(r), col_begin, col_end, dst);
    }
    return out;
}

void warp(PatternJob& job) {
    if (!job.inter) throw std::logic_error("warp: the job has no canvas");
    // The plan is taken from the job while the canvas is still in place. warp_image builds a
    // separate image, so its source stays intact until the assignment replaces it.
    const WarpPlan plan = warp_plan(job);
    job.inter->im = warp_image(job.inter->im, plan.T, plan.crop);
}

}  // namespace lenvra
