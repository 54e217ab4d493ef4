#include "pitch_reader/label_lines.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace lenvra::pitch {

namespace {

constexpr double kPi = std::numbers::pi;

float response_at(const GreyPlane& p, int x, int y, int d) {
    const float c = p.at(x, y), a = p.at(x, y - d), b = p.at(x, y + d);
    const float dark = std::min(a - c, b - c), bright = std::min(c - a, c - b);
    return std::max(0.0f, std::max(dark, bright));
}

GreyPlane response_plane(const GreyPlane& p) {
    GreyPlane r(p.width, p.height);
#pragma omp parallel for schedule(static)
    for (int y = 3; y < p.height - 3; ++y)
        for (int x = 0; x < p.width; ++x) r.at(x, y) = line_response(p, x, y);
    return r;
}

// How sharply the response gathers into rows when projected along slope
// tan(angle): the sum of squares of the projection in one-row bins. Bins
// of one row take an even response (the noise's) into an even projection
// at every angle; finer bins would leave every other one empty at angle 0
// alone, and the noise would pull the roll there.
double roll_score(const GreyPlane& r, double angle) {
    const double t = std::tan(angle), cx = r.width / 2.0;
    const int bins = (r.height + r.width) + 8;
    std::vector<double> proj(bins, 0.0);
    const double offset = r.width * std::abs(t) + 2;
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; x += 2) {
            const float v = r.at(x, y);
            if (v <= 0) continue;
            const double b = y - (x - cx) * t + offset;
            const int i = static_cast<int>(b);
            if (i < 0 || i + 1 >= bins) continue;
            const double f = b - i;
            proj[i] += v * (1 - f);
            proj[i + 1] += v * f;
        }
    double s = 0;
    for (double p : proj) s += p * p;
    return s;
}

double best_roll(const GreyPlane& r) {
    const double deg = kPi / 180;
    double best = 0, best_score = -1;
    for (double a = -10 * deg; a <= 10 * deg + 1e-9; a += 0.5 * deg) {
        const double s = roll_score(r, a);
        if (s > best_score) best_score = s, best = a;
    }
    const double centre = best;
    for (double a = centre - 0.5 * deg; a <= centre + 0.5 * deg + 1e-9; a += 0.04 * deg) {
        const double s = roll_score(r, a);
        if (s > best_score) best_score = s, best = a;
    }
    return best;
}

// The mean response of each row over [u0, u1), minus its running median
// over +-w rows: what stands out of its surroundings.
std::vector<double> row_profile(const GreyPlane& r, int u0, int u1, int w) {
    std::vector<double> raw(r.height, 0.0);
    u0 = std::clamp(u0, 0, r.width - 1);
    u1 = std::clamp(u1, u0 + 1, r.width);
    for (int y = 0; y < r.height; ++y) {
        double s = 0;
        for (int x = u0; x < u1; ++x) s += r.at(x, y);
        raw[y] = s / (u1 - u0);
    }
    std::vector<double> out(r.height, 0.0), window;
    for (int y = 0; y < r.height; ++y) {
        window.clear();
        for (int k = std::max(0, y - w); k <= std::min(r.height - 1, y + w); ++k) window.push_back(raw[k]);
        std::nth_element(window.begin(), window.begin() + window.size() / 2, window.end());
        out[y] = raw[y] - window[window.size() / 2];
    }
    return out;
}

