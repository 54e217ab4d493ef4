// The warp's row engine: warp_row fills runs of pure black or white at once
// and computes the pixels between them by the formula of warp_pixel.
#include "pattern/warp_row.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace lenvra {

namespace {

// byte / 255 for every byte, the same doubles the division gives.
struct UnitBytes {
    double v[256];
    UnitBytes() {
        for (int b = 0; b < 256; ++b) v[b] = b / 255.0;
    }
};

const UnitBytes& unit_bytes() {
    static const UnitBytes table;
    return table;
}

// Positions this far out are outside any image: every neighbour reads 1.0.
constexpr double kFar = 2147483647.0;

// How far short of the inverse of a row's map a guessed run end is taken, in
// columns: far more than the guess's rounding, so the guess all but always
// holds at the first check; a guess that does not is searched from.
constexpr double kSlack = 1e-6;

// floor and ceil of a double with |v| < 2^31, through one truncation.
inline void floor_ceil(double v, int& lo, int& hi) {
    const int t = static_cast<int>(v);
    lo = t - (static_cast<double>(t) > v);
    hi = lo + (static_cast<double>(lo) < v);
}

// warp_pixel's formula at p = T(c, r).
std::uint8_t sample(const CanvasRows& canvas, const double* unit, Point p) {
    if (!(std::fabs(p.x) < kFar && std::fabs(p.y) < kFar)) return 255;  // every neighbour outside
    int x0, x1, y0, y1;
    floor_ceil(p.x, x0, x1);
    floor_ceil(p.y, y0, y1);
    const double fx = p.x - x0, fy = p.y - y0;
    auto v = [&](int i, int j) {
        if (i >= 0 && i < canvas.width && j >= 0 && j < canvas.height)
            return unit[canvas.rows[static_cast<std::size_t>(j)][i]];
        return 1.0;
    };
    const double top = (1 - fx) * v(x0, y0) + fx * v(x1, y0);
    const double bottom = (1 - fx) * v(x0, y1) + fx * v(x1, y1);
    const double value = (1 - fy) * top + fy * bottom;
    return static_cast<std::uint8_t>(static_cast<int>(255 * value));
}

// One output row of the warp.
//
// Every pixel follows warp_pixel's formula: (x, y) = T(c, r) in the order of
// Homography::map, x0 = floor x, x1 = ceil x (likewise y), fx = x - x0,
// fy = y - y0, the bilinear sum in doubles and trunc(255 * value).
//
// The canvas is mostly long runs of pure black or pure white, and wherever the
// four neighbours of a pixel are all black (0) or all white (255, or outside
// the canvas, which reads 1.0 too) the sum is exactly 0 or 1 whatever fx and
// fy are: (1 - f) * 1 + f * 1 rounds to 1 for every f in [0, 1). Such pixels
// only need to know which neighbours they have, and a whole run of them can
// be filled at once:
//
//  - x and y are approximated without the per-pixel divisions (the row's
//    denominator h r + 1 stands for g c + h r + 1; g is negligible here),
//    with a bound m on the distance between the approximation and the value
//    the formula computes;
//  - the exact coordinates of a column c lie within m of the approximation,
//    and those of every column between c and c' lie between the bounds of c
//    and c', because T is monotonic along a row (a linear fraction whose
//    denominator keeps its sign);
//  - so if the neighbour rectangle that covers c .. c' is uniform black or
//    white, all those pixels take that byte.
//
// Pixels that touch a line edge, or whose approximation cannot be trusted,
// are computed exactly.
class RowWarp {
public:
    RowWarp(const CanvasRows& canvas, const Homography& T, const double* unit, int r, std::int64_t col_begin,
            std::int64_t col_end)
        : canvas_(canvas), T_(T), unit_(unit), r_(r), width_(canvas.width), height_(canvas.height),
          rows_(canvas.rows.data()), col_end_(col_end) {
        const double rr = r;
        row_x_ = T.b * rr + T.c;
        row_y_ = T.e * rr + T.f;
        row_w_ = T.h * rr + 1.0;
        inv_w_ = 1.0 / row_w_;
        slope_inv_ = row_w_ / T.a;

        // Error bounds (generous): the roundings of the exact and the
        // approximate evaluation, and the g c term the approximation leaves out.
        constexpr double eps = std::numeric_limits<double>::epsilon();
        const double c_max = std::max(std::fabs(static_cast<double>(col_begin)), std::fabs(static_cast<double>(col_end)));
        const double W = std::fabs(row_w_);
        const double G = std::fabs(T.g) * c_max;
        const double Sx = std::fabs(T.a) * c_max + std::fabs(row_x_);
        const double Sy = std::fabs(T.d) * c_max + std::fabs(row_y_);
        mx_ = 64 * eps * (Sx / W + 1) + 4 * Sx * G / (W * W);
        my_ = 64 * eps * (Sy / W + 1) + 4 * Sy * G / (W * W);
        // The denominator keeps its sign and x grows with c.
        trusted_ = W > 1e-3 && G < W / 4 && std::isfinite(inv_w_) && std::isfinite(mx_) && std::isfinite(my_) &&
                   mx_ < 1e-3 && my_ < 1e-3 && T.a * row_w_ > 0 && std::fabs(T.g * row_x_) < std::fabs(T.a * row_w_) / 2;
        if (trusted_) single_ = single_row(col_begin);
        // The inverse of approx_x, less (more) the bound and a slack: guesses
        // at the last (first) column whose upper (lower) bound stays at or
        // below (reaches) a canvas column, as column * slope_inv - shift.
        last_col_ = static_cast<double>(col_end_ - 1);
        last_x0_ = width_ - 2;
        const double x_at0 = row_x_ * inv_w_;
        hi_shift_ = (mx_ + x_at0) * slope_inv_ + kSlack;
        lo_shift_ = (x_at0 - mx_) * slope_inv_ - kSlack - 1;
    }

