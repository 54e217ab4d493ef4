/*
 * Resamples the job's canvas into a trapezoid by backward mapping and replaces the canvas with the
 * cropped result. warp drives the steps in order: the mode gives two point sets, the point sets
 * give a transform from output positions to canvas positions, and the crop box says which output
 * columns and rows to keep. warp_image then walks the output rows in parallel, and warp_row blends
 * the four canvas pixels around each mapped position. The canvas is only read until the new
 * picture is complete.
 */
#include "pattern/warp.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "numbers/rounding.h"

namespace lenvra {

namespace {

// byte / 255 for every byte, the same doubles the division gives.
struct UnitBytes {
    double v[256];
    UnitBytes() {
        for (int b = 0; b < 256; ++b) v[b] = b / 255.0;
    }
};

// Built on the first call and constant afterwards, so threads can share it without locking.
const UnitBytes& unit_bytes() {
    static const UnitBytes table;
    return table;
}

// One output row: columns [col_begin, col_end) of output row r, written to
// out[0 .. col_end - col_begin). The columns lie inside the canvas.
void warp_row(const Image& canvas, const Homography& T, const double* unit, int r,
              std::int64_t col_begin, std::int64_t col_end, std::uint8_t* out) {
    // Kept as doubles so that coordinates are range-checked before they become indices: converting
    // a negative or huge double to size_t is undefined.
    const double width = canvas.width();
    const double height = canvas.height();
    const std::uint8_t* base = canvas.data();
    const std::size_t stride = canvas.row_bytes();

    // The y terms of T, shared by the whole row (same order as Homography::map).
    const double rr = r;
    const double row_x = T.b * rr + T.c;
    const double row_y = T.e * rr + T.f;
    const double row_w = T.h * rr + 1.0;

    for (std::int64_t col = col_begin; col < col_end; ++col) {
        const double cc = static_cast<double>(col);
        const double w = T.g * cc + row_w;
        const double x = (T.a * cc + row_x) / w;
        const double y = (T.d * cc + row_y) / w;
        std::uint8_t byte = 255;  // where T degenerates, every neighbour is outside: 1.0
        if (std::isfinite(x) && std::isfinite(y)) {
            // On a whole coordinate floor and ceil agree and the fraction is 0, so x = width - 1
            // still passes the inside test below and never needs column `width`.
            const double x0 = std::floor(x), x1 = std::ceil(x);
            const double y0 = std::floor(y), y1 = std::ceil(y);
            const double fx = x - x0, fy = y - y0;
            double v00, v10, v01, v11;
            if (x0 >= 0 && x1 < width && y0 >= 0 && y1 < height) {
                const std::uint8_t* row0 = base + static_cast<std::size_t>(y0) * stride;
                const std::uint8_t* row1 = base + static_cast<std::size_t>(y1) * stride;
                const std::size_t i0 = static_cast<std::size_t>(x0), i1 = static_cast<std::size_t>(x1);
                v00 = unit[row0[i0]];
                v10 = unit[row0[i1]];
                v01 = unit[row1[i0]];
                v11 = unit[row1[i1]];
            } else {
                // Near the border each neighbour is tested by itself, so edge pixels blend with
                // white. At x = -0.25 with y whole and column 0 black: x0 = -1 reads 1.0, x1 = 0
                // reads 0, fx = 0.75, and the value is 0.25.
                auto v = [&](double i, double j) {
                    if (i >= 0 && i < width && j >= 0 && j < height)
                        return unit[base[static_cast<std::size_t>(j) * stride + static_cast<std::size_t>(i)]];
                    return 1.0;
                };
                v00 = v(x0, y0);
                v10 = v(x1, y0);
                v01 = v(x0, y1);
                v11 = v(x1, y1);
            }
            const double top = (1 - fx) * v00 + fx * v10;
            const double bottom = (1 - fx) * v01 + fx * v11;
            const double value = (1 - fy) * top + fy * bottom;
            // Truncates rather than rounds: 0.25 gives 63.75, stored as 63. The weights sum to 1,
            // so the product stays within 0 .. 255.
            byte = static_cast<std::uint8_t>(static_cast<int>(255 * value));
        }
        out[col - col_begin] = byte;
    }
}

}  // namespace

WarpPoints warp_points(std::int64_t npw, std::int64_t nph, std::int64_t shift,
                       const std::string& pattern_mode) {
    const double w = static_cast<double>(npw);
    const double h = static_cast<double>(nph);
    const double s = static_cast<double>(shift);
    Quad ref;
    if (pattern_mode == "center") {
        // The top edge is w + s wide and the bottom w - s, in both modes. With w = 100 and s = 10,
        // before the half-pixel move, "center" spans -5 .. 105 at the top and 5 .. 95 at the
        // bottom; "edge" spans 0 .. 110 and 0 .. 90.
        ref = {Point{-s / 2, 0}, Point{w + s / 2, 0}, Point{s / 2, h}, Point{w - s / 2, h}};
    } else if (pattern_mode == "edge") {
        ref = {Point{0, 0}, Point{w + s, 0}, Point{0, h}, Point{w - s, h}};
    } else {
        throw std::invalid_argument("warp: unknown pattern mode \"" + pattern_mode +
                                    "\" (expected \"edge\" or \"center\")");
    }
    Quad corners = {Point{0, 0}, Point{w, 0}, Point{0, h}, Point{w, h}};
    for (Quad* q : {&ref, &corners})
        for (Point& p : *q) {
            // Both sets must move alike, or the picture would shift against the canvas.
            p.x += 0.5;
            p.y -= 0.5;
        }
    return {ref, corners};
}

// Points pair up by index, so both quads must list their corners in the same order. The ninth
// coefficient is fixed at 1, which leaves eight unknowns for the eight equations.
Homography estimate_homography(const Quad& from, const Quad& to) {
    // Unknowns (a, b, c, d, e, f, g, h); two equations per point pair:
    //   a x + b y + c - g x u - h y u = u,   d x + e y + f - g x v - h y v = v.
    Eigen::Matrix<double, 8, 8> m = Eigen::Matrix<double, 8, 8>::Zero();
    Eigen::Matrix<double, 8, 1> rhs;
    for (int i = 0; i < 4; ++i) {
        const double x = from[i].x, y = from[i].y, u = to[i].x, v = to[i].y;
        m.row(2 * i) << x, y, 1, 0, 0, 0, -x * u, -y * u;
        m.row(2 * i + 1) << 0, 0, 0, x, y, 1, -x * v, -y * v;
        rhs(2 * i) = u;
        rhs(2 * i + 1) = v;
    }
    const Eigen::FullPivLU<Eigen::Matrix<double, 8, 8>> lu(m);
    // Tested before solving, because solve reports no error for a singular matrix. Invertibility
    // is judged by comparing pivots with a threshold, not exactly.
    if (!lu.isInvertible())
        throw std::invalid_argument("warp: the reference points admit no projective transform "
                                    "(three of them lie on one line)");
    const Eigen::Matrix<double, 8, 1> p = lu.solve(rhs);
    Homography T;
    T.a = p(0);
    T.b = p(1);
    T.c = p(2);
    T.d = p(3);
    T.e = p(4);
    T.f = p(5);
    T.g = p(6);
    T.h = p(7);
    return T;
}

// The margin is lowered to a whole number of cells so that the crop removes no partial cell. With
// npw 1000, framewp 905 and cells of 10, "center" goes 47.5, 47, 40 and keeps columns 40 .. 959;
// "edge" goes 95, 90 and keeps 0 .. 909.
Box warp_crop_box(std::int64_t npw, std::int64_t nph, std::int64_t framewp, int cell_size,
                  const std::string& pattern_mode) {
    if (cell_size < 1) throw std::invalid_argument("warp: the cell size must be at least 1 pixel");
    if (pattern_mode == "center") {
        // Halved as a double and truncated toward zero: -1 / 2 gives 0, not -1.
        std::int64_t margin = trunc_to_int(static_cast<double>(npw - framewp) / 2);
        // floor_mod lowers negative margins too: -2 with cells of 10 becomes -10, which widens the
        // box.
        margin -= floor_mod(margin, cell_size);
        return {margin, 0, npw - margin, nph};
    }
    if (pattern_mode == "edge") {
        std::int64_t margin = npw - framewp;
        margin -= floor_mod(margin, cell_size);
        return {0, 0, npw - margin, nph};
    }
    throw std::invalid_argument("warp: unknown pattern mode \"" + pattern_mode +
                                "\" (expected \"edge\" or \"center\")");
}

Image warp_image(const Image& canvas, const Homography& T, const Box& crop) {
    if (canvas.mode() != Mode::L)
        throw std::invalid_argument("warp: the canvas must be a grey (\"L\") image, not \"" +
                                    mode_name(canvas.mode()) + "\"");
    // The box is 64-bit but Image takes int sizes, so the range is checked before the casts. A
    // width or height of 0 passes.
    constexpr std::int64_t kMax = std::numeric_limits<int>::max();
    if (crop.width() < 0 || crop.height() < 0 || crop.width() > kMax || crop.height() > kMax)
        throw std::length_error("warp: the cropped picture would be " + std::to_string(crop.width()) +
                                " x " + std::to_string(crop.height()) + " pixels");
    Image out(static_cast<int>(crop.width()), static_cast<int>(crop.height()), Mode::L);
    // Only the part of the crop within the canvas's own size is computed; pixels beyond it keep
    // what the new Image starts with.
    const std::int64_t col_begin = std::max<std::int64_t>(crop.left, 0);
    const std::int64_t col_end = std::min<std::int64_t>(crop.right, canvas.width());
    const std::int64_t row_begin = std::max<std::int64_t>(crop.top, 0);
    const std::int64_t row_end = std::min<std::int64_t>(crop.bottom, canvas.height());
    if (col_begin >= col_end || row_begin >= row_end) return out;
    const double* unit = unit_bytes().v;

#pragma omp parallel for schedule(dynamic, 16)
    // Each iteration writes its own row of `out` and only reads shared data, so rows may run in
    // any order. No exception may leave an OpenMP loop body, hence the checks above.
    for (std::int64_t r = row_begin; r < row_end; ++r) {
        // T expects uncropped output positions, so r and the columns stay uncropped and only the
        // destination shifts. With crop.left = -10, column 0 lands at index 10.
        std::uint8_t* dst = out.row(static_cast<int>(r - crop.top)) + (col_begin - crop.left);
        warp_row(canvas, T, unit, static_cast<int>(r), col_begin, col_end, dst);
    }
    return out;
}

void warp(PatternJob& job) {
    if (!job.inter) throw std::logic_error("warp: the job has no canvas");
    const WarpPoints points = warp_points(job.npw, job.nph, job.shift, job.pattern_mode);
    // Maps trapezoid to canvas, the direction warp_row needs; swapping the arguments would invert
    // the warp.
    const Homography T = estimate_homography(points.refpoints, points.mpoints);
    const Box crop = warp_crop_box(job.npw, job.nph, job.framewp, job.cell_size, job.pattern_mode);
    // Assigned last, so a throw in any earlier step leaves the job's picture as it was. A second
    // call would warp the already warped picture.
    job.inter->im = warp_image(job.inter->im, T, crop);
}

}  // namespace lenvra
