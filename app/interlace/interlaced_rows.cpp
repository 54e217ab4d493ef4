#include "interlace/interlaced_rows.h"

#include <cstring>
#include <vector>

#include "image/parallel_rows.h"
#include "interlace/view_modes.h"

namespace lenvra {

InterlacedRows::InterlacedRows(const InterlaceJob& job, const InterlacePlan& plan, const ViewRows& views,
                               toolkit::Toolkit& tk)
    : inter_(job.lpic, plan.nim, plan.mode, job.fh, job.fw, job.marginv, job.ppi, job.vppi, job.tpos, job.nsteps, tk,
             Interlace::Canvas::GeometryOnly),
      views_(views),
      background_(inter_.background_row()),
      at_(inter_.placement(views.width(), views.height())),
      calibration_(background_.width(), background_.channels(), job.lpic * inter_.cs, job.ppi,
                   white_of(plan.mode).v[0]) {
    inter_.int_ncells = views.width();
    interlacer_.emplace(background_.width(), background_.channels(), views.width(), views.count(), inter_.cpw,
                        at_.hor_offset);
    if (job.nsteps >= 1)
        targets_.emplace(inter_, background_.width(), inter_.canvas_heightp, job.nsteps, job.a, job.d);
    if (job.sampling == "nearest") {
        nearest_.emplace(background_.width(), background_.channels(), inter_.cpw * inter_.nim, job.lpic, job.ppi,
                         calibration_.out_width(), job.phase);
        // The lens is then exactly ppi / lpic printed columns.
        inter_.note_calibration(job.ppi / (job.lpic * inter_.cs), job.ppi);
    } else {
        inter_.note_calibration(calibration_.rfactor(), job.ppi);
    }
}

void InterlacedRows::draw_rows(int y0, int y1, std::uint8_t* out, std::size_t row_bytes,
                               const std::function<void()>& alongside) const {
    const int nim = views_.count();
    const int ch = background_.channels();
    const std::size_t canvas_bytes = background_.row_bytes();
    const std::size_t view_bytes = static_cast<std::size_t>(views_.width()) * ch;
    const bool identity = nearest_ ? nearest_->identity() : calibration_.identity();
    // Per thread: the canvas row (unless the calibration keeps it as it is,
    // when the final row is the canvas row), each view's row and its widened
    // copy, the calibration's line.
    struct Scratch {
        std::vector<std::uint8_t> canvas;
        std::vector<ViewRows::Scratch> views;
        std::vector<std::vector<std::uint8_t>> widened;
        std::vector<const std::uint8_t*> rows;
        std::vector<std::uint8_t> line;
    };
    const std::vector<std::int64_t> limit(static_cast<std::size_t>(nim), views_.width());
    draw_rows_alongside(
        y0, y1, alongside,
        [&] {
            const std::size_t n = static_cast<std::size_t>(nim);
            return Scratch{std::vector<std::uint8_t>(identity ? 0 : canvas_bytes),
                           std::vector<ViewRows::Scratch>(n),
                           std::vector<std::vector<std::uint8_t>>(n),
                           std::vector<const std::uint8_t*>(n),
                           identity || nearest_ ? std::vector<std::uint8_t>() : calibration_.make_line()};
        },
        [&](int y, Scratch& s) {
            std::uint8_t* final_row = out + static_cast<std::size_t>(y - y0) * row_bytes;
            std::uint8_t* row = identity ? final_row : s.canvas.data();
            std::memcpy(row, background_.row(0), canvas_bytes);
            const std::int64_t r = y - at_.ver_offset;
            if (r >= 0 && r < views_.height()) {
                for (int j = 0; j < nim; ++j) {
                    const std::size_t k = static_cast<std::size_t>(j);
                    s.rows[k] = views_.row(j, static_cast<int>(r), s.views[k]);
                    const int from = channels(views_.mode(j));
                    if (from != ch) {
                        s.widened[k].resize(view_bytes);
                        widen_row(s.rows[k], from, s.widened[k].data(), ch, views_.width());
                        s.rows[k] = s.widened[k].data();
                    }
                }
                interlacer_->lay(row, s.rows.data(), limit.data());
            }
            if (targets_) targets_->paste(row, y);
            if (identity) return;
            if (nearest_)
                nearest_->resample(row, final_row);
            else
                calibration_.resample(row, final_row, s.line);
        });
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