    // Fills out[0 .. col_end - col_begin).
    void run(std::int64_t col_begin, std::uint8_t* out) {
        if (single_) {
            if (!flat_row(col_begin)) return run_single<false>(col_begin, out);
            const double y = row_y_ / row_w_;
            int y0, y1;
            floor_ceil(y, y0, y1);
            flat_fy_ = y - y0;
            return run_single<true>(col_begin, out);
        }
        std::int64_t c = col_begin;
        while (c < col_end_) {
            const std::int64_t last = trusted_ ? uniform_run(c) : -1;
            if (last >= c) {
                std::memset(out + (c - col_begin), fill_, static_cast<std::size_t>(last - c + 1));
                c = last + 1;
            } else {
                out[c - col_begin] = exact(c);
                ++c;
            }
        }
    }

private:
    // ---- Rows that read one canvas row ----
    //
    // Along most output rows every neighbour row lies among canvas rows that
    // share their bytes (a grating row repeated): then a pixel's value is
    // decided by its columns alone, the bottom pair of neighbours equals the
    // top pair, and a run of pixels is found from the columns of that one row.

    // The canvas row of every neighbour of columns col_begin .. col_end - 1,
    // or nullptr when their rows (within my of the approximate y, which is
    // monotonic along the row) leave the canvas or differ.
    const std::uint8_t* single_row(std::int64_t col_begin) const {
        const double ya = approx_y(col_begin), yb = approx_y(col_end_ - 1);
        const double yl = std::min(ya, yb) - my_, yh = std::max(ya, yb) + my_;
        if (!(yl > -kFar && yh < kFar)) return nullptr;
        int j0, j1, unused;
        floor_ceil(yl, j0, unused);
        floor_ceil(yh, unused, j1);
        if (j0 < 0 || j1 >= height_) return nullptr;
        for (int j = j0 + 1; j <= j1; ++j)
            if (row(j) != row(j0)) return nullptr;
        return row(j0);
    }

