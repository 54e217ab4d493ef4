#include "pitch_reader/pattern_registration.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

namespace lenvra::pitch {

namespace {

double line_centre_row(const PitchTestGeometry& g, const LabelLine& l) {
    return l.row - g.pattern_top + (g.line_thickness - 1) / 2.0;
}

// The projective row map through (r_i, v_i): a r + b - c r v = v in least squares.
bool fit_rows(const std::vector<double>& r, const std::vector<double>& v, double rows, PatternMap& m,
              double& rms_rows) {
    const int n = static_cast<int>(r.size());
    if (n < 3) return false;
    Eigen::MatrixXd A(n, 3);
    Eigen::VectorXd y(n);
    for (int i = 0; i < n; ++i) A(i, 0) = r[i], A(i, 1) = 1, A(i, 2) = -r[i] * v[i], y(i) = v[i];
    const Eigen::Vector3d p = A.colPivHouseholderQr().solve(y);
    m.a = p(0), m.b = p(1), m.c = p(2);
    if (!std::isfinite(m.a) || !std::isfinite(m.b) || !std::isfinite(m.c)) return false;
    double ss = 0;
    for (int i = 0; i < n; ++i) {
        const double e = m.row_v(r[i]) - v[i];
        ss += e * e;
    }
    rms_rows = std::sqrt(ss / n);
    // Rows must keep their order along the whole pattern.
    for (double t = 0; t <= 1.0; t += 0.05) {
        const double rr = t * rows, dv = (m.row_v(rr + 1) - m.row_v(rr));
        if (!(dv > 0)) return false;
    }
    return true;
}

// Whether the profile stands out near row v (within 2 rows).
double profile_near(const LineSearch& s, double v) {
    const int n = static_cast<int>(s.profile.size());
    double best = -1e300;
    for (int k = static_cast<int>(std::floor(v)) - 2; k <= static_cast<int>(std::ceil(v)) + 2; ++k)
        if (k >= 0 && k < n) best = std::max(best, s.profile[k]);
    return best;
}

// The line response of row v (the best of it and its neighbours) over the
// pattern's columns where the map puts them, above that of the rows six
// above and below: what stands out within the pattern, not beside it (the
// labels' digits and the ruler's ticks).
double response_within(const GreyPlane& p, const PitchTestGeometry& g, const PatternMap& m, double v) {
    const int y = static_cast<int>(std::lround(v));
    if (y < 10 || y > p.height - 11) return 0;
    auto mean_at = [&](int row) {
        const int lo = std::max(0, static_cast<int>(std::ceil(m.column_u(g.pattern_left, row))));
        const int hi = std::min(p.width - 1, static_cast<int>(m.column_u(g.pattern_right, row)));
        if (hi <= lo) return 0.0;
        double sum = 0;
        for (int u = lo; u <= hi; ++u) sum += line_response(p, u, row);
        return sum / (hi - lo + 1);
    };
    const double line = std::max({mean_at(y - 1), mean_at(y), mean_at(y + 1)});
    return line - 0.5 * (mean_at(y - 6) + mean_at(y + 6));
}

// How well row v shows the dashes where the column map puts them: the
// signed line response matched against white and black dashes, over its
// absolute sum (about 0.5 on a label line, near 0 elsewhere).
double dash_match(const GreyPlane& p, const PitchTestGeometry& g, const PatternMap& m, double v) {
    double match = 0, total = 0;
    const double width = g.pattern_right - g.pattern_left;
    const double step = 1 / std::max(m.s0 + m.s1 * v, 1e-3);  // one aligned column
    for (double X = 0; X < width; X += step) {
        const double u = m.column_u(g.pattern_left + X, v);
        if (!p.inside(u, v - 3) || !p.inside(u, v + 3)) continue;
        const double d = p.sample(u, v) - 0.5 * (p.sample(u, v - 2) + p.sample(u, v + 2));
        const double in_period = X - std::floor(X / g.dash_period) * g.dash_period;
        match += (in_period < g.dash_white ? 1 : -1) * d;
        total += std::abs(d);
    }
    return total > 0 ? match / total : 0;
}

// The ruler's ticks where a map puts them, against rows between them: +1
// when every tick stands out and nothing between, down to -1. Zero when
// the ruler lies outside the photo. Measured against at least `floor` (how
// much a label line stands out), so that the noise of a place with no
// ruler (beside the print) does not agree with anything.
double tick_agreement(const LineSearch& s, const PitchTestGeometry& g, const PatternMap& m, double floor) {
    const GreyPlane& p = s.aligned;
    std::vector<double> rows;
    for (const RulerTick& t : g.ticks) {
        if (t.bold) continue;
        const double r = t.row - g.pattern_top + (g.line_thickness - 1) / 2.0;
        if (r < 2 || r > static_cast<double>(g.pattern_rows) - 3) continue;
        rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end(), [](double a, double b) { return std::abs(a - b) < 1; }), rows.end());
    if (rows.size() < 3) return 0;
    auto strength = [&](double r) {
        const double v = m.row_v(r);
        const double x0 = g.ruler_left + 0.15 * g.normal_tick_length, x1 = g.ruler_left + 0.85 * g.normal_tick_length;
        double sum = 0;
        int n = 0;
        for (double X = x0; X <= x1; X += (x1 - x0) / 8) {
            const double u = m.column_u(X, v);
            if (!p.inside(u, v - 4) || !p.inside(u, v + 4)) return std::nan("");
            double best = 0;
            for (double dv = -1; dv <= 1; dv += 0.5) {
                const double c = p.sample(u, v + dv);
                const double d = std::max(p.sample(u, v + dv - 2.5), p.sample(u, v + dv + 2.5)) - c;
                best = std::max(best, d);
            }
            sum += best, ++n;
        }
        return sum / n;
    };
    double on = 0, off = 0;
    int n = 0;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        const double a = strength(rows[i]);
        const double mid = 0.5 * (rows[i] + rows[i + 1]);
        if (rows[i + 1] - rows[i] < 6) continue;
        const double b = strength(mid);
        if (std::isnan(a) || std::isnan(b)) continue;
        on += a, off += b, ++n;
    }
    if (n < 2 || on + off <= 0) return 0;
    return (on - off) / std::max(on + off, floor * n);
}

