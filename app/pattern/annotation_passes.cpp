// The labelled step, the tick rule and the walk of the two labelling passes.
#include "pattern/annotation_passes.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "numbers/number_text.h"
#include "numbers/rounding.h"

namespace lenvra {

RoundedStep comp_dlpir(double dlpi) {
    if (!(dlpi >= 0.001) || !(dlpi < 1))
        throw std::invalid_argument("lpi step " + number_text(dlpi) +
                                    " outside 0.001 to 1 has no label decimals");
    const int lsd = dlpi < 0.01 ? 4 : dlpi < 0.1 ? 3 : 2;
    return {round_to_decimals(dlpi, lsd), lsd};
}

std::int64_t find_dn(std::int64_t d, std::int64_t n) {
    if (n < 1 || d < n)
        throw std::invalid_argument("find_dn: no divisor of " + number_text(d) + " from " +
                                    number_text(n));
    for (std::int64_t k = n; k < d; ++k)
        if (d % k == 0) return k;
    return d;
}

TickRule comp_nticks(double dlpir, int lsd) {
    // Powers of ten up to 10^4 are exact doubles.
    const double unit = std::pow(10.0, lsd);
    std::int64_t w = round_to_int(dlpir * unit);
    std::int64_t n = find_dn(w, 3);
    if (n > 5) {
        const std::int64_t up = find_dn(w + 1, 3);
        if (up <= 5) {
            n = up;
            w = w + 1;
        } else {
            // Of three consecutive whole numbers one is divisible by 3.
            n = find_dn(w - 1, 3);
            w = w - 1;
        }
    }
    return {static_cast<int>(n), static_cast<double>(w) / unit};
}

double RowGeometry::pitch_at(double y) const {
    const double K = rows_times_width();
    return lpic * K / (twice_eta() * y + K);
}

std::int64_t RowGeometry::row_of(double y) const {
    return trunc_to_int(static_cast<double>(H) / 2 - y);
}

std::string label_text(double l, int lsd) { return number_text(round_to_decimals(l, lsd)); }

namespace {

const std::string kValueReachesZero =
    "The lpi scale is too large for this center lpi value: the lpi values marked above the "
    "center would reach 0. Use a smaller lpi scale or a larger center lpi value.";
const std::string kLinesNeverEnd =
    "The lpi scale is too large for this pattern height: toward the bottom edge the pitch "
    "would grow without limit, so the labelled lines below the center would never end. Use "
    "a smaller lpi scale or a smaller pattern height.";
const std::string kTicksNeverEnd =
    "The lpi scale is too large for this pattern height: below the center the pitch grows "
    "so fast that the ticks of the lpi scale would never end. Use a smaller lpi scale or a "
    "smaller pattern height.";

std::string too_many(std::size_t limit, const char* what) {
    return "The lpi scale of this pattern would need more than " +
           number_text(static_cast<std::int64_t>(limit)) + " " + what +
           ". Use a smaller lpi scale or a smaller pattern height.";
}

}  // namespace

AnnotationPasses plan_passes(const PatternJob& job) {
    AnnotationPasses p;
    p.dlpi = job.scale * PatternJob::lines_gap;
    if (p.dlpi < 0.001) {
        p.refusal = kScaleTooSmall;
        return p;
    }
    if (!(p.dlpi < 1)) {  // NaN included
        p.refusal = kScaleTooBig;
        return p;
    }
    if (!(job.lpic > 0) || !std::isfinite(job.lpic)) {
        p.refusal = "The center lpi value must be a positive number.";
        return p;
    }
    if (job.eta <= 0 || job.canvas_width <= 0) {
        p.refusal =
            "The pattern's pitch does not change from top to bottom, so there is no lpi "
            "scale to draw. Use a larger lpi scale.";
        return p;
    }

    const RoundedStep rounded = comp_dlpir(p.dlpi);
    p.lsd = rounded.lsd;
    p.dy_step = rounded.dlpir;
    const std::int64_t H = job.nph - 1;
    const double lpic = job.lpic;
    p.geometry = RowGeometry{H, job.canvas_width, job.eta, lpic};
    const RowGeometry& g = p.geometry;
    // Evaluated left to right with the step before the tick rule moves it.
    p.dy = g.rows_times_width() * lpic / 2 / static_cast<double>(job.eta) / (lpic * lpic) * p.dy_step;
    const TickRule rule = comp_nticks(rounded.dlpir, rounded.lsd);
    p.n_ticks = rule.n_ticks;
    p.dlpir = rule.dlpir;
    p.dlpi_tick = p.dlpir / p.n_ticks;
    const double half = static_cast<double>(H) / 2;

    // The value y(l) tends to as l grows: the row offset of an infinite pitch.
    // A downward run of ticks ends only if it has to reach beyond it.
    const double y_limit = -g.rows_times_width() / g.twice_eta();

    // Below the centre, with eta >= npw, the offsets never reach -H / 2: a
    // bound met there means a pass without end, not merely a long one.
    const bool downward_endless = job.eta >= job.canvas_width;
    bool downward = false;
    auto over_limit = [&](std::size_t limit, const char* what) {
        p.refusal = downward && downward_endless ? kLinesNeverEnd : too_many(limit, what);
        return false;
    };
    auto add_row = [&](double l, double y) {
        if (p.rows.size() >= max_labelled_rows)
            return over_limit(max_labelled_rows, "labelled lines");
        p.rows.push_back({l, y, g.row_of(y)});
        return true;
    };
    // Where ticks lie closer than a row apart, runs pass the same rows again
    // and again: a normal tick on a row of the ruler (or just beside it) that
    // already has one would paste the same pixels again, so it is listed once.
    const std::int64_t first_listed_row = -8;
    const std::int64_t last_listed_row = job.nph + 1;
    std::vector<bool> has_normal_tick(
        static_cast<std::size_t>(last_listed_row - first_listed_row + 1));
    std::size_t tick_steps = 0;
    auto add_tick = [&](double yt, bool bold) {
        if (++tick_steps > max_tick_steps) return over_limit(max_tick_steps, "ticks");
        const TickMark tick{g.row_of(yt), bold};
        if (!bold && tick.row >= first_listed_row && tick.row <= last_listed_row) {
            auto listed = has_normal_tick[static_cast<std::size_t>(tick.row - first_listed_row)];
            if (listed) return true;
            listed = true;
        }
        if (p.ticks.size() >= max_ticks) return over_limit(max_ticks, "ticks");
        p.ticks.push_back(tick);
        return true;
    };

    // Upward: l falls toward the top edge's pitch. A value of 0 would divide
    // by zero, and below 0 the offsets turn negative and the pass never ends.
    double l = lpic;
    double y = 0;
    while (y < half) {
        if (!add_row(l, y)) return p;
        double lt = l;
        double yt = y;
        bool first = true;
        while (yt < y + p.dy) {
            if (!add_tick(yt, first)) return p;
            first = false;
            lt = lt - p.dlpi_tick;
            if (!(lt > 0)) {
                p.refusal = kValueReachesZero;
                return p;
            }
            yt = g.row_offset(lt);
        }
        l = l - p.dlpir;
        if (!(l > 0)) {
            p.refusal = kValueReachesZero;
            return p;
        }
        y = g.row_offset(l);
    }
    p.upward_rows = p.rows.size();

    // Downward: l rises toward the bottom edge's pitch; the offsets approach
    // y_limit, so the pass needs y_limit below -H / 2 (eta < npw) and each run
    // of ticks needs y - dy above y_limit.
    l = lpic;
    y = 0;
    downward = true;
    while (y > -half) {
        if (!add_row(l, y)) return p;
        if (!(y - p.dy > y_limit)) {
            p.refusal = kTicksNeverEnd;
            return p;
        }
        // The pitch at which the run ends. Close to the limit the run needs
        // more steps of dlpi_tick than a lifetime allows, and from about 2^53
        // of them on adding a step no longer changes the pitch: a run without
        // end.
        const double l_end = g.pitch_at(y - p.dy);
        if (!(l_end > 0 && l_end < 0x1p50 * p.dlpi_tick)) {
            p.refusal = kTicksNeverEnd;
            return p;
        }
        // A pass that cannot end is refused whatever its runs do, so only its
        // rows are walked, up to the first run without end.
        if (!downward_endless) {
            double lt = l;
            double yt = y;
            bool first = true;
            while (yt > y - p.dy) {
                if (!add_tick(yt, first)) return p;
                // The run goes on downward, so the rest of it lies below the
                // ruler: it ends (checked above) without showing anything.
                if (g.row_of(yt) > job.nph + 1) break;
                first = false;
                lt = lt + p.dlpi_tick;
                yt = g.row_offset(lt);
            }
        }
        l = l + p.dlpir;
        y = g.row_offset(l);
    }
    return p;
}

}  // namespace lenvra