    // Rows whose every column divides by the same denominator and lands on
    // the same y: where the terms of c are too small to move the sums they
    // are added to, w = g c + (h r + 1) rounds to h r + 1 and d c + (e r + f)
    // to e r + f for every column c of the row. Adding t to a normal double
    // s with |t| < |s| 2^-55, less than half the spacing of the doubles next
    // to s, gives s back; and |fl(d c)| <= fl(|d| c_max) as rounding is
    // monotonic. Then y = (e r + f) / (h r + 1) is the formula's own y for
    // each column, and a pixel needs one division only, for x.
    bool flat_row(std::int64_t col_begin) const {
        constexpr double kTiny = 0x1p-55, kNormal = 0x1p-900;
        const double c_max = std::max(std::fabs(static_cast<double>(col_begin)),
                                      std::fabs(static_cast<double>(col_end_ - 1)));
        auto absorbs = [&](double s, double coef) {
            return std::fabs(s) > kNormal && std::fabs(coef) * c_max < std::fabs(s) * kTiny;
        };
        return absorbs(row_w_, T_.g) && absorbs(row_y_, T_.d) && std::fabs(row_y_ / row_w_) < kFar;
    }

    template <bool Flat>
    void run_single(std::int64_t col_begin, std::uint8_t* out) const {
        std::uint8_t* const out_end = out + (col_end_ - col_begin);
        std::uint8_t* const at = out - col_begin;  // at[c] is column c's byte
        bool inside_tried = false;
        std::int64_t c = col_begin;
        while (c < col_end_) {
            // From the first column whose neighbours all lie right of the
            // canvas's left edge on, the canvas's runs lead.
            if (!inside_tried && approx_x(c) - mx_ >= 0) {
                inside_tried = true;
                c = canvas_runs<Flat>(c, at, out_end);
                continue;
            }
            std::uint8_t value = 0;
            const std::int64_t last = single_run(c, value);
            if (last >= c) {
                fill(at + c, value, last - c + 1, out_end);
                c = last + 1;
            }
            // The two columns after a run reach the next canvas column (a
            // line's edge, or a line one pixel wide, spans two output
            // pixels): computed by the formula at once, two at a time. A
            // column that starts no run is computed with the one after it.
            if (col_end_ - c >= 2) {
                exact_pair<Flat>(c, at + c);
                c += 2;
            } else if (c < col_end_) {
                at[c] = exact_single(c);
                ++c;
            }
        }
    }

    // Columns c on, led by the runs of the canvas row rather than by the
    // columns: for each run [s, e] of pure black or white (two columns or
    // more), the columns whose neighbours all lie in it are those from the
    // first whose lower x bound reaches s to the last whose upper x bound
    // stays at or below e (the bounds grow with the column). Both are found
    // from the inverse of the row's map and checked; the columns between two
    // runs are computed by the formula. The runs come from where the canvas
    // row changes, sixteen columns at a time, so that finding the next run
    // waits on no column of the last. Stops where the canvas row ends or the
    // row of columns does, and returns the first column not done; at[c] is
    // column c's byte and the bytes up to out_end may be written.
    template <bool Flat>
    std::int64_t canvas_runs(std::int64_t c, std::uint8_t* at, const std::uint8_t* out_end) const {
        const double xl = approx_x(c) - mx_;
        if (!(xl >= 0 && xl < width_ - 17)) return c;
        int s = static_cast<int>(xl);  // floor
        int base = s;
        unsigned mask = changes(base);
        for (;;) {
            while (mask == 0) {
                base += 16;
                if (base + 17 > width_) return c;  // the row's last columns: each on its own
                mask = changes(base);
            }
            const int e = base + std::countr_zero(mask);
            mask &= mask - 1;
            const int first = s;
            s = e + 1;
            const std::uint8_t v = single_[e];
            if (e == first || (v != 0 && v != 255)) continue;
            // The last column whose upper bound stays at or below e: a
            // guess a little short of the inverse, checked.
            const double e_lim = static_cast<double>(e);
            auto fits_below = [&](std::int64_t k) { return approx_x(k) + mx_ <= e_lim; };
            std::int64_t hi = clamped_column(e_lim * slope_inv_ - hi_shift_, c - 1);
            if (hi >= c && !fits_below(hi)) hi = last_passing(c, hi, fits_below);
            if (hi < c) continue;
            // The first column whose lower bound reaches first.
            const double s_lim = static_cast<double>(first);
            auto fits_above = [&](std::int64_t k) { return approx_x(k) - mx_ >= s_lim; };
            std::int64_t lo = clamped_column(s_lim * slope_inv_ - lo_shift_, c);
            if (lo <= hi && !fits_above(lo)) lo = first_passing(lo, hi, fits_above);
            if (lo > hi) continue;
            // Columns c .. lo - 1 by the formula, two at a time; an odd one
            // out pairs with column lo, which the run then fills again.
            for (; c < lo; c += 2) exact_pair<Flat>(c, at + c);
            fill(at + lo, v, hi - lo + 1, out_end);
            c = hi + 1;
            if (c == col_end_) return c;
        }
    }