// The dashes give a column map's left edge only up to a whole dash period;
// the ruler's ticks, which start at the right edge, lie where the right
// repeat puts them and nowhere else. The map moved by the repeat the ticks
// agree with best, when that clearly beats the dashes' own, with its
// agreement.
struct TickedMap {
    PatternMap map;
    double agreement;
};
TickedMap at_ticked_repeat(const LineSearch& s, const PitchTestGeometry& g, const PatternMap& map, double floor) {
    const double period = g.dash_period * (map.s0 + map.s1 * s.aligned.height / 2.0);
    const double own = tick_agreement(s, g, map, floor);
    TickedMap best{map, own};
    for (int m = -2; m <= 2; ++m) {
        if (m == 0) continue;
        PatternMap moved = map;
        moved.u0 += m * period;
        const double a = tick_agreement(s, g, moved, floor);
        if (a > 0.2 && a > own + 0.15 && a > best.agreement) best = {moved, a};
    }
    return best;
}

}  // namespace

Registration register_pattern(const LineSearch& s, const PitchTestGeometry& g) {
    Registration best;
    const int N = static_cast<int>(g.label_lines.size());
    std::vector<double> label_rows;
    for (const LabelLine& l : g.label_lines) label_rows.push_back(line_centre_row(g, l));
    const double threshold = std::max(6 * s.noise, 0.3 * [&] {
        std::vector<double> st;
        for (const FoundLine& f : s.lines) st.push_back(f.strength);
        std::sort(st.begin(), st.end());
        return st.empty() ? 0.0 : st[st.size() / 2];
    }());

    // The columns from the dashes of the lines, as straight lines down the photo.
    auto fit_columns = [&](PatternMap& map) {
        Eigen::MatrixXd A(static_cast<int>(s.lines.size()), 2);
        Eigen::VectorXd us(A.rows()), ss(A.rows());
        int k = 0;
        for (const FoundLine& f : s.lines) {
            if (f.scale <= 0) continue;
            A(k, 0) = 1, A(k, 1) = f.v, us(k) = f.u_left, ss(k) = f.scale, ++k;
        }
        if (k < 2) {
            map.u0 = s.u_min, map.u1 = 0, map.s0 = (s.u_max - s.u_min) / (g.pattern_right - g.pattern_left), map.s1 = 0;
        } else {
            const Eigen::MatrixXd Ak = A.topRows(k);
            const Eigen::Vector2d pu = Ak.colPivHouseholderQr().solve(us.head(k));
            const Eigen::Vector2d ps = Ak.colPivHouseholderQr().solve(ss.head(k));
            map.u0 = pu(0), map.u1 = pu(1), map.s0 = ps(0), map.s1 = ps(1);
        }
        map.left = g.pattern_left;
    };
    PatternMap columns;
    fit_columns(columns);
    // The found lines' own dash match, the measure of a line being there.
    std::vector<double> own;
    for (const FoundLine& f : s.lines) own.push_back(dash_match(s.aligned, g, columns, f.v));
    std::sort(own.begin(), own.end());
    const double dashed = 0.5 * (own.empty() ? 0.0 : own[own.size() / 2]);
    // What a found line stands out by within the pattern: a peak that stands
    // out by less there lies beside the pattern, and no way is asked to explain it.
    std::vector<double> within;
    for (const FoundLine& f : s.lines) within.push_back(response_within(s.aligned, g, columns, f.v));
    std::sort(within.begin(), within.end());
    const double within_threshold = 0.3 * (within.empty() ? 0.0 : within[within.size() / 2]);
    const double tick_floor = within.empty() ? 0.0 : within[within.size() / 2];

    // A way of laying the lines on the labels: `shift` is the label of the
    // first found line, which ways that agree share.
    struct Way {
        double score;
        Registration reg;
        int shift;
    };
    std::vector<Way> ways;
    const int n_all = static_cast<int>(s.lines.size());
    for (int drop = 0; drop < 3; ++drop) {
        const int first = drop == 1 ? 1 : 0;
        const int last = drop == 2 ? n_all - 2 : n_all - 1;
        const int n = last - first + 1;
        if (n < 3 || (drop > 0 && n_all < 4)) continue;
        for (int o = 0; o + n <= N; ++o) {
            Registration reg;
            std::vector<double> r, v;
            for (int i = 0; i < n; ++i) {
                r.push_back(label_rows[o + i]);
                v.push_back(s.lines[first + i].v);
                reg.labels.push_back(o + i);
                reg.line_v.push_back(s.lines[first + i].v);
            }
            if (!fit_rows(r, v, static_cast<double>(g.pattern_rows), reg.map, reg.row_error)) continue;
            reg.map.u0 = columns.u0, reg.map.u1 = columns.u1, reg.map.s0 = columns.s0, reg.map.s1 = columns.s1;
            reg.map.left = columns.left;
            double score = n;
            // Every other label line where the map puts it.
            for (int j = 0; j < N; ++j) {
                if (j >= o && j < o + n) continue;
                const double vj = reg.map.row_v(label_rows[j]);
                if (vj < 3 || vj > s.aligned.height - 4) continue;
                score += dash_match(s.aligned, g, reg.map, vj) >= dashed ? 1 : -1;
            }
            // Found lines left out: each is a line the map does not explain.
            const int left_out = n_all - n;
            score -= left_out;
            // Where nothing is predicted, no strong line should be found
            // within the pattern.
            for (double q : s.peaks) {
                const double rq = reg.map.row_of_v(q);
                if (rq < 0 || rq > static_cast<double>(g.pattern_rows - 1)) continue;
                bool explained = false;
                for (double lr : label_rows) explained = explained || std::abs(reg.map.row_v(lr) - q) < 3;
                for (const RulerTick& t : g.ticks)
                    explained = explained || std::abs(reg.map.row_v(t.row - g.pattern_top + 1.5) - q) < 3;
                if (!explained && profile_near(s, q) >= threshold &&
                    response_within(s.aligned, g, reg.map, q) >= within_threshold)
                    score -= 0.5;
            }
            ways.push_back({score, reg, o - first});
        }
    }
    if (ways.empty()) {
        best.refusal = "fewer than three label lines";
        return best;
    }

    // A way whose lines fit the map worse than the best way's is less
    // likely, by how much worse (a chi-square with the best fit's scatter,
    // at least 0.02 rows).
    double best_error = 1e300;
    for (const Way& w : ways) best_error = std::min(best_error, w.reg.row_error);
    const double scatter = std::max(best_error, 0.02);
    // Each way is judged with the repeat its own rows put the ticks at: the
    // right rows with the wrong repeat would lose to a way one label off.
    for (Way& w : ways) {
        const TickedMap ticked = at_ticked_repeat(s, g, w.reg.map, tick_floor);
        w.reg.map = ticked.map;
        w.score += 2 * ticked.agreement;
        const double e = w.reg.row_error;
        w.score -= std::min(10.0, 0.5 * static_cast<double>(w.reg.labels.size()) * std::max(0.0, e * e - scatter * scatter) / (scatter * scatter));
    }
    std::sort(ways.begin(), ways.end(), [](const Way& a, const Way& b) { return a.score > b.score; });
    best = ways.front().reg;
    best.margin = ways[0].score;
    for (const Way& w : ways)
        if (w.shift != ways[0].shift) {
            best.margin = ways[0].score - w.score;
            break;
        }
    // The best way must explain what it predicts: at most one predicted
    // line missing or one found line left out.
    if (best.margin < 1 || ways[0].score < static_cast<double>(best.labels.size()) - 1) best.refusal = "ambiguous";
    return best;
}

}  // namespace lenvra::pitch