double median_of(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Rows that stand out: local maxima over +-2 rows above `threshold`, placed
// between rows by a parabola through the maximum and its neighbours.
std::vector<double> profile_peaks(const std::vector<double>& p, double threshold) {
    std::vector<double> peaks;
    const int n = static_cast<int>(p.size());
    for (int y = 2; y < n - 2; ++y) {
        if (p[y] < threshold) continue;
        bool top = true;
        for (int k = -2; k <= 2 && top; ++k)
            if (k != 0 && (p[y + k] > p[y] || (k < 0 && p[y + k] == p[y]))) top = false;
        if (!top) continue;
        const double a = p[y - 1], b = p[y], c = p[y + 1];
        const double den = a - 2 * b + c;
        peaks.push_back(y + (den < 0 ? 0.5 * (a - c) / den : 0.0));
    }
    return peaks;
}

// The longest run of peaks whose spacing changes by little from one to the
// next, with its spacing in [min_gap, max_gap].
std::vector<double> steady_chain(const std::vector<double>& peaks, const std::vector<double>& profile, double min_gap,
                                 double max_gap) {
    std::vector<double> best;
    double best_strength = 0;
    auto strength_of = [&](const std::vector<double>& chain) {
        double sum = 0;
        for (double v : chain) sum += profile[static_cast<std::size_t>(std::lround(v))];
        return sum;
    };
    // The next line is the strongest peak within a tenth of the spacing of
    // where the spacing puts it: a label line outweighs the digits and
    // ticks beside it, which may lie nearer.
    auto strongest_near = [&](double want, double within) {
        double found = -1, best = -1e300;
        for (double q : peaks) {
            const double st = profile[static_cast<std::size_t>(std::lround(q))];
            if (std::abs(q - want) < within && st > best) best = st, found = q;
        }
        return found;
    };
    const int n = static_cast<int>(peaks.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const double gap = peaks[j] - peaks[i];
            if (gap < min_gap) continue;
            if (gap > max_gap) break;
            std::vector<double> chain{peaks[i], peaks[j]};
            double step = gap;
            for (;;) {  // downward
                const double found = strongest_near(chain.back() + step, 0.1 * step);
                if (found < 0) break;
                step = found - chain.back();
                chain.push_back(found);
            }
            step = gap;
            for (;;) {  // upward
                const double found = strongest_near(chain.front() - step, 0.1 * step);
                if (found < 0) break;
                step = chain.front() - found;
                chain.insert(chain.begin(), found);
            }
            const double st = strength_of(chain);
            if (chain.size() > best.size() || (chain.size() == best.size() && st > best_strength))
                best = chain, best_strength = st;
        }
    return best;
}

// The signed line response along row v (brighter than above and below:
// positive), columns [u0, u1).
std::vector<double> along_line(const GreyPlane& p, double v, int u0, int u1, int d) {
    std::vector<double> out;
    for (int u = u0; u < u1; ++u) {
        const double c = p.sample(u, v), a = p.sample(u, v - d), b = p.sample(u, v + d);
        out.push_back(c - 0.5 * (a + b));
    }
    return out;
}

// How clearly a signed response repeats at `period`: its fundamental over
// its mean absolute value (0.64 for clean dashes, near 0 for what does not
// repeat). Measured after a box average over a sixteenth of the period,
// which keeps the dashes and takes out the pixel noise a line thinner than
// a pixel is buried in.
double dash_contrast(const std::vector<double>& response, int u0, double period) {
    const int n = static_cast<int>(response.size()), h = std::max(1, static_cast<int>(period / 16));
    if (n <= 2 * h + 1) return 0;
    std::vector<double> run(response.size() + 1, 0.0);
    for (int i = 0; i < n; ++i) run[i + 1] = run[i] + response[i];
    std::complex<double> acc = 0;
    double sum_abs = 0;
    for (int i = h; i < n - h; ++i) {
        const double smooth = (run[i + h + 1] - run[i - h]) / (2 * h + 1);
        acc += smooth * std::polar(1.0, -2 * kPi * (u0 + static_cast<double>(i)) / period);
        sum_abs += std::abs(smooth);
    }
    return sum_abs > 0 ? std::abs(acc) / sum_abs : 0;
}

// Fits the dashes of a line: white for dash_white of every dash_period
// printed columns from the pattern's left edge, so the signed response
// repeats at dash_period * scale aligned columns. The phase comes from the
// response's fundamental at `scale_guess`; the left edge is the repeat whose
// extent over the pattern's width best covers where the line responds; then
// scale (within 12 % of the guess) and left edge are refined together.
void fit_dashes(const GreyPlane& p, const PitchTestGeometry& g, double scale_guess, FoundLine& line) {
    const double width_cols = g.pattern_right - g.pattern_left;
    const double centre = line.u_left + width_cols * scale_guess / 2;  // the caller's guess of the middle
    const int u0 = 0, u1 = p.width;
    if (u1 - u0 < 16) return;
    const std::vector<double> response = along_line(p, line.v, u0, u1, 2);
    double best_scale = scale_guess;
    const double guess_period = g.dash_period * scale_guess;
    std::complex<double> fundamental = 0;
    for (std::size_t i = 0; i < response.size(); ++i)
        fundamental += response[i] * std::polar(1.0, -2 * kPi * (u0 + static_cast<double>(i)) / guess_period);
    const double best_phase = std::arg(fundamental);
    const double period = g.dash_period * best_scale;
    // The response's fundamental peaks mid-white: dash_white / 2 right of a
    // period's start.
    double start = best_phase / (2 * kPi) * period - g.dash_white / 2 * best_scale;
    line.scale = best_scale;
    // The repeat whose extent, matched against the dashes, gathers the most:
    // beyond the pattern's ends nothing repeats with the dashes' phase.
    const double extent = width_cols * best_scale;
    double best_score = -1e300, best_left = start;
    const double k0 = std::floor((centre - extent / 2 - start) / period);
    for (double k = k0 - 12; k <= k0 + 12; ++k) {
        const double left = start + k * period;
        // Only a place where the whole line lies within what was measured.
        if (left < u0 || left + extent > u1) continue;
        double score = 0;
        for (std::size_t i = 0; i < response.size(); ++i) {
            const double X = (u0 + static_cast<double>(i) - left) / best_scale;  // printed columns from the left edge
            if (X < 0 || X >= width_cols) continue;
            const double in_period = X - std::floor(X / g.dash_period) * g.dash_period;
            score += (in_period < g.dash_white ? 1 : -1) * response[i];
        }
        if (score > best_score) best_score = score, best_left = left;
    }
    // Then scale and left edge together, the same match summed segment by
    // segment over the response's running sums.
    std::vector<double> run(response.size() + 1, 0.0);
    for (std::size_t i = 0; i < response.size(); ++i) run[i + 1] = run[i] + response[i];
    auto segment = [&](double a, double b) {  // sum over aligned columns [a, b)
        const double ia = std::clamp(a - u0, 0.0, static_cast<double>(response.size()));
        const double ib = std::clamp(b - u0, 0.0, static_cast<double>(response.size()));
        auto at = [&](double x) {
            const std::size_t i = std::min(static_cast<std::size_t>(x), response.size() - 1);
            return run[i] + (x - static_cast<double>(i)) * response[i];
        };
        return at(ib) - at(ia);
    };
    const double rough_left = best_left, rough_scale = best_scale;
    best_score = -1e300;
    for (double sc = 0.88 * rough_scale; sc <= 1.12 * rough_scale; sc += 0.001 * rough_scale)
        for (double left = rough_left - 0.5 * period; left <= rough_left + 0.5 * period; left += 0.5) {
            double score = 0;
            for (double X = 0; X < width_cols; X += g.dash_period) {
                const double white_end = std::min(X + g.dash_white, width_cols), end = std::min(X + g.dash_period, width_cols);
                score += segment(left + X * sc, left + white_end * sc) - segment(left + white_end * sc, left + end * sc);
            }
            if (score > best_score) best_score = score, best_left = left, best_scale = sc;
        }
    line.scale = best_scale;
    line.u_left = best_left;
    line.dash_contrast = dash_contrast(response, u0, g.dash_period * best_scale);
}

// The line's middle to a fraction of a row, once its dashes are known: for
// each row near it, the dashes' response (white ones counted up, black ones
// down, each against the rows three above and below) summed along the whole
// line, and a Gaussian through the strongest row and its neighbours. Summed
// along the line it holds even a line thinner than a pixel clear of the
// noise, and the symmetric filter leaves its middle where it is.
double dash_centre_row(const GreyPlane& p, const PitchTestGeometry& g, const FoundLine& line) {
    const int v0 = static_cast<int>(std::lround(line.v));
    if (line.scale <= 0 || v0 < 6 || v0 > p.height - 7) return line.v;
    const double width_cols = g.pattern_right - g.pattern_left;
    const int u_lo = std::max(0, static_cast<int>(std::ceil(line.u_left)));
    const int u_hi = std::min(p.width - 1, static_cast<int>(line.u_left + width_cols * line.scale));
    double m[5] = {0, 0, 0, 0, 0};
    for (int u = u_lo; u <= u_hi; ++u) {
        const double X = (u - line.u_left) / line.scale;
        const double in_period = X - std::floor(X / g.dash_period) * g.dash_period;
        const double sign = in_period < g.dash_white ? 1 : -1;
        for (int k = -2; k <= 2; ++k) {
            const int y = v0 + k;
            m[k + 2] += sign * (p.at(u, y) - 0.5 * (p.at(u, y - 3) + p.at(u, y + 3)));
        }
    }
    int top = 2;
    for (int k = 1; k <= 3; ++k)
        if (m[k] > m[top]) top = k;
    const double a = m[top - 1], b = m[top], c = m[top + 1];
    if (!(b > 0) || b < a || b < c) return line.v;
    double offset;
    if (a > 0 && c > 0) {
        const double la = std::log(a), lb = std::log(b), lc = std::log(c);
        offset = 0.5 * (la - lc) / (la - 2 * lb + lc);
    } else {
        offset = 0.5 * (a - c) / (a - 2 * b + c);
    }
    if (!std::isfinite(offset) || std::abs(offset) > 1) return line.v;
    return v0 + (top - 2) + offset;
}

}  // namespace

