// Where the lpi scale falls on the warped pattern: the labelled step, the tick
// rule, the row of a given pitch, and the rows and ticks of the two labelling
// passes, all computed without any image.
//
// Rows are found analytically. With H = nph - 1, the row whose line pitch is
// l lenses per inch lies at the offset
//
//     y(l) = (H * npw * (lpic - l)) / (2 * eta * l)
//
// above the centre row H / 2 (positive above, lower lpi; negative below,
// higher lpi); its index is trunc(H / 2 - y). npw is the canvas width before
// the warp's crop (the job's canvas_width) and eta the warp's shift.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pattern/pattern_job.h"

namespace lenvra {

// comp_dlpir: the labelled step rounded to lsd decimals. lsd is 4 for a step
// in [0.001, 0.01), 3 in [0.01, 0.1) and 2 in [0.1, 1); counted in units of
// the last decimal the step is then a whole number from 10 to 100. Throws
// std::invalid_argument for a step outside [0.001, 1).
struct RoundedStep {
    double dlpir;
    int lsd;
};
RoundedStep comp_dlpir(double dlpi);

// The smallest divisor of d that is not below n (d itself at the latest).
// Throws std::invalid_argument unless 1 <= n <= d.
std::int64_t find_dn(std::int64_t d, std::int64_t n);

// comp_nticks: the tick rule. w = dlpir * 10^lsd as a whole number; keeps w
// when 3, 4 or 5 divides it, else tries w + 1, else takes w - 1 (divisible by
// 3); n_ticks is that smallest divisor and dlpir = w / 10^lsd.
struct TickRule {
    int n_ticks;
    double dlpir;
};
TickRule comp_nticks(double dlpir, int lsd);

// y(l) of the pattern: the row offset above the centre row of pitch l.
struct RowGeometry {
    std::int64_t H;    // nph - 1
    std::int64_t npw;  // canvas width before the crop
    std::int64_t eta;  // the warp's shift
    double lpic;

    // H * npw and 2 * eta, multiplied as doubles: for every pattern whose
    // product fits in 64 bits this is the same double as the whole-number
    // product converted (both are the exact product rounded once), and for
    // absurd sizes it cannot overflow.
    double rows_times_width() const { return static_cast<double>(H) * static_cast<double>(npw); }
    double twice_eta() const { return 2.0 * static_cast<double>(eta); }

    double row_offset(double l) const { return rows_times_width() * (lpic - l) / (twice_eta() * l); }
    // The pitch at the row offset y, the inverse of row_offset.
    double pitch_at(double y) const;
    // The row index of an offset: trunc(H / 2 - y).
    std::int64_t row_of(double y) const;
};

// The label of a labelled value: the number text of l rounded to lsd
// decimals ("25.0", "24.999").
std::string label_text(double l, int lsd);

// The refusal texts of the stage.
inline constexpr const char* kScaleTooSmall = "Scale is too small";
inline constexpr const char* kScaleTooBig = "Scale is too big";

// Bounds of the walk: a job needing more is refused. max_ticks bounds the
// ticks listed, max_tick_steps the steps of dlpi_tick walked to find them.
inline constexpr std::size_t max_labelled_rows = 1'000'000;
inline constexpr std::size_t max_ticks = 1'000'000;
inline constexpr std::size_t max_tick_steps = 100'000'000;

struct LabelledRow {
    double l;            // the labelled lpi value
    double y;            // y(l)
    std::int64_t linep;  // row of the dashed line's top
};

struct TickMark {
    std::int64_t row;  // trunc(H / 2 - yt); a bold tick is pasted from row - 1
    bool bold;         // the first tick of a run, at its labelled row
};

// The rows and ticks of one job, in drawing order: the upward pass (from the
// centre toward the top, l falling by dlpir) and then the downward pass (from
// the centre again, l rising), so the centre row comes twice. Each labelled
// row is followed by its run of ticks, every dlpi_tick lpi, while they lie
// within dy rows of it. Ticks may fall outside the pattern; drawing drops them.
// Two shortcuts leave the drawing unchanged: a downward run is listed only
// until its first tick more than a row below the ruler (the rest lie farther
// down), and a normal tick on a row near the ruler that already has one is not
// listed again.
struct AnnotationPasses {
    double dlpi = 0;       // scale * lines_gap
    int lsd = 0;           // decimals of the labels
    double dy_step = 0;    // dlpir before the tick rule: the step dy is based on
    double dlpir = 0;      // labelled step after the tick rule
    int n_ticks = 0;
    double dlpi_tick = 0;  // dlpir / n_ticks
    double dy = 0;         // rows covered by a run of ticks
    RowGeometry geometry{};
    std::vector<LabelledRow> rows;
    std::size_t upward_rows = 0;  // rows[0 .. upward_rows) are the upward pass
    std::vector<TickMark> ticks;
    // Why the job cannot be annotated, when it cannot; rows and ticks are
    // then incomplete.
    std::optional<std::string> refusal;
};

// Walks both passes for the job's canvas_width, nph, eta, lpic and scale.
// Refused (see refusal) are: an lpi step outside 0.001 (inclusive) to 1
// (exclusive), "Scale is too small" or "Scale is too big", checked first; a
// labelled or tick value that would reach 0 lpi or below; a pass or a run of
// ticks that would never end; more than max_labelled_rows rows, max_ticks
// ticks or max_tick_steps steps of the tick walk. The annotation is drawn
// with exactly the rows and ticks walked here.
AnnotationPasses plan_passes(const PatternJob& job);

}  // namespace lenvra
