/*
 * Copies a photo into RGB and draws on it what the pitch reading found. Points start as pattern
 * rows and columns, pass through the reading's map to the reader's aligned, reduced plane, then
 * through photo_point to photo pixels, where dot paints them. Later strokes cover earlier ones:
 * phase lines first, then label lines, then the matching row.
 */
#include "pitch_reading_common/debug_image.h"

#include <cmath>

namespace lenvra::pitchreading {

namespace {

// The photo's pixel of a point of the aligned, reduced plane the reader
// measured on.
struct PhotoPoint {
    double x, y;
};

// Turns the point by the roll about the reduced plane's centre, then enlarges it. The halves keep
// pixel centres matched: with reduction 4 and no roll, u = 0 gives 0.5 * 4 - 0.5 = 1.5, the middle
// of photo pixels 0 to 3.
PhotoPoint photo_point(const Image& photo, const pitch::PitchReading& r, double u, double v) {
    const double w = static_cast<double>(photo.width() / r.reduction), h = static_cast<double>(photo.height() / r.reduction);
    const double cx = (w - 1) / 2, cy = (h - 1) / 2, c = std::cos(r.roll), s = std::sin(r.roll);
    const double du = u - cx, dv = v - cy;
    const double x = cx + c * du - s * dv, y = cy + s * du + c * dv;
    return {(x + 0.5) * r.reduction - 0.5, (y + 0.5) * r.reduction - 0.5};
}

// Paints a square of 2 * radius + 1 pixels a side, leaving out whatever falls beyond the image's
// edges.
void dot(Image& im, PhotoPoint p, int radius, Color colour) {
    const int x0 = static_cast<int>(std::lround(p.x)), y0 = static_cast<int>(std::lround(p.y));
    for (int y = y0 - radius; y <= y0 + radius; ++y)
        for (int x = x0 - radius; x <= x0 + radius; ++x)
            if (x >= 0 && y >= 0 && x < im.width() && y < im.height())
                for (int ch = 0; ch < 3; ++ch) im.at(x, y, ch) = colour.v[ch];
}

}  // namespace

Image debug_image(const Image& photo, const pitch::PitchTestGeometry& g, const pitch::PitchReading& r) {
    Image out(photo.width(), photo.height(), Mode::RGB, Image::uninitialized);
    const int c = photo.channels();
    // Sets every pixel, as the new image starts uninitialized. A photo with fewer than three
    // channels has its first one repeated as grey.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            for (int ch = 0; ch < 3; ++ch) out.at(x, y, ch) = photo.row(y)[static_cast<std::size_t>(x) * c + (c >= 3 ? ch : 0)];
    // Dots grow with the photo: a shorter side of 3000 gives radius 3, and anything below 1600
    // gives 1.
    const int radius = std::max(1, std::min(photo.width(), photo.height()) / 800);
    const double width = g.pattern_right - g.pattern_left;
    const double step = width / 1500;
    auto along_row = [&](double pattern_row, Color colour) {
        const double v = r.map.row_v(pattern_row);
        for (double X = g.pattern_left; X < g.pattern_right; X += step)
            dot(out, photo_point(photo, r, r.map.column_u(X, v), v), radius, colour);
    };
    // The bands' centres: where the fitted phase is a whole number.
    const double mid = static_cast<double>(g.pattern_rows - 1) / 2;
    // Samples about 400 rows at most: 1000 rows are stepped by 2.5, while 400 or fewer are all
    // visited.
    for (double row = 0; row < static_cast<double>(g.pattern_rows); row += std::max(1.0, g.pattern_rows / 400.0)) {
        const double y = (row - mid) / g.ppi, l = g.pitch_at_row(row);
        const double v = r.map.row_v(row);
        double previous = NAN;
        for (double X = g.pattern_left; X < g.pattern_right; X += step) {
            const double x = (X - g.phase_anchor) / g.columns_per_label_inch;
            // On the row whose pitch equals r.lpi the first product is zero, so the phase stays
            // constant along it and no blue dot falls there.
            const double phi = (r.kappa0 + r.kappa1 * y) * (l - r.lpi) * (x - r.x1 * y) + r.gamma * y;
            // A dot marks a whole number passed between two samples, as from 2.98 to 3.01. The NAN
            // start keeps a row's first sample from being compared with anything.
            if (!std::isnan(previous) && std::floor(phi) != std::floor(previous))
                dot(out, photo_point(photo, r, r.map.column_u(X, v), v), radius, Color::rgb(40, 90, 255));
            previous = phi;
        }
    }
    // line_rows are in the reader's plane, so they are turned back into pattern rows, which
    // along_row expects.
    for (const double v : r.line_rows) along_row(r.map.row_of_v(v), Color::rgb(230, 30, 30));
    along_row(r.row - g.pattern_top, Color::rgb(30, 200, 60));
    return out;
}

}  // namespace lenvra::pitchreading
