#include "interlace/interlaced_rows.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "image/parallel_rows.h"
#include "interlace/view_modes.h"

namespace lenvra {

namespace {

Interlace canvas_of(const InterlaceJob& job, const InterlacePlan& plan, toolkit::Toolkit& tk) {
    const CanvasRequest r = lens_canvas_request(job, plan.nim);
    return Interlace(r.lpic, r.nim, plan.mode, r.frameh, r.framew, r.marginv, r.printden, r.printdenv, r.tpos,
                     r.nsteps, tk, Interlace::Canvas::GeometryOnly);
}

}  // namespace

InterlacedRows::InterlacedRows(const InterlaceJob& job, const InterlacePlan& plan, const ViewRows& views,
                               toolkit::Toolkit& tk)
    : InterlacedRows(job, plan, &views, nullptr, tk) {}

InterlacedRows::InterlacedRows(const InterlaceJob& job, const InterlacePlan& plan, const TurnedViewRows& views,
                               toolkit::Toolkit& tk)
    : InterlacedRows(job, plan, nullptr, &views, tk) {}

InterlacedRows::InterlacedRows(const InterlaceJob& job, const InterlacePlan& plan, const ViewRows* views,
                               const TurnedViewRows* turned, toolkit::Toolkit& tk)
    : horizontal_(job.horizontal()),
      inter_(canvas_of(job, plan, tk)),
      views_(views),
      turned_(turned),
      background_(inter_.background_row()) {
    if (horizontal_ != (turned != nullptr))
        throw std::invalid_argument(horizontal_ ? "interlaced rows: horizontal lenses read their views turned"
                                                : "interlaced rows: vertical lenses read their views as ViewRows");
    // The library's terms: its width is across the lenses, its height along.
    const int across = background_.width();
    const int along = inter_.canvas_heightp;
    const double across_den = horizontal_ ? job.vppi : job.ppi;
    const int view_cells = horizontal_ ? turned->height() : views->width();
    const int view_along = horizontal_ ? turned->width() : views->height();
    at_ = inter_.placement(view_cells, view_along);
    inter_.int_ncells = view_cells;
    if (job.nsteps >= 1) targets_.emplace(inter_, across, along, job.nsteps, job.a, job.d);
    int out_across = 0;
    double rfactor = 1.0;
    if (horizontal_) {
        column_calibration_.emplace(across, job.lpic * inter_.cs, across_den);
        out_across = column_calibration_->out_height();
        rfactor = column_calibration_->rfactor();
    } else {
        interlacer_.emplace(across, background_.channels(), views->width(), views->count(), inter_.cpw,
                            at_.hor_offset);
        calibration_.emplace(across, background_.channels(), job.lpic * inter_.cs, across_den,
                             white_of(plan.mode).v[0]);
        out_across = calibration_->out_width();
        rfactor = calibration_->rfactor();
    }
    if (job.sampling == "nearest") {
        nearest_.emplace(across, background_.channels(), inter_.cpw * inter_.nim, job.lpic, across_den, out_across,
                         job.phase);
        // The lens is then exactly the density across / lpic printed pixels.
        inter_.note_calibration(across_den / (job.lpic * inter_.cs), across_den);
    } else {
        inter_.note_calibration(rfactor, across_den);
    }
    width_ = horizontal_ ? along : out_across;
    height_ = horizontal_ ? out_across : along;
}

void InterlacedRows::draw_rows(int y0, int y1, std::uint8_t* out, std::size_t row_bytes,
                               const std::function<void()>& alongside) const {
    if (horizontal_)
        draw_horizontal(y0, y1, out, row_bytes, alongside);
    else
        draw_vertical(y0, y1, out, row_bytes, alongside);
}

void InterlacedRows::draw_vertical(int y0, int y1, std::uint8_t* out, std::size_t row_bytes,
                                   const std::function<void()>& alongside) const {
    const ViewRows& views = *views_;
    const int nim = views.count();
    const int ch = background_.channels();
    const std::size_t canvas_bytes = background_.row_bytes();
    const std::size_t view_bytes = static_cast<std::size_t>(views.width()) * ch;
    const bool identity = nearest_ ? nearest_->identity() : calibration_->identity();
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
    const std::vector<std::int64_t> limit(static_cast<std::size_t>(nim), views.width());
    draw_rows_alongside(
        y0, y1, alongside,
        [&] {
            const std::size_t n = static_cast<std::size_t>(nim);
            return Scratch{std::vector<std::uint8_t>(identity ? 0 : canvas_bytes),
                           std::vector<ViewRows::Scratch>(n),
                           std::vector<std::vector<std::uint8_t>>(n),
                           std::vector<const std::uint8_t*>(n),
                           identity || nearest_ ? std::vector<std::uint8_t>() : calibration_->make_line()};
        },
        [&](int y, Scratch& s) {
            std::uint8_t* final_row = out + static_cast<std::size_t>(y - y0) * row_bytes;
            std::uint8_t* row = identity ? final_row : s.canvas.data();
            std::memcpy(row, background_.row(0), canvas_bytes);
            const std::int64_t r = y - at_.ver_offset;
            if (r >= 0 && r < views.height()) {
                for (int j = 0; j < nim; ++j) {
                    const std::size_t k = static_cast<std::size_t>(j);
                    s.rows[k] = views.row(j, static_cast<int>(r), s.views[k]);
                    const int from = channels(views.mode(j));
                    if (from != ch) {
                        s.widened[k].resize(view_bytes);
                        widen_row(s.rows[k], from, s.widened[k].data(), ch, views.width());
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
                calibration_->resample(row, final_row, s.line);
        });
}

// A thread's canvas rows of horizontal lenses: the view row being read and
// its widened copy, and the last canvas rows made, kept for the final rows
// next to them (a final row of the calibration reads a few canvas rows, and
// its neighbours mostly the same ones).
struct InterlacedRows::LineScratch {
    ViewRows::Scratch view;
    std::vector<std::uint8_t> widened;
    struct Kept {
        std::int64_t row = -1;
        std::uint64_t used = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Kept> kept;
    std::uint64_t clock = 0;
    std::vector<const std::uint8_t*> taps;
    std::vector<double> acc;
};

namespace {

// Pixels [x0, x1) of `line` in one colour: the first pixel, then doubling copies.
void fill_colour(std::uint8_t* line, std::int64_t x0, std::int64_t x1, const std::uint8_t* colour, std::size_t c) {
    if (x1 <= x0) return;
    std::uint8_t* at = line + static_cast<std::size_t>(x0) * c;
    const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * c;
    std::memcpy(at, colour, c);
    for (std::size_t done = c; done < bytes; done *= 2) std::memcpy(at + done, at, std::min(done, bytes - done));
}

}  // namespace

void InterlacedRows::lens_line(std::int64_t r, std::uint8_t* out, LineScratch& s) const {
    const int ch = background_.channels();
    const std::size_t c = static_cast<std::size_t>(ch);
    const std::int64_t along = inter_.canvas_heightp;
    // The grating: one colour along the whole slot, where no view covers it.
    const std::uint8_t* colour = background_.row(0) + static_cast<std::size_t>(r) * c;
    std::int64_t x0 = 0, x1 = 0;  // the view's pixels on the line
    // The views: slot s of the laid sequence is view s % nim's row s / nim,
    // laid from along-position ver_offset.
    const std::int64_t from = r - at_.hor_offset;
    if (from >= 0) {
        const std::int64_t slot = from / inter_.cpw;
        const std::int64_t lens = slot / inter_.nim;
        const int j = static_cast<int>(slot % inter_.nim);
        if (lens < turned_->height()) {
            const std::uint8_t* row = turned_->row(j, static_cast<int>(lens), s.view);
            const int have = channels(turned_->mode(j));
            if (have != ch) {
                s.widened.resize(static_cast<std::size_t>(turned_->width()) * c);
                widen_row(row, have, s.widened.data(), ch, turned_->width());
                row = s.widened.data();
            }
            x0 = std::max<std::int64_t>(0, at_.ver_offset);
            x1 = std::min<std::int64_t>(along, at_.ver_offset + turned_->width());
            if (x0 < x1)
                std::memcpy(out + static_cast<std::size_t>(x0) * c,
                            row + static_cast<std::size_t>(x0 - at_.ver_offset) * c,
                            static_cast<std::size_t>(x1 - x0) * c);
        }
    }
    if (x1 <= x0) x0 = x1 = along;
    fill_colour(out, 0, x0, colour, c);
    fill_colour(out, x1, along, colour, c);
    if (targets_) targets_->paste_along(out, r);
}

void InterlacedRows::draw_horizontal(int y0, int y1, std::uint8_t* out, std::size_t row_bytes,
                                     const std::function<void()>& alongside) const {
    const std::size_t bytes = static_cast<std::size_t>(width_) * background_.channels();
    const CenteredColumnResampler& cal = *column_calibration_;
    const bool identity = nearest_ ? nearest_->identity() : cal.identity();
    const std::vector<std::uint8_t> white(nearest_ || identity ? 0 : bytes, white_of(background_.mode()).v[0]);
    draw_rows_alongside(
        y0, y1, alongside,
        [&] {
            LineScratch s;
            if (!nearest_ && !identity) {
                s.kept.resize(static_cast<std::size_t>(cal.max_taps()) + 2);
                for (LineScratch::Kept& k : s.kept) k.bytes.resize(bytes);
                s.taps.resize(static_cast<std::size_t>(cal.max_taps()));
            }
            return s;
        },
        [&](int y, LineScratch& s) {
            std::uint8_t* final_row = out + static_cast<std::size_t>(y - y0) * row_bytes;
            if (identity) return lens_line(y, final_row, s);
            if (nearest_) return lens_line(nearest_->source_column(y), final_row, s);
            const CenteredColumnResampler::Taps t = cal.taps(y);
            for (int k = 0; k < t.count; ++k) {
                const std::int32_t r = t.rows[k];
                if (r == CenteredColumnResampler::kWhiteRow) {
                    s.taps[static_cast<std::size_t>(k)] = white.data();
                    continue;
                }
                // A canvas row made before, or made now in the least recently used place.
                auto kept = std::find_if(s.kept.begin(), s.kept.end(), [&](const auto& e) { return e.row == r; });
                if (kept == s.kept.end()) {
                    kept = std::min_element(s.kept.begin(), s.kept.end(),
                                            [](const auto& a, const auto& b) { return a.used < b.used; });
                    lens_line(r, kept->bytes.data(), s);
                    kept->row = r;
                }
                kept->used = ++s.clock;
                s.taps[static_cast<std::size_t>(k)] = kept->bytes.data();
            }
            cal.blend(y, s.taps.data(), bytes, final_row, s.acc);
        });
}

std::uint64_t InterlacedRows::thread_bytes(const InterlacePlan& plan) {
    const std::uint64_t ch = static_cast<std::uint64_t>(channels(plan.mode));
    if (plan.lens == "horizontal") {
        // The kept canvas rows (two more than a final row's taps, at most 9
        // for the densities a canvas allows: more than half a pixel per view
        // and lens), one view row widened by the width pass and its copy
        // widened to the canvas's mode, the blend's sums.
        const std::uint64_t canvas_row = static_cast<std::uint64_t>(plan.canvas_width) * ch;
        return (11 + 2) * canvas_row + 2048 * sizeof(double);
    }
    const std::uint64_t canvas_row = static_cast<std::uint64_t>(plan.canvas_width) * ch;
    // Each view's row made by the height pass, its widened copy and the
    // pass's sums; the calibration's line is about twice a canvas row.
    const std::uint64_t view_rows = static_cast<std::uint64_t>(plan.nim) *
                                    (2 * static_cast<std::uint64_t>(plan.view_width) * ch + 2048 * sizeof(double));
    return 3 * canvas_row + view_rows;
}

}  // namespace lenvra
