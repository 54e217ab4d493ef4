#include "interlace/interlaced_rows.h"

#include <cstring>
#include <exception>
#include <vector>

#include "interlace/view_modes.h"

namespace lenvra {

InterlacedRows::InterlacedRows(const InterlaceJob& job, const InterlacePlan& plan, const ViewRows& views,
                               toolkit::Toolkit& tk)
    : inter_(job.lpic, plan.nim, plan.mode, job.fh, job.fw, job.marginv, job.ppi, job.vppi, job.tpos, job.nsteps, tk,
             Interlace::Canvas::GeometryOnly),
      views_(views),
      background_(inter_.background_row()),
      at_(inter_.placement(views.width(), views.height())),
      calibration_(background_.width(), background_.channels(), job.lpic * inter_.cs, job.ppi) {
    inter_.int_ncells = views.width();
    interlacer_.emplace(background_.width(), background_.channels(), views.width(), views.count(), inter_.cpw,
                        at_.hor_offset);
    if (job.nsteps >= 1)
        targets_.emplace(inter_, background_.width(), inter_.canvas_heightp, job.nsteps, job.a, job.d);
    inter_.note_calibration(calibration_.rfactor(), job.ppi);
}

void InterlacedRows::draw_rows(int y0, int y1, std::uint8_t* out, std::size_t row_bytes,
                               const std::function<void()>& alongside) const {
    const int nim = views_.count();
    const int ch = background_.channels();
    const std::size_t canvas_bytes = background_.row_bytes();
    const std::size_t view_bytes = static_cast<std::size_t>(views_.width()) * ch;
    const bool identity = calibration_.identity();
    std::exception_ptr alongside_error;
#pragma omp parallel if (y1 - y0 > 1)
    {
        if (alongside) {
#pragma omp single nowait
            {
                try {
                    alongside();
                } catch (...) {
                    alongside_error = std::current_exception();
                }
            }
        }
        // Per thread: the canvas row (unless the calibration keeps it as it
        // is, when the final row is the canvas row), each view's row and its
        // widened copy, the calibration's line.
        std::vector<std::uint8_t> canvas(identity ? 0 : canvas_bytes);
        std::vector<ViewRows::Scratch> scratch(static_cast<std::size_t>(nim));
        std::vector<std::vector<std::uint8_t>> widened(static_cast<std::size_t>(nim));
        std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(nim));
        const std::vector<std::int64_t> limit(static_cast<std::size_t>(nim), views_.width());
        std::vector<std::uint8_t> line = identity ? std::vector<std::uint8_t>() : calibration_.make_line();
        // Dynamic: the thread that ran `alongside` takes the rows left.
#pragma omp for schedule(dynamic, 4)
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* final_row = out + static_cast<std::size_t>(y - y0) * row_bytes;
            std::uint8_t* row = identity ? final_row : canvas.data();
            std::memcpy(row, background_.row(0), canvas_bytes);
            const std::int64_t r = y - at_.ver_offset;
            if (r >= 0 && r < views_.height()) {
                for (int j = 0; j < nim; ++j) {
                    const std::size_t k = static_cast<std::size_t>(j);
                    rows[k] = views_.row(j, static_cast<int>(r), scratch[k]);
                    const int from = channels(views_.mode(j));
                    if (from != ch) {
                        widened[k].resize(view_bytes);
                        widen_row(rows[k], from, widened[k].data(), ch, views_.width());
                        rows[k] = widened[k].data();
                    }
                }
                interlacer_->lay(row, rows.data(), limit.data());
            }
            if (targets_) targets_->paste(row, y);
            if (!identity) calibration_.resample(row, final_row, line);
        }
    }
    if (alongside_error) std::rethrow_exception(alongside_error);
}

std::uint64_t InterlacedRows::thread_bytes(const InterlacePlan& plan) {
    const std::uint64_t ch = static_cast<std::uint64_t>(channels(plan.mode));
    const std::uint64_t canvas_row = static_cast<std::uint64_t>(plan.canvas_width) * ch;
    // Each view's row made by the height pass, its widened copy and the
    // pass's sums; the calibration's line is about twice a canvas row.
    const std::uint64_t view_rows = static_cast<std::uint64_t>(plan.nim) *
                                    (2 * static_cast<std::uint64_t>(plan.view_width) * ch + 2048 * sizeof(double));
    return 3 * canvas_row + view_rows;
}

}  // namespace lenvra