    // A guess at a column, as an integer in [low, col_end - 1]: the guess's
    // integer part, or low for a guess below it (or NaN).
    std::int64_t clamped_column(double guess, std::int64_t low) const {
        if (!(guess >= static_cast<double>(low))) return low;
        if (!(guess < last_col_)) return col_end_ - 1;
        return static_cast<std::int64_t>(guess);
    }

    // The last k in [lo, hi) with pass(k), or lo - 1, for a test that
    // columns pass up to some column and fail after it, and fails at hi.
    template <class Pass>
    static std::int64_t last_passing(std::int64_t lo, std::int64_t hi, Pass pass) {
        std::int64_t good = lo - 1;  // passes (or is left of lo); hi fails
        for (std::int64_t step = 1; hi - good > 1;) {
            const std::int64_t k = std::max(hi - step, good + 1);
            if (pass(k)) good = k;
            else hi = k;
            if (good == k) break;
            step *= 2;
        }
        while (hi - good > 1) {
            const std::int64_t mid = good + (hi - good) / 2;
            if (pass(mid)) good = mid;
            else hi = mid;
        }
        return good;
    }

    // The first k in (lo, hi] with pass(k), or hi + 1, for a test that
    // columns fail up to some column and pass after it, and fails at lo.
    template <class Pass>
    static std::int64_t first_passing(std::int64_t lo, std::int64_t hi, Pass pass) {
        std::int64_t good = hi + 1;  // passes (or is right of hi); lo fails
        for (std::int64_t step = 1; good - lo > 1;) {
            const std::int64_t k = std::min(lo + step, good - 1);
            if (pass(k)) good = k;
            else lo = k;
            if (good == k) break;
            step *= 2;
        }
        while (good - lo > 1) {
            const std::int64_t mid = lo + (good - lo) / 2;
            if (pass(mid)) good = mid;
            else lo = mid;
        }
        return good;
    }

    // Bit k set where single_[base + k] differs from the byte after it, for
    // k < 16; reads single_[base .. base + 16].
    unsigned changes(int base) const {
#if defined(__SSE2__) || defined(_M_X64)
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(single_ + base));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(single_ + base + 1));
        return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))) & 0xFFFFu;
#else
        unsigned mask = 0;
        for (int k = 0; k < 16; ++k) mask |= static_cast<unsigned>(single_[base + k] != single_[base + k + 1]) << k;
        return mask;
