// The warp's transform, from its point sets to the estimated homography, and
// its crop to whole cells.
#include "pattern/warp_geometry.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "numbers/rounding.h"

namespace lenvra {

WarpPoints warp_points(std::int64_t npw, std::int64_t nph, std::int64_t shift,
                       const std::string& pattern_mode) {
    const double w = static_cast<double>(npw);
    const double h = static_cast<double>(nph);
    const double s = static_cast<double>(shift);
    Quad ref;
    if (pattern_mode == "center") {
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
            p.x += 0.5;
            p.y -= 0.5;
        }
    return {ref, corners};
}

namespace {

// The exact solve of the eight unknowns (a, b, c, d, e, f, g, h), two
// equations per point pair:
//   a x + b y + c - g x u - h y u = u,   d x + e y + f - g x v - h y v = v;
// std::nullopt when the matrix is singular to working precision.
std::optional<Homography> solve_exactly(const Quad& from, const Quad& to) {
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
    if (!lu.isInvertible()) return std::nullopt;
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

// Moves each axis of a point set onto [-1, 1]: x_n = (x - centre) * scale.
struct Normalisation {
    double cx = 0, sx = 1, cy = 0, sy = 1;

    explicit Normalisation(const Quad& q) {
        auto axis = [&q](double Point::*coordinate, double& centre, double& scale) {
            double low = q[0].*coordinate, high = low;
            for (const Point& p : q) {
                low = std::min(low, p.*coordinate);
                high = std::max(high, p.*coordinate);
            }
            centre = (low + high) / 2;
            scale = high > low ? 2 / (high - low) : 1;
        };
        axis(&Point::x, cx, sx);
        axis(&Point::y, cy, sy);
    }
    Quad applied(Quad q) const {
        for (Point& p : q) p = {(p.x - cx) * sx, (p.y - cy) * sy};
        return q;
    }
    Eigen::Matrix3d matrix() const {
        Eigen::Matrix3d n;
        n << sx, 0, -cx * sx, 0, sy, -cy * sy, 0, 0, 1;
        return n;
    }
    Eigen::Matrix3d inverse() const {
        Eigen::Matrix3d n;
        n << 1 / sx, 0, cx, 0, 1 / sy, cy, 0, 0, 1;
        return n;
    }
};

// The same solve on both point sets moved onto [-1, 1] x [-1, 1], and the
// result moved back: a strip kilometres wide and a few hundred rows high
// gives coefficients of one size rather than from 1 to 10^15.
std::optional<Homography> solve_normalised(const Quad& from, const Quad& to) {
    const Normalisation nf(from), nt(to);
    const std::optional<Homography> n = solve_exactly(nf.applied(from), nt.applied(to));
    if (!n) return std::nullopt;
    Eigen::Matrix3d hn;
    hn << n->a, n->b, n->c, n->d, n->e, n->f, n->g, n->h, 1;
    const Eigen::Matrix3d t = nt.inverse() * hn * nf.matrix();
    if (!(std::isfinite(t(2, 2)) && t(2, 2) != 0)) return std::nullopt;
    Homography T;
    T.a = t(0, 0) / t(2, 2);
    T.b = t(0, 1) / t(2, 2);
    T.c = t(0, 2) / t(2, 2);
    T.d = t(1, 0) / t(2, 2);
    T.e = t(1, 1) / t(2, 2);
    T.f = t(1, 2) / t(2, 2);
    T.g = t(2, 0) / t(2, 2);
    T.h = t(2, 1) / t(2, 2);
    for (const double c : {T.a, T.b, T.c, T.d, T.e, T.f, T.g, T.h})
        if (!std::isfinite(c)) return std::nullopt;
    return T;
}

}  // namespace

Homography estimate_homography(const Quad& from, const Quad& to) {
    // The direct solve first: every pattern made so far was warped with its
    // result, and each pixel depends on every bit of it. It is singular to
    // working precision only for strips far wider than high (a kilometre),
    // which the normalised solve serves.
    if (const std::optional<Homography> T = solve_exactly(from, to)) return *T;
    if (const std::optional<Homography> T = solve_normalised(from, to)) return *T;
    throw std::invalid_argument("warp: the reference points admit no projective transform "
                                "(three of them lie on one line)");
}

Box warp_crop_box(std::int64_t npw, std::int64_t nph, std::int64_t framewp, int cell_size,
                  const std::string& pattern_mode) {
    if (cell_size < 1) throw std::invalid_argument("warp: the cell size must be at least 1 pixel");
    if (pattern_mode == "center") {
        // Halved as a double and truncated toward zero: -1 / 2 gives 0, not -1.
        std::int64_t margin = trunc_to_int(static_cast<double>(npw - framewp) / 2);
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

WarpPlan warp_plan(const PatternJob& job) {
    const WarpPoints points = warp_points(job.canvas_width, job.nph, job.shift, job.pattern_mode);
    return {estimate_homography(points.refpoints, points.mpoints),
            warp_crop_box(job.canvas_width, job.nph, job.framewp, job.cell_size, job.pattern_mode)};
}

}  // namespace lenvra