float line_response(const GreyPlane& plane, int x, int y) {
    if (y < 3 || y >= plane.height - 3) return 0;
    return std::max({response_at(plane, x, y, 1), response_at(plane, x, y, 2), response_at(plane, x, y, 3)});
}

LineSearch find_label_lines(const GreyPlane& work, const PitchTestGeometry& g) {
    LineSearch s;
    if (work.width < 32 || work.height < 32) return s;
    s.roll = best_roll(response_plane(work));
    s.aligned = rotated(work, s.roll);
    const GreyPlane r = response_plane(s.aligned);

    // Rows that stand out over the whole width: label lines, and ticks,
    // labels, the header's text, edges.
    s.u_min = 0, s.u_max = r.width;
    s.profile = row_profile(r, 0, r.width, 15);
    std::vector<double> magnitudes;
    for (double p : s.profile) magnitudes.push_back(std::abs(p));
    s.noise = 1.4826 * median_of(magnitudes) + 1e-6;
    // Label lines cross the whole pattern: they stand out far more than
    // ticks and labels, which are short.
    std::vector<double> sorted = s.profile;
    std::sort(sorted.rbegin(), sorted.rend());
    const double strong = sorted.size() > 3 ? sorted[2] : (sorted.empty() ? 0 : sorted[0]);
    s.peaks = profile_peaks(s.profile, std::max(6 * s.noise, 0.25 * strong));

    const double width_cols = g.pattern_right - g.pattern_left;
    const std::vector<double> chain = steady_chain(s.peaks, s.profile, 8, 0.5 * r.height);
    if (chain.size() < 2) return s;
    // Across, the photo's scale is about its scale down the column: the
    // chain's spacing over the labels' (a camera tilted by 15 degrees
    // shortens the column by 3.5 %; the dashes' fit finds the rest).
    double label_spacing = 0;
    for (std::size_t i = 1; i < g.label_lines.size(); ++i) label_spacing += g.label_lines[i].row - g.label_lines[i - 1].row;
    label_spacing /= std::max<double>(1, static_cast<double>(g.label_lines.size()) - 1);
    const double scale_guess = (chain.back() - chain.front()) / static_cast<double>(chain.size() - 1) / label_spacing;
    for (double v : chain) {
        FoundLine line;
        line.v = v;
        line.strength = s.profile[static_cast<int>(std::lround(v))];
        line.u_left = s.u_min;
        fit_dashes(s.aligned, g, scale_guess, line);
        line.v = dash_centre_row(s.aligned, g, line);
        s.lines.push_back(line);
    }
    // A line at either end of the run whose dashes do not repeat like the
    // others' (the header's text, a margin's edge) is no label line.
    std::vector<double> scales, contrasts;
    for (const FoundLine& l : s.lines) scales.push_back(l.scale), contrasts.push_back(l.dash_contrast);
    const double typical_scale = median_of(scales), typical_contrast = median_of(contrasts);
    auto dashed = [&](const FoundLine& l) {
        return std::abs(l.scale / typical_scale - 1) < 0.08 && l.dash_contrast > 0.6 * typical_contrast;
    };
    while (!s.lines.empty() && !dashed(s.lines.front())) s.lines.erase(s.lines.begin());
    while (!s.lines.empty() && !dashed(s.lines.back())) s.lines.pop_back();
    // A run whose dashes are faint, or whose scale across disagrees with
    // its spacing down the column, is something else repeating (ticks).
    if (typical_contrast < 0.35 || std::abs(typical_scale / scale_guess - 1) > 0.1) s.lines.clear();
    if (s.lines.empty()) return s;
    // Every line's dashes start at the same printed column: each line's left
    // edge is taken in the repeat nearest the lines' median.
    std::vector<double> lefts;
    for (const FoundLine& l : s.lines) lefts.push_back(l.u_left);
    const double middle = median_of(lefts);
    std::vector<double> rights;
    for (FoundLine& l : s.lines) {
        const double period = g.dash_period * l.scale;
        if (period > 0) l.u_left -= std::round((l.u_left - middle) / period) * period;
        rights.push_back(l.u_left + width_cols * l.scale);
    }
    s.u_min = middle, s.u_max = median_of(rights);
    return s;
}

}  // namespace lenvra::pitch