#endif
    }

    // out[0 .. n) = value, for a run; the bytes up to out_end that follow it
    // are written again later, so a short run (a line's spacing, as a rule)
    // may be filled with a fixed width that the compiler stores in a few
    // moves.
    static void fill(std::uint8_t* out, std::uint8_t value, std::int64_t n, const std::uint8_t* out_end) {
        constexpr std::int64_t kShort = 64;
        if (n <= kShort && out_end - out >= kShort) std::memset(out, value, kShort);
        else std::memset(out, value, static_cast<std::size_t>(n));
    }

    // The last column of a run of uniform pixels starting at c, each reading
    // `value`, or -1 when pixel c is not one of them.
    std::int64_t single_run(std::int64_t c, std::uint8_t& value) const {
        const double xa = approx_x(c);
        const double xl = xa - mx_, xh = xa + mx_;
        if (!(xl > -kFar && xh < kFar)) return -1;
        int i0, i1, unused;
        floor_ceil(xl, i0, unused);
        floor_ceil(xh, unused, i1);
        // Canvas columns i0 .. end - 1 all read `value` (outside reads white).
        int end;
        if (i0 >= 0 && i1 < width_) {
            const std::uint8_t v = single_[i0];
            if (v != 0 && v != 255) return -1;
            for (int i = i0 + 1; i <= i1; ++i)
                if (single_[i] != v) return -1;
            value = v;
            end = first_other(single_, i1 + 1, width_, v);
        } else if (i0 >= width_) {
            value = 255;
            return col_end_ - 1;
        } else if (i1 < 0) {
            value = 255;
            end = first_other(single_, 0, width_, 255);
        } else {  // reaches past an edge of the canvas, which reads white
            const int a = std::max(i0, 0), b = std::min(i1, width_ - 1);
            for (int i = a; i <= b; ++i)
                if (single_[i] != 255) return -1;
            value = 255;
            end = first_other(single_, b + 1, width_, 255);
        }
        if (end == width_ && value == 255) return col_end_ - 1;
        // The last column whose upper x bound stays below `end`: columns
        // from c on pass until one fails.
        const double limit = static_cast<double>(end - 1);
        auto fits_below = [&](std::int64_t k) { return approx_x(k) + mx_ <= limit; };
        std::int64_t hi = clamped_column(c + (limit - xh) * slope_inv_ - kSlack, c);
        if (!fits_below(hi)) hi = last_passing(c, hi, fits_below);  // c passes: i1 < end
        return hi;
    }

    // exact(), for a row whose neighbours all read single_: the same
    // operations, with the bottom pair of neighbours equal to the top pair.
    std::uint8_t exact_single(std::int64_t col) const {
        const double cc = static_cast<double>(col);
        const double w = T_.g * cc + row_w_;
        const double x = (T_.a * cc + row_x_) / w;
        const double y = (T_.d * cc + row_y_) / w;
        if (!(std::fabs(x) < kFar && std::fabs(y) < kFar)) return 255;
        int x0, x1, y0, y1;
        floor_ceil(x, x0, x1);
        floor_ceil(y, y0, y1);
        const double fx = x - x0, fy = y - y0;
        const double v0 = x0 >= 0 && x0 < width_ ? unit_[single_[x0]] : 1.0;
        const double v1 = x1 >= 0 && x1 < width_ ? unit_[single_[x1]] : 1.0;
        const double top = (1 - fx) * v0 + fx * v1;
        const double bottom = top;
        const double value = (1 - fy) * top + fy * bottom;
        return static_cast<std::uint8_t>(static_cast<int>(255 * value));
    }

    // exact_single(col) and exact_single(col + 1) into out[0] and out[1],
    // the two pixels side by side in one register: the same operations on
    // each, so the same bytes, with the divisions done two at a time. A flat
    // row (flat_row) takes fy, which every column shares, from the row.
    template <bool Flat>
    void exact_pair(std::int64_t col, std::uint8_t* out) const {
#if defined(__SSE2__) || defined(_M_X64)
        const __m128d one = _mm_set1_pd(1.0);
        // col and col + 1 (exact: columns are far below 2^53)
        const __m128d cc = _mm_add_pd(_mm_set1_pd(static_cast<double>(col)), _mm_set_pd(1.0, 0.0));
        // floor as floor_ceil takes it, in doubles (exact for integers
        // below 2^31; a value beyond comes out as -2^31 or less).
        auto floor2 = [&](__m128d v) {
            const __m128d t = _mm_cvtepi32_pd(_mm_cvttpd_epi32(v));
            return _mm_sub_pd(t, _mm_and_pd(_mm_cmpgt_pd(t, v), one));
        };
        __m128d x, fy, ok;
        if constexpr (Flat) {
            x = _mm_div_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(T_.a), cc), _mm_set1_pd(row_x_)),
                           _mm_set1_pd(row_w_));
            fy = _mm_set1_pd(flat_fy_);
            ok = _mm_cmpeq_pd(one, one);
        } else {
            const __m128d w = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(T_.g), cc), _mm_set1_pd(row_w_));
            x = _mm_div_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(T_.a), cc), _mm_set1_pd(row_x_)), w);
            const __m128d y = _mm_div_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(T_.d), cc), _mm_set1_pd(row_y_)), w);
            fy = _mm_sub_pd(y, floor2(y));
            ok = _mm_cmplt_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), y), _mm_set1_pd(kFar));
        }
        // Both pixels' x0 and x0 + 1 inside the canvas (so x is far from
        // the ends of the int range), else each pixel on its own.
        const __m128d x0 = floor2(x);
        ok = _mm_and_pd(ok, _mm_and_pd(_mm_cmple_pd(_mm_setzero_pd(), x0),
                                       _mm_cmple_pd(x0, _mm_set1_pd(last_x0_))));
        if (_mm_movemask_pd(ok) != 3) {
            out[0] = exact_single(col);
            out[1] = exact_single(col + 1);
            return;
        }
        const __m128d fx = _mm_sub_pd(x, x0);
        const __m128i i = _mm_cvttpd_epi32(x0);
        const std::uint8_t* const p0 = single_ + _mm_cvtsi128_si32(i);
        const std::uint8_t* const p1 = single_ + _mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1));
        // x1 is x0 + 1, or x0 where x is whole: then fx is a zero and fx * v1
        // the same zero for any v1 in [0, 1], so the byte at x0 + 1 serves
        // in both cases.
        const __m128d v0 = _mm_set_pd(unit_[p1[0]], unit_[p0[0]]);
        const __m128d v1 = _mm_set_pd(unit_[p1[1]], unit_[p0[1]]);
        const __m128d top = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(one, fx), v0), _mm_mul_pd(fx, v1));
        const __m128d value = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(one, fy), top), _mm_mul_pd(fy, top));
        const __m128i bytes = _mm_cvttpd_epi32(_mm_mul_pd(_mm_set1_pd(255.0), value));
        out[0] = static_cast<std::uint8_t>(_mm_cvtsi128_si32(bytes));
        out[1] = static_cast<std::uint8_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(bytes, 1)));
