// Hairline targets: a strip of views in which a black hairline moves by a
// fixed step from view to view, interlaced, calibrated to the canvas's cell
// size and marked at its centre; three of them stamped on a canvas.
#include "seq2print/hairline_targets.h"

#include <array>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>

#include "image/checked_size.h"
#include "image/ops.h"
#include "numbers/number_text.h"
#include "numbers/rounding.h"
#include "seq2print/calibrate.h"

namespace lenvra {

namespace {

constexpr int kMaxDenominator = 10;

// A finite decimal value: (negative ? -1 : 1) * digits * 10^exponent.
struct Decimal {
    bool negative = false;
    std::int64_t digits = 0;
    int exponent = 0;
};

// The exact decimal value of a number text such as "0.15", "-2.0" or "1e-05"
// (at most 17 significant digits, as number_text writes them).
Decimal exact_decimal(const std::string& text) {
    Decimal v;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        v.negative = true;
        ++i;
    }
    std::string mantissa;
    int fraction_digits = 0;
    bool in_fraction = false;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] == '.') {
            in_fraction = true;
            continue;
        }
        mantissa += text[i];
        if (in_fraction) ++fraction_digits;
    }
    int exponent = i < text.size() ? std::atoi(text.c_str() + i + 1) : 0;
    exponent -= fraction_digits;
    const std::size_t first = mantissa.find_first_not_of('0');
    if (first == std::string::npos) return v;  // zero
    mantissa.erase(0, first);
    while (mantissa.back() == '0') {
        mantissa.pop_back();
        ++exponent;
    }
    v.digits = std::stoll(mantissa);
    v.exponent = exponent;
    return v;
}

std::int64_t pow10(int k) {
    std::int64_t p = 1;
    while (k-- > 0) p *= 10;
    return p;
}

int to_width(double v, const char* what) {
    const std::int64_t n = trunc_to_int(v);
    if (n > kMaxImageSide) throw std::overflow_error(std::string("hairline target: ") + what + " too large");
    return static_cast<int>(n);
}

}  // namespace

TargetFraction target_fraction(double d) {
    if (!std::isfinite(d)) throw std::invalid_argument("hairline target: the step must be a finite number");
    const Decimal v = exact_decimal(number_text(d));
    const std::int64_t sign = v.negative ? -1 : 1;
    if (v.digits == 0) return {0, 1};
    if (v.exponent >= 0) {
        // A whole number is its own fraction.
        if (v.exponent > 18 || v.digits > std::numeric_limits<std::int64_t>::max() / pow10(v.exponent))
            throw std::overflow_error("hairline target: the step " + number_text(d) + " is too large");
        return {sign * v.digits * pow10(v.exponent), 1};
    }
    // Fewer than 17 digits over 10^19 or more is below 0.01: every fraction
    // with a denominator up to 10 except 0 is farther away.
    if (-v.exponent > 18) return {0, 1};

    // d = n / den exactly. For each denominator q the nearest numerator p, at
    // distance r / (den * q) with r = |n q - p den|; across denominators
    // r_a / a < r_b / b compares as r_a * b < r_b * a. All values stay below 10^19.
    const std::int64_t n = sign * v.digits;
    const std::int64_t den = pow10(-v.exponent);
    std::int64_t best_p = 0, best_q = 1, best_r = -1;
    for (std::int64_t q = 1; q <= kMaxDenominator; ++q) {
        const std::int64_t lower = floor_div(n * q, den);
        std::int64_t p = lower;
        std::int64_t r = n * q - lower * den;  // 0 <= r < den
        if (den - r < r) {
            p = lower + 1;
            r = den - r;
        }
        // Strictly nearer only: a tie keeps the smaller denominator.
        if (best_r < 0 || r * best_q < best_r * q) {
            best_p = p;
            best_q = q;
            best_r = r;
        }
    }
    const std::int64_t g = std::gcd(best_p, best_q);
    return {best_p / g, best_q / g};
}

