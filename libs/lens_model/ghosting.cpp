// Each view's own-frame share of what is seen at its angle (ghosting.h).
#include "lens_model/ghosting.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "seq2print/calibrate.h"
#include "seq2print/lens_grid_sampler.h"

namespace lenvra {

namespace {

constexpr double kMmPerInch = 25.4;

// C++ division rounds toward zero, so 1 is taken off when there is a remainder and the signs
// differ: -1 / 4 gives 0, floor_div(-1, 4) gives -1 and mod(-1, 4) gives 3. Columns left of the
// frame offset need this.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
std::int64_t mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

}  // namespace

FrameShares::FrameShares(const InterlaceLayout& l) : layout_(l) {
    if (l.views < 1 || l.column < 1 || l.cell != l.views * l.column || l.canvas_width < 2 || l.frame_cells < 0 ||
        !(l.lpic > 0) || !(l.density > 0))
        throw std::invalid_argument("interlace layout: not a canvas the interlacing library makes");
    // Built for nearest sampling as well, because the print width comes from it in both cases.
    const CenteredRowResampler bicubic(l.canvas_width, 1, l.lpic * l.cell, l.density);
    print_width_ = bicubic.out_width();
    std::optional<LensGridSampler> nearest;
    if (l.nearest) {
        nearest.emplace(l.canvas_width, 1, l.cell, l.lpic, l.density, print_width_, l.phase);
        lens_offset_ = l.phase;
    } else {
        // Both halves are resampled outward from the split by rfactor: canvas
        // column 0 lands that far left of the print's middle.
        const double rf = bicubic.rfactor();
        // The numerator is in print pixels and cell * rf is one lens in print pixels. With a
        // canvas of 100, rf 1.5, a print of 151 and a cell of 10 this is (75.5 - 75) / 15, about
        // 0.033 lenses.
        lens_offset_ = (print_width_ / 2.0 - (l.canvas_width / 2) * rf) / (l.cell * rf);
    }
    shares_.assign(static_cast<std::size_t>(l.views) * print_width_, 0.0f);
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(l.canvas_width));
    std::vector<std::uint8_t> printed(static_cast<std::size_t>(print_width_));
    std::vector<std::uint8_t> line = bicubic.make_line();
    const std::int64_t frame_end = l.frame_offset + std::int64_t{l.frame_cells} * l.cell;
    for (int j = 0; j < l.views; ++j) {
        for (int c = 0; c < l.canvas_width; ++c) {
            const bool on_frame = c >= l.frame_offset && c < frame_end;
            // With 4 views, column 2 and offset 3, canvas columns 3 and 4 belong to frame 0,
            // column 9 to frame 3, and column 11 starts frame 0 again. Margins stay 0 for every
            // frame, which is how they are recognised later.
            canvas[c] = on_frame && mod(floor_div(c - l.frame_offset, l.column), l.views) == j ? 255 : 0;
        }
        if (nearest)
            nearest->resample(canvas.data(), printed.data());
        else
            bicubic.resample(canvas.data(), printed.data(), line);
        for (int x = 0; x < print_width_; ++x)
            shares_[static_cast<std::size_t>(j) * print_width_ + x] = printed[x] / 255.0f;
    }
    // Bicubic lobes make the shares of a column sum a little off 1 where
    // frames meet; within the frames they are made to sum to 1.
    for (int x = 0; x < print_width_; ++x) {
        float sum = 0;
        for (int j = 0; j < l.views; ++j) sum += shares_[static_cast<std::size_t>(j) * print_width_ + x];
        // Columns at or below 0.9 are mostly margin and keep their low sum, so that
        // ghosting_figures can still tell them from columns that lie on the frames.
        if (sum > 0.9f)
            for (int j = 0; j < l.views; ++j) shares_[static_cast<std::size_t>(j) * print_width_ + x] /= sum;
    }
}

int FrameShares::frame_at_column(int k) const {
    // The middle of view column k is counted from a lens boundary at canvas column 0, while the
    // frames start at frame_offset. With column 2, 4 views and offset 3, k = 0 has its middle at
    // 1, so floor_div(-2, 2) is -1 and the frame is 3.
    const std::int64_t middle = std::int64_t{k} * layout_.column + layout_.column / 2;
    return static_cast<int>(mod(floor_div(middle - layout_.frame_offset, layout_.column), layout_.views));
}

// Follows the lenses across the print for each view angle and adds up the own frame's part of
// their apertures. The number of views must be the one the shares were made with, as it indexes
// them directly.
std::vector<double> ghosting_figures(const FrameShares& shares, const LensSheet& sheet, int views) {
    std::vector<double> figures;
    for (int k = 0; k < views; ++k) {
        const LensView view(sheet, Viewer{.angle_deg = view_angle_deg(sheet, k, views)});
        const int frame = shares.frame_at_column(k);
        double own = 0, total = 0;
        const double density = shares.density_per_mm();
        const double half = sheet.aperture * view.pitch_mm() / 2;
        const std::int64_t first = view.lens_at(0), last = view.lens_at(shares.print_width() / density);
        for (std::int64_t lens = first; lens <= last; ++lens) {
            const double at = view.seen_position(lens) * density;
            double lo = at - half * density, hi = at + half * density;
            // An aperture of 0 would give every column a weight of 0; the tiny width leaves the
            // column under the seen point to decide.
            if (hi - lo < 1e-9) hi = lo + 1e-9;
            const int x0 = static_cast<int>(std::floor(lo)), x1 = static_cast<int>(std::ceil(hi));
            if (x0 < 0 || x1 > shares.print_width()) continue;
            double lens_own = 0, lens_frames = 0;
            for (int x = x0; x < x1; ++x) {
                // The weight is the overlap in pixels: an aperture from 3.25 to 5.5 takes 0.75 of
                // column 3, all of column 4 and 0.5 of column 5.
                const double w = std::min<double>(hi, x + 1) - std::max<double>(lo, x);
                double on_frames = 0;
                for (int j = 0; j < views; ++j) on_frames += shares.share(j, x);
                // The small tolerance allows for float rounding in the normalised shares. One
                // column short of it drops the whole lens: -1 marks it, and what it had gathered
                // so far is not added.
                if (on_frames < 0.999) {
                    lens_frames = -1;
                    break;
                }
                lens_own += w * shares.share(frame, x);
                lens_frames += w;
            }
            if (lens_frames <= 0) continue;
            own += lens_own;
            total += lens_frames;
        }
        if (total <= 0) throw std::invalid_argument("ghosting: no lens of the print lies wholly on the frames");
        figures.push_back(own / total);
    }
    return figures;
}

}  // namespace lenvra