#else
        out[0] = exact_single(col);
        out[1] = exact_single(col + 1);
#endif
    }

    // ---- Any row ----

    struct Bounds {
        int i0, i1, j0, j1;  // neighbour columns i0..i1, rows j0..j1
    };

    double approx_x(std::int64_t c) const { return (T_.a * static_cast<double>(c) + row_x_) * inv_w_; }
    double approx_y(std::int64_t c) const { return (T_.d * static_cast<double>(c) + row_y_) * inv_w_; }

    // The neighbour rectangle of columns c .. c' (c <= c'), or false when the
    // approximation is too far out to be represented.
    bool bounds(std::int64_t c, std::int64_t c2, Bounds& b) const {
        const double xl = approx_x(c) - mx_, xh = approx_x(c2) + mx_;
        const double ya = approx_y(c), yb = approx_y(c2);
        const double yl = std::min(ya, yb) - my_, yh = std::max(ya, yb) + my_;
        if (!(xl > -kFar && xh < kFar && yl > -kFar && yh < kFar)) return false;
        int unused;
        floor_ceil(xl, b.i0, unused);
        floor_ceil(xh, unused, b.i1);
        floor_ceil(yl, b.j0, unused);
        floor_ceil(yh, unused, b.j1);
        return true;
    }

    bool row_inside(int j) const { return j >= 0 && j < height_; }
    const std::uint8_t* row(int j) const { return rows_[j]; }

    // The byte every neighbour in the rectangle reads as (outside the canvas
    // reads as white), when it is one pure black or white byte.
    bool uniform(const Bounds& b, std::uint8_t& value) const {
        const bool outside = b.i0 < 0 || b.i1 >= width_ || b.j0 < 0 || b.j1 >= height_;
        const int i0 = std::max(b.i0, 0), i1 = std::min(b.i1, width_ - 1);
        const int j0 = std::max(b.j0, 0), j1 = std::min(b.j1, height_ - 1);
        if (i0 > i1 || j0 > j1) {  // entirely outside
            value = 255;
            return true;
        }
        const std::uint8_t v = row(j0)[i0];
        if (v != 0 && v != 255) return false;
        if (outside && v != 255) return false;
        for (int j = j0; j <= j1; ++j) {
            const std::uint8_t* p = row(j);
            if (j > j0 && p == row(j - 1)) continue;  // the same bytes again
            unsigned diff = 0;
            for (int i = i0; i <= i1; ++i) diff |= p[i] ^ v;
            if (diff) return false;
        }
        value = v;
        return true;
    }

    // The first column from `from` on where a row of j0..j1 stops reading as
    // `value` (outside the canvas reads as white); INT64_MAX when none does.
    std::int64_t run_end(const Bounds& b, int from, std::uint8_t value) const {
        std::int64_t end = width_;
        for (int j = b.j0; j <= b.j1; ++j) {
            if (!row_inside(j) || (j > b.j0 && row_inside(j - 1) && row(j) == row(j - 1))) continue;
            end = std::min<std::int64_t>(end, first_other(row(j), std::max(from, 0),
                                                          static_cast<int>(end), value));
        }
        if (end == width_ && value == 255) return std::numeric_limits<std::int64_t>::max();
        return end;
    }

    // The first i in [from, stop) with p[i] != value, else stop; eight bytes
    // at a time, the first differing byte of a word found from its bits.
    static int first_other(const std::uint8_t* p, int from, int stop, std::uint8_t value) {
        const std::uint64_t pattern = 0x0101010101010101ull * value;
        int i = from;
        for (; i + 8 <= stop; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (const std::uint64_t diff = word ^ pattern) {
                if constexpr (std::endian::native == std::endian::little) return i + std::countr_zero(diff) / 8;
                else return i + std::countl_zero(diff) / 8;
            }
        }
        while (i < stop && p[i] == value) ++i;
        return i;
    }

    // The last column of a run of uniform pixels starting at c, or -1 when
    // pixel c is not one of them. Sets fill_.
    std::int64_t uniform_run(std::int64_t c) {
        Bounds b;
        if (!bounds(c, c, b) || !uniform(b, fill_)) return -1;
        // Columns i0 .. end - 1 read fill_. i1 may be the largest int, far
        // right of the canvas, where every column reads white.
        const std::int64_t end = run_end(b, b.i1 < width_ ? b.i1 + 1 : width_, fill_);
        // Predict the last column whose upper x bound stays below end, from
        // the inverse of the row's map, then make sure.
        std::int64_t last = col_end_ - 1;
        if (end != std::numeric_limits<std::int64_t>::max()) {
            const double t = static_cast<double>(end - 1) - mx_;
            const double guess = (t * row_w_ - row_x_) / (T_.a - T_.g * t);
            if (guess < static_cast<double>(c))
                last = c;
            else if (guess < static_cast<double>(last))  // also false for NaN: keep the row's end
                last = static_cast<std::int64_t>(guess);
        }
        while (last > c && !covers(c, last, b, end)) last = c + (last - c) / 2;
        return last;
    }

    // Whether columns c .. last all lie within rows j0..j1 of b and below
    // column `end`.
    bool covers(std::int64_t c, std::int64_t last, const Bounds& b, std::int64_t end) const {
        Bounds r;
        if (!bounds(c, last, r)) return false;
        return r.j0 >= b.j0 && r.j1 <= b.j1 && r.i0 >= b.i0 &&
               (end == std::numeric_limits<std::int64_t>::max() || r.i1 < end);
    }

    std::uint8_t exact(std::int64_t col) const {
        return sample(canvas_, unit_, T_.map(static_cast<double>(col), r_));
    }

    const CanvasRows& canvas_;
    const Homography& T_;
    const double* unit_;
    int r_;
    int width_, height_;
    const std::uint8_t* const* rows_;
    std::int64_t col_end_;
    double row_x_ = 0, row_y_ = 0, row_w_ = 1, inv_w_ = 1;
    double mx_ = 0, my_ = 0;
    bool trusted_ = false;
    std::uint8_t fill_ = 0;
    const std::uint8_t* single_ = nullptr;
    double slope_inv_ = 0;  // about the columns per canvas column
    double hi_shift_ = 0, lo_shift_ = 0;
    double last_col_ = 0;  // col_end - 1
    double last_x0_ = 0;   // the last x0 whose x0 + 1 is in the canvas
    double flat_fy_ = 0;  // fy of every column of a flat row
};

}  // namespace

std::uint8_t warp_pixel(const CanvasRows& canvas, const Homography& T, std::int64_t c, int r) {
    return sample(canvas, unit_bytes().v, T.map(static_cast<double>(c), r));
}

void warp_row(const CanvasRows& canvas, const Homography& T, int r, std::int64_t col_begin, std::int64_t col_end,
              std::uint8_t* out) {
    if (col_begin >= col_end) return;
    RowWarp(canvas, T, unit_bytes().v, r, col_begin, col_end).run(col_begin, out);
}

}  // namespace lenvra
