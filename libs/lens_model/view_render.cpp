// Drawing the view through a lens sheet, a band of print rows at a time
// (view_render.h).
#include "lens_model/view_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace lenvra {

namespace {

constexpr double kMmPerInch = 25.4;

// The print's rows as the renderer reads them: in place for an image in
// memory, through a window of rows [first, last) refilled in order from a
// row source.
class PrintRows {
public:
    // Only a pointer is kept in either constructor, so the image or source must outlive this
    // object.
    explicit PrintRows(const Image& image) : image_(&image) {}
    explicit PrintRows(const RowSource& source)
        : source_(&source), row_bytes_(static_cast<std::size_t>(source.width()) * channels(source.mode())) {}

    // Makes rows [y0, y1) readable; y0 and y1 never go back.
    void hold(int y0, int y1) {
        if (image_) return;
        if (y0 < first_ || y1 < last_) throw std::logic_error("print rows asked for out of order");
        // Rows shared with the previous window are reused. Going from [10, 20) to [16, 26), rows
        // 16 to 19 are kept: they move to the front and only rows 20 to 25 are drawn. If the new
        // range starts past the old one, nothing is kept.
        const int kept_from = std::max(y0, first_);
        const int kept = std::max(0, last_ - kept_from);
        const std::size_t rows_needed = static_cast<std::size_t>(y1 - y0);
        if (window_.size() < rows_needed * row_bytes_) window_.resize(rows_needed * row_bytes_);
        // Source and target can overlap, hence memmove. It must come before draw_rows, which
        // writes right behind the kept rows.
        if (kept > 0)
            std::memmove(window_.data(), window_.data() + static_cast<std::size_t>(kept_from - first_) * row_bytes_,
                         static_cast<std::size_t>(kept) * row_bytes_);
        const int read_from = y0 + kept;
        if (read_from < y1)
            source_->draw_rows(read_from, y1, window_.data() + static_cast<std::size_t>(kept) * row_bytes_,
                               row_bytes_, {});
        first_ = y0;
        last_ = y1;
    }