namespace {

// The views of a target h rows high.
Sequence target_views(const Interlace& inter, int h, int nsteps, double a, double d) {
    if (nsteps < 1) throw std::invalid_argument("hairline target: the number of steps must be at least 1");
    const TargetFraction f = target_fraction(d);
    const double fac = static_cast<double>(f.fac);
    const double width = a + (nsteps - 1) * d;

    const Image hairline(to_width(fac * a, "hairline width"), h, inter.mode, kBlack);
    const int drawn_width = to_width(fac * width, "view width");
    const int view_width = to_width(width, "view width");
    Sequence views;
    views.reserve(static_cast<std::size_t>(nsteps));
    for (int i = 0; i < nsteps; ++i) {
        Image view(drawn_width, h, inter.mode, white_of(inter.mode));
        paste(view, hairline, i * f.scaled_d, 0);
        views.push_back(resize(view, view_width, h, Filter::Bicubic));
    }
    return views;
}

// A target h rows high, interlaced and calibrated, before its centre marks.
Calibrated target_strip(const Interlace& inter, int h, int nsteps, double a, double d) {
    const Sequence views = target_views(inter, h, nsteps, a, d);
    const std::int64_t pat_cs = static_cast<std::int64_t>(inter.cpw) * nsteps;
    const std::int64_t pat_ncells = views.front().width();
    if (pat_cs * pat_ncells > kMaxImageSide)
        throw std::overflow_error("hairline target: the interlaced target would be too wide");

    Image pattern(static_cast<int>(pat_cs * pat_ncells), h, inter.mode, white_of(inter.mode));
    interlace(pattern, views, inter.cpw, 0, 0);
    return calim_centered(pattern, static_cast<double>(pat_cs), inter.cs);
}

// The centre marks in the vertical margins: cmw x cmh at x, from the top and
// from the bottom. The width is made to leave an even remainder so that the
// mark sits exactly in the middle.
struct CentreMarks {
    std::int64_t x = 0, cmw = 0, cmh = 0;
};

CentreMarks centre_marks(const Interlace& inter, std::int64_t w) {
    std::int64_t cmw = trunc_to_int(inter.cs);
    if ((w - cmw) % 2 != 0) ++cmw;
    return {(w - cmw) / 2, cmw, trunc_to_int(inter.marginvp / 3.0)};
}

// Where paste_targets() puts its three targets, in order: the left edge, the
// right edge, and the centred position moved to a whole number of cells from
// the left edge.
std::array<std::int64_t, 3> target_places(std::int64_t canvas_w, std::int64_t w, std::int64_t c) {
    const std::int64_t centre = trunc_to_int((static_cast<double>(canvas_w - w) / 2) / static_cast<double>(c)) * c;
    return {0, canvas_w - w, centre};
}

}  // namespace

Sequence target_seq(const Interlace& inter, int nsteps, double a, double d) {
    return target_views(inter, inter.im.height(), nsteps, a, d);
}

HairlineTarget target(const Interlace& inter, int nsteps, double a, double d) {
    const int h = inter.im.height();
    Calibrated cal = target_strip(inter, h, nsteps, a, d);
    const CentreMarks m = centre_marks(inter, cal.image.width());
    fill(cal.image, Box{m.x, 0, m.x + m.cmw, m.cmh}, kBlack);
    fill(cal.image, Box{m.x, h - m.cmh, m.x + m.cmw, h}, kBlack);
    return {std::move(cal.image), cal.rfactor};
}

TargetRows::TargetRows(const Interlace& inter, std::int64_t canvas_width, int canvas_height, int nsteps, double a,
                       double d)
    : canvas_width_(canvas_width), canvas_height_(canvas_height) {
    const std::int64_t c = inter.whole_cs();
    // Every row of the views, of the interlaced target and of its calibration
    // is the same, so one row stands for them all.
    plain_ = std::move(target_strip(inter, 1, nsteps, a, d).image);
    marked_ = plain_;
    const CentreMarks m = centre_marks(inter, plain_.width());
    fill(marked_, Box{m.x, 0, m.x + m.cmw, 1}, kBlack);
    cmh_ = m.cmh;
    const auto places = target_places(canvas_width, plain_.width(), c);
    std::copy(places.begin(), places.end(), at_);
}

void TargetRows::paste(std::uint8_t* row, int y) const {
    const bool in_mark = y < cmh_ || y >= canvas_height_ - cmh_;
    const Image& source = in_mark ? marked_ : plain_;
    const std::int64_t w = source.width();
    const std::size_t ch = static_cast<std::size_t>(source.channels());
    for (const std::int64_t x : at_) {
        const std::int64_t from = std::max<std::int64_t>(0, -x);
        const std::int64_t to = std::min(w, canvas_width_ - x);
        if (from < to)
            std::memcpy(row + static_cast<std::size_t>(x + from) * ch, source.row(0) + static_cast<std::size_t>(from) * ch,
                        static_cast<std::size_t>(to - from) * ch);
    }
}

void TargetRows::paste_along(std::uint8_t* line, std::int64_t across) const {
    // The later paste covers the earlier, so the last target over the line wins.
    const std::int64_t w = plain_.width();
    const std::int64_t* over = nullptr;
    for (const std::int64_t& x : at_)
        if (across >= x && across < x + w) over = &x;
    if (!over) return;
    const std::size_t ch = static_cast<std::size_t>(plain_.channels());
    const std::size_t t = static_cast<std::size_t>(across - *over) * ch;
    const std::uint8_t* plain = plain_.row(0) + t;
    const std::uint8_t* marked = marked_.row(0) + t;
    for (std::int64_t y = 0; y < canvas_height_; ++y) {
        const bool in_mark = y < cmh_ || y >= canvas_height_ - cmh_;
        std::memcpy(line + static_cast<std::size_t>(y) * ch, in_mark ? marked : plain, ch);
    }
}

void Interlace::paste_targets(int nsteps_, double a, double d) {
    const std::int64_t c = whole_cs();
    const HairlineTarget t = target(*this, nsteps_, a, d);
    for (const std::int64_t x : target_places(im.width(), t.image.width(), c)) paste(im, t.image, x, 0);
}

}  // namespace lenvra