    // For a row source, y must lie in the range last given to hold.
    const std::uint8_t* row(int y) const {
        if (image_) return image_->row(y);
        return window_.data() + static_cast<std::size_t>(y - first_) * row_bytes_;
    }

private:
    const Image* image_ = nullptr;
    const RowSource* source_ = nullptr;
    std::size_t row_bytes_ = 0;
    PixelBuffer window_;
    int first_ = 0, last_ = 0;
};

// The print pixels averaged for one point: across pixels [lo, hi), each
// by its overlap; the single pixel under lo when the aperture is nothing.
struct Tap {
    double lo = 0, hi = 0;
};

// The print in terms of the lenses, so that one calculation serves both directions: across is x
// for vertical lenses and y for horizontal ones, along is the other axis.
struct Geometry {
    bool vertical = true;
    int across_pixels = 0, along_pixels = 0;  // the print's size on each axis
    double across_den = 0, along_den = 0;     // pixels per mm
    double centre_across = 0, centre_along = 0;  // mm
    double cos_a = 1, sin_a = 0;
    double half_aperture = 0;                 // mm along the print's across axis
};

// Works out in its constructor what is the same for the whole picture: sizes, sample counts and,
// for an unturned sheet, the taps. Drawing is const after that, so threads can share one renderer.
class Renderer {
public:
    Renderer(int print_width, int print_height, Mode mode, double xres, double yres, const LensSheet& sheet,
             const Viewer& viewer, int width)
        : view_(sheet, viewer), channels_(channels(mode)) {
        if (width < 1) throw std::invalid_argument("view: the picture must be at least 1 pixel wide");
        if (print_width < 1 || print_height < 1) throw std::invalid_argument("view: the print has no pixels");
        if (!(xres > 0) || !(yres > 0) || !std::isfinite(xres) || !std::isfinite(yres))
            throw std::invalid_argument("view: the print's density must be positive");
        const double width_mm = print_width * kMmPerInch / xres;
        const double height_mm = print_height * kMmPerInch / yres;
        out_width_ = width;
        pixel_mm_ = width_mm / width;
        // The height follows the print's proportions, rounded to whole rows, and the row size is
        // then adjusted to cover the print exactly. A print of 100 x 51 mm at width 40 has pixels
        // 2.5 mm wide and 20 rows of 2.55 mm.
        out_height_ = std::max(1, static_cast<int>(std::lround(height_mm / pixel_mm_)));
        pixel_mm_y_ = height_mm / out_height_;

        g_.vertical = sheet.direction == LensDirection::Vertical;
        g_.across_pixels = g_.vertical ? print_width : print_height;
        g_.along_pixels = g_.vertical ? print_height : print_width;
        g_.across_den = (g_.vertical ? xres : yres) / kMmPerInch;
        g_.along_den = (g_.vertical ? yres : xres) / kMmPerInch;
        g_.centre_across = (g_.vertical ? width_mm : height_mm) / 2;
        g_.centre_along = (g_.vertical ? height_mm : width_mm) / 2;
        const double angle = sheet.angle_deg * std::numbers::pi / 180.0;
        g_.cos_a = std::cos(angle);
        g_.sin_a = std::sin(angle);
        // The aperture is measured along the sheet's normal but averaged along the print's axis,
        // which crosses it at a slant: at 60 degrees it covers twice the length.
        g_.half_aperture = sheet.aperture * view_.pitch_mm() / 2 / g_.cos_a;

        const double across_step = g_.vertical ? pixel_mm_ : pixel_mm_y_;
        const double along_step = g_.vertical ? pixel_mm_y_ : pixel_mm_;
        // At least two samples for each lens pitch, up to the limit of 32, so that lenses narrower
        // than an output pixel are averaged instead of skipped. A step of 1 mm over a pitch of 0.4
        // mm takes 5; the 1e-9 stops a rounding error from making that 6.
        across_samples_ = std::clamp(static_cast<int>(std::ceil(2 * across_step / view_.pitch_mm() - 1e-9)), 1, 32);
        // One sample for each print pixel that the output pixel covers along the lenses, at most
        // 4.
        along_samples_ = std::clamp(static_cast<int>(std::ceil(along_step * g_.along_den - 1e-9)), 1, 4);

        // The across positions of every point, once, when they do not depend
        // on the position along the lenses.
        if (g_.sin_a == 0) {
            const int outs = g_.vertical ? out_width_ : out_height_;
            fixed_taps_.resize(static_cast<std::size_t>(outs) * across_samples_);
            for (int o = 0; o < outs; ++o)
                for (int j = 0; j < across_samples_; ++j)
                    fixed_taps_[static_cast<std::size_t>(o) * across_samples_ + j] =
                        tap_at((o + (j + 0.5) / across_samples_) * across_step, 0);
        }
        // How far a seen point lies from the point that shows it, in mm
        // along the print's across axis, with room for the aperture.
        const double extent = g_.vertical ? width_mm : height_mm;
        double largest_shift = 0;
        // The shift changes steadily from one side of the viewer's foot to the other, so its
        // largest size is at an end of the span. The span goes one print extent past both edges
        // because a turned sheet can carry a point beyond them.
        for (double u : {-extent, 0.0, extent, 2 * extent}) {
            const std::int64_t lens = view_.lens_at(u);
            largest_shift = std::max(largest_shift, std::abs(view_.seen_position(lens) - view_.lens_centre(lens)));
        }
        // A point can be half a pitch from its lens's centre, which adds to the shift between
        // centre and seen point. Dividing by the cosine turns both into a distance along the
        // print's axis.
        reach_mm_ = (largest_shift + view_.pitch_mm() / 2) / g_.cos_a + g_.half_aperture;
    }

    int out_width() const { return out_width_; }
    int out_height() const { return out_height_; }

    // The print rows output rows [oy0, oy1) read.
    std::pair<int, int> rows_for(int oy0, int oy1, int print_height) const {
        double lo = oy0 * pixel_mm_y_, hi = oy1 * pixel_mm_y_;
        // Only with horizontal lenses does the seen point move up or down the print, so only then
        // are rows beyond the output's own needed.
        if (!g_.vertical) {
            lo -= reach_mm_;
            hi += reach_mm_;
        }
        const double den = g_.vertical ? g_.along_den : g_.across_den;
        // The two spare rows on each side absorb rounding in the positions.
        const int y0 = std::clamp(static_cast<int>(std::floor(lo * den)) - 2, 0, print_height);
        const int y1 = std::clamp(static_cast<int>(std::ceil(hi * den)) + 2, 0, print_height);
        // Keeps at least one row in the range, as draw_row clamps to [y0, y1 - 1].
        return {y0, std::max(y0 + 1, y1)};
    }

    // An estimate for choosing the band height: 1000 print rows over 300 output rows give 4 + 1 =
    // 5. The reach of horizontal lenses is not counted in it.
    int rows_per_output_row(int print_height) const {
        return static_cast<int>(std::ceil(print_height / static_cast<double>(out_height_))) + 1;
    }

    // Output rows [oy0, oy1) drawn from `rows`, which holds print rows
    // [y0, y1).
    void draw(const PrintRows& rows, int y0, int y1, int oy0, int oy1, Image& out) const {
#pragma omp parallel for schedule(static)
        // Each pass writes its own output row and only reads the shared rows and taps, so the
        // order of the passes does not matter.
        for (int oy = oy0; oy < oy1; ++oy) draw_row(rows, y0, y1, oy, out.row(oy));
    }

private:
    // The aperture, in print pixels along the across axis, that the point
    // at (across, along) mm shows.
    Tap tap_at(double across, double along) const {
        // Turns the point about the print's centre to get its position along the sheet's normal,
        // the axis that LensView measures on.
        const double u = g_.centre_across + (across - g_.centre_across) * g_.cos_a +
                         (along - g_.centre_along) * g_.sin_a;
        // All points over one lens get the same seen position, which makes the lens show one spot
        // across its whole width.
        const double seen = view_.seen_position(view_.lens_at(u));
        // The move from u to the seen point is along the normal; along the print's axis it is
        // longer by 1 / cos_a, so 0.1 mm at 60 degrees becomes 0.2 mm.
        const double at = across + (seen - u) / g_.cos_a;
        return {(at - g_.half_aperture) * g_.across_den, (at + g_.half_aperture) * g_.across_den};
    }

    void draw_row(const PrintRows& rows, int y0, int y1, int oy, std::uint8_t* out) const {
        const int c = channels_;
        const int across_max = g_.across_pixels - 1;
        std::vector<float> acc(static_cast<std::size_t>(c));
        // Each tap adds weights that sum to 1, so dividing by the number of taps gives the mean: 5
        // samples across and 4 along scale by 0.05.
        const float scale = 1.0f / static_cast<float>(across_samples_ * along_samples_);
        const auto add_tap = [&](const Tap& tap, auto&& pixel) {
            const double width = tap.hi - tap.lo;
            const int first = static_cast<int>(std::floor(tap.lo));
            // With no aperture the division by width below would be by zero, so the one pixel
            // counts in full.
            if (!(width > 1e-9)) {
                const std::uint8_t* p = pixel(std::clamp(first, 0, across_max));
                for (int ch = 0; ch < c; ++ch) acc[ch] += p[ch];
                return;
            }
            const int last = static_cast<int>(std::ceil(tap.hi));
            for (int x = first; x < last; ++x) {
                // A tap from 2.5 to 4.5 has width 2 and gives pixels 2, 3 and 4 the weights 0.25,
                // 0.5 and 0.25.
                const float w = static_cast<float>((std::min<double>(tap.hi, x + 1) - std::max<double>(tap.lo, x)) / width);
                // Taps that run past the print repeat its edge pixel, so their weights still sum
                // to 1.
                const std::uint8_t* p = pixel(std::clamp(x, 0, across_max));
                for (int ch = 0; ch < c; ++ch) acc[ch] += w * p[ch];
            }
        };
        for (int ox = 0; ox < out_width_; ++ox) {
            std::fill(acc.begin(), acc.end(), 0.0f);
            if (g_.vertical) {
                for (int jb = 0; jb < along_samples_; ++jb) {
                    const double along = (oy + (jb + 0.5) / along_samples_) * pixel_mm_y_;
                    const int y = std::clamp(static_cast<int>(std::floor(along * g_.along_den)), y0, y1 - 1);
                    // With vertical lenses a tap runs along one print row, so the row is looked up
                    // once for all samples across.
                    const std::uint8_t* r = rows.row(y);
                    const auto pixel = [&](int x) { return r + static_cast<std::size_t>(x) * c; };
                    for (int ja = 0; ja < across_samples_; ++ja) {
                        const double across = (ox + (ja + 0.5) / across_samples_) * pixel_mm_;
                        add_tap(g_.sin_a == 0 ? fixed_taps_[static_cast<std::size_t>(ox) * across_samples_ + ja]
                                              : tap_at(across, along),
                                pixel);
                    }
                }
            } else {
                for (int jb = 0; jb < along_samples_; ++jb) {
                    const double along = (ox + (jb + 0.5) / along_samples_) * pixel_mm_;
                    const int x = std::clamp(static_cast<int>(std::floor(along * g_.along_den)), 0,
                                             g_.along_pixels - 1);
                    // With horizontal lenses a tap runs down the print and each of its pixels is
                    // in another row. The clamp keeps to the rows held for this band, on top of
                    // add_tap's clamp to the print.
                    const auto pixel = [&](int y) {
                        return rows.row(std::clamp(y, y0, y1 - 1)) + static_cast<std::size_t>(x) * c;
                    };
                    for (int ja = 0; ja < across_samples_; ++ja) {
                        const double across = (oy + (ja + 0.5) / across_samples_) * pixel_mm_y_;
                        add_tap(g_.sin_a == 0 ? fixed_taps_[static_cast<std::size_t>(oy) * across_samples_ + ja]
                                              : tap_at(across, along),
                                pixel);
                    }
                }
            }
            // Channels are averaged independently, alpha like the colours. The clamp catches sums
            // that float rounding takes out of the byte range.
            for (int ch = 0; ch < c; ++ch)
                out[static_cast<std::size_t>(ox) * c + ch] =
                    static_cast<std::uint8_t>(std::clamp(std::lround(acc[ch] * scale), 0L, 255L));
        }
    }

    // Built in the initializer list, so its checks of the sheet and viewer have passed before the
    // constructor's body divides by the pitch and the cosine.
    LensView view_;
    int channels_ = 1;
    int out_width_ = 0, out_height_ = 0;
    double pixel_mm_ = 0, pixel_mm_y_ = 0;
    Geometry g_;
    int across_samples_ = 1, along_samples_ = 1;
    std::vector<Tap> fixed_taps_;
    double reach_mm_ = 0;
};

Image render(PrintRows& rows, int print_width, int print_height, Mode mode, double xres, double yres,
             const LensSheet& sheet, const Viewer& viewer, int width, std::size_t band_bytes) {
    if (mode != Mode::L && mode != Mode::RGB && mode != Mode::RGBA)
        throw std::invalid_argument("view: unsupported print mode");
    const Renderer renderer(print_width, print_height, mode, xres, yres, sheet, viewer, width);
    // The pixels can start uninitialized because the bands below cover every output row and
    // draw_row writes each channel of it.
    Image out(renderer.out_width(), renderer.out_height(), shown_mode(mode), Image::uninitialized);
    const std::size_t row_bytes = static_cast<std::size_t>(print_width) * channels(mode);
    // A budget of 3,000,000 bytes with rows of 3000 bytes holds 1000 print rows; at 5 print rows
    // for each output row the band is 200 rows high. A budget of 0 draws the picture in one band.
    const int budget_rows = static_cast<int>(std::max<std::size_t>(1, band_bytes / std::max<std::size_t>(1, row_bytes)));
    const int band = band_bytes == 0 ? out.height()
                               : std::max(1, budget_rows / std::max(1, renderer.rows_per_output_row(print_height)));
    for (int oy0 = 0; oy0 < out.height(); oy0 += band) {
        const int oy1 = std::min(out.height(), oy0 + band);
        // The bands go downward, so neither end of the print range moves back, as hold requires.
        // The rows must be held before draw reads them.
        const auto [y0, y1] = renderer.rows_for(oy0, oy1, print_height);
        rows.hold(y0, y1);
        renderer.draw(rows, y0, y1, oy0, oy1, out);
    }
    return out;
}

}  // namespace

// draw_row writes as many channels as the print has, so the picture's mode must keep the same
// channel count.
Mode shown_mode(Mode print) { return print; }

Image render_view(const PrintPixels& print, const LensSheet& sheet, const Viewer& viewer, int width) {
    PrintRows rows(print.rows);
    // At least 1 is passed because 0 would mean a single band, for which the row source would have
    // to fill a window for the whole picture.
    return render(rows, print.rows.width(), print.rows.height(), print.rows.mode(), print.xres, print.yres, sheet,
                  viewer, width, std::max<std::size_t>(1, print.band_bytes));
}

Image render_view(const Image& print, double xres, double yres, const LensSheet& sheet, const Viewer& viewer,
                  int width) {
    PrintRows rows(print);
    // The image is already in memory and hold does nothing for it, so bands would save nothing.
    return render(rows, print.width(), print.height(), print.mode(), xres, yres, sheet, viewer, width, 0);
}

}  // namespace lenvra
