// The lpi scale without images: the labelled step and its decimals, the tick
// rule, the rows and ticks of the two passes, and the jobs the stage refuses.
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotate/pattern_jobs.h"
#include "pattern/annotate.h"
#include "pattern/annotation_passes.h"

namespace lenvra {
namespace {

using testing::derive_job;
using testing::FormValues;
using testing::worked_example;

TEST(CompDlpir, DecimalsFollowTheStepsSizeAndRoundingMayCarryTo100Units) {
    const struct {
        double dlpi;
        double dlpir;
        int lsd;
    } cases[] = {
        {0.001, 0.001, 4},  {0.0012345, 0.0012, 4}, {0.00999, 0.01, 4},  {0.01, 0.01, 3},
        {0.0123456, 0.012, 3}, {0.0999, 0.1, 3},     {0.1, 0.1, 2},       {0.14, 0.14, 2},
        {0.456, 0.46, 2},   {0.996, 1.0, 2},        {0.9999, 1.0, 2},
    };
    for (const auto& c : cases) {
        const RoundedStep r = comp_dlpir(c.dlpi);
        EXPECT_EQ(r.dlpir, c.dlpir) << c.dlpi;
        EXPECT_EQ(r.lsd, c.lsd) << c.dlpi;
    }
}

TEST(CompDlpir, RefusesStepsOutsideTheLabelledRange) {
    for (double dlpi : {0.0009999, 1.0, 2.5, -0.1, std::nan("")})
        EXPECT_THROW(comp_dlpir(dlpi), std::invalid_argument) << dlpi;
}

TEST(FindDn, SmallestDivisorNotBelowN) {
    const struct {
        std::int64_t d, n, divisor;
    } cases[] = {{10, 3, 5}, {12, 3, 3}, {16, 3, 4}, {11, 3, 11}, {49, 3, 7},
                 {58, 3, 29}, {1, 1, 1},  {12, 5, 6}, {7, 7, 7}};
    for (const auto& c : cases) EXPECT_EQ(find_dn(c.d, c.n), c.divisor) << c.d << " from " << c.n;
    EXPECT_THROW(find_dn(2, 3), std::invalid_argument);
    EXPECT_THROW(find_dn(5, 0), std::invalid_argument);
}

TEST(CompNticks, KeepsOrMovesTheStepByOneUnitToGetThreeToFiveTicks) {
    // w = the step in units of its last decimal -> ticks, labelled w.
    const struct {
        int w, n_ticks, labelled;
    } cases[] = {{10, 5, 10}, {12, 3, 12}, {16, 4, 16}, {20, 4, 20}, {25, 5, 25},
                 {11, 3, 12}, {13, 3, 12}, {14, 3, 15}, {19, 4, 20}, {22, 3, 21},
                 {34, 5, 35}, {49, 5, 50}, {97, 3, 96}, {98, 3, 99}, {100, 4, 100},
                 {58, 3, 57}};
    for (const auto& c : cases) {
        for (int lsd : {2, 3, 4}) {
            const double unit = std::pow(10.0, lsd);
            const TickRule r = comp_nticks(c.w / unit, lsd);
            EXPECT_EQ(r.n_ticks, c.n_ticks) << "w " << c.w << ", lsd " << lsd;
            EXPECT_EQ(r.dlpir, c.labelled / unit) << "w " << c.w << ", lsd " << lsd;
        }
    }
}

TEST(LabelText, ShortestFormOfTheValueRoundedToTheLabelDecimals) {
    const struct {
        double l;
        int lsd;
        const char* text;
    } cases[] = {{25.0, 2, "25.0"},
                 {24.9, 2, "24.9"},
                 {24.85, 2, "24.85"},
                 {25.0 - 0.1 - 0.1 - 0.1, 2, "24.7"},
                 {24.999000000000002, 4, "24.999"},
                 {24.918999999999929, 4, "24.919"},
                 {25.081000000000071, 4, "25.081"},
                 {0.30000000000000004, 2, "0.3"}};
    for (const auto& c : cases) EXPECT_EQ(label_text(c.l, c.lsd), c.text) << c.l;
}

TEST(RowOffset, PitchRowsOfTheWorkedExample) {
    const RowGeometry g{275, 11032, 36, 25.0};
    EXPECT_EQ(g.row_offset(25.0), 0.0);
    EXPECT_NEAR(g.row_offset(24.9), 169.2213, 1e-4);  // beyond 137.5: ends the upward pass
    EXPECT_NEAR(g.row_offset(25.1), -167.8730, 1e-4);
    EXPECT_EQ(g.row_of(0.0), 137);   // trunc(137.5)
    EXPECT_EQ(g.row_of(-0.4), 137);  // trunc(137.9)
    EXPECT_EQ(g.row_of(137.6), 0);   // trunc(-0.1) is 0, toward zero
    EXPECT_EQ(g.row_of(-33.6), 171);
}

TEST(PlanPasses, WorkedExampleLabelsOnlyTheCentreWithItsTicks) {
    const PatternJob job = derive_job(worked_example());
    ASSERT_EQ(job.canvas_width, 11032);
    ASSERT_EQ(job.nph, 276);
    ASSERT_EQ(job.eta, 36);

    const AnnotationPasses p = plan_passes(job);
    ASSERT_FALSE(p.refusal) << *p.refusal;
    EXPECT_EQ(p.geometry.H, 275);
    EXPECT_NEAR(p.dy, 168.544444, 1e-6);
    EXPECT_EQ(p.dlpir, 0.1);
    EXPECT_EQ(p.lsd, 2);
    EXPECT_EQ(p.n_ticks, 5);
    EXPECT_DOUBLE_EQ(p.dlpi_tick, 0.02);

    ASSERT_EQ(p.rows.size(), 2u);  // the centre, once per pass
    EXPECT_EQ(p.upward_rows, 1u);
    for (const LabelledRow& row : p.rows) {
        EXPECT_EQ(row.l, 25.0);
        EXPECT_EQ(row.linep, 137);
        EXPECT_EQ(label_text(row.l, p.lsd), "25.0");
    }

    std::vector<std::int64_t> rows;
    std::vector<bool> bold;
    for (const TickMark& t : p.ticks) {
        rows.push_back(t.row);
        bold.push_back(t.bold);
    }
    // Upward run, then downward run; 305 lies below the pattern (drawing drops it).
    EXPECT_EQ(rows, (std::vector<std::int64_t>{137, 103, 69, 36, 2, 137, 171, 204, 238, 271, 305}));
    EXPECT_EQ(bold, (std::vector<bool>{true, false, false, false, false, true, false, false, false,
                                       false, false}));
}

// The rows depend on npw and eta only through their ratio, so a job whose
// width and shift are both 2^48 times larger has the same rows and ticks, even
// though H * npw (275 * 11032 * 2^48) is far beyond 64-bit whole numbers.
TEST(PlanPasses, WidthTimesHeightBeyond64BitsGivesTheRowsOfTheSameRatio) {
    const PatternJob job = derive_job(worked_example(0.05));
    PatternJob wide = derive_job(worked_example(0.05));
    wide.canvas_width = job.canvas_width << 48;
    wide.eta = job.eta << 48;
    const AnnotationPasses p = plan_passes(job);
    const AnnotationPasses q = plan_passes(wide);
    ASSERT_FALSE(p.refusal) << *p.refusal;
    ASSERT_FALSE(q.refusal) << *q.refusal;
    EXPECT_DOUBLE_EQ(q.dy, p.dy);
    ASSERT_EQ(q.rows.size(), p.rows.size());
    for (std::size_t i = 0; i < p.rows.size(); ++i) {
        EXPECT_EQ(q.rows[i].l, p.rows[i].l) << i;
        EXPECT_EQ(q.rows[i].linep, p.rows[i].linep) << i;
    }
    ASSERT_EQ(q.ticks.size(), p.ticks.size());
    for (std::size_t i = 0; i < p.ticks.size(); ++i) EXPECT_EQ(q.ticks[i].row, p.ticks[i].row) << i;
}

TEST(PlanPasses, SmallestScaleLabels82ValuesEachWayInShortestForm) {
    const AnnotationPasses p = plan_passes(derive_job(worked_example(0.001)));
    ASSERT_FALSE(p.refusal) << *p.refusal;
    EXPECT_EQ(p.dlpir, 0.001);
    EXPECT_EQ(p.lsd, 4);
    EXPECT_EQ(p.n_ticks, 5);
    ASSERT_EQ(p.upward_rows, 82u);
    ASSERT_EQ(p.rows.size(), 164u);

    auto text = [&](std::size_t i) { return label_text(p.rows[i].l, p.lsd); };
    EXPECT_EQ(text(0), "25.0");
    EXPECT_EQ(text(1), "24.999");
    EXPECT_EQ(text(81), "24.919");   // 24.918 ends the upward pass
    EXPECT_EQ(text(82), "25.0");
    EXPECT_EQ(text(83), "25.001");
    EXPECT_EQ(text(163), "25.081");  // 25.082 ends the downward pass
    EXPECT_GE(p.geometry.row_offset(p.rows[81].l - p.dlpir), 137.5);
    EXPECT_LE(p.geometry.row_offset(p.rows[163].l + p.dlpir), -137.5);

    // Less than two rows apart: the lines merge.
    for (std::size_t i = 1; i < p.upward_rows; ++i)
        EXPECT_LE(p.rows[i - 1].linep - p.rows[i].linep, 2) << i;
    EXPECT_EQ(p.rows[81].linep, 0);
    EXPECT_EQ(p.rows[163].linep, 273);
}

TEST(PlanPasses, TickRuleMovesTheLabelledStepButDyKeepsTheRoundedScale) {
    const struct {
        double scale;
        double dlpir;
        int n_ticks;
    } cases[] = {{0.1, 0.1, 5},   {0.14, 0.15, 3}, {0.28, 0.28, 4}, {0.29, 0.30, 3},
                 {0.55, 0.55, 5}, {0.56, 0.56, 4}, {0.57, 0.57, 3}, {0.58, 0.57, 3}};
    for (const auto& c : cases) {
        const PatternJob job = derive_job(worked_example(c.scale));
        const AnnotationPasses p = plan_passes(job);
        ASSERT_FALSE(p.refusal) << c.scale << ": " << *p.refusal;
        EXPECT_EQ(p.dlpir, c.dlpir) << c.scale;
        EXPECT_EQ(p.n_ticks, c.n_ticks) << c.scale;
        EXPECT_EQ(p.dlpi_tick, c.dlpir / c.n_ticks) << c.scale;
        EXPECT_EQ(p.dy_step, c.scale) << c.scale;
        const double dy = 275.0 * 11032 * 25 / 2 / static_cast<double>(job.eta) / 625 * c.scale;
        EXPECT_EQ(p.dy, dy) << c.scale;
    }
}

// A downward run that ends needs y - dy beyond the row offset of an infinite
// pitch; the run at the centre of the worked example reaches 168.5 rows down,
// far inside -H * npw / (2 * eta) = -42137.
TEST(PlanPasses, TicksOfARunStayWithinDyOfTheirLabel) {
    const AnnotationPasses p = plan_passes(derive_job(worked_example(0.3)));
    ASSERT_FALSE(p.refusal);
    std::size_t t = 0;
    for (const LabelledRow& row : p.rows) {
        ASSERT_LT(t, p.ticks.size());
        ASSERT_TRUE(p.ticks[t].bold);
        EXPECT_EQ(p.ticks[t].row, row.linep);
        for (++t; t < p.ticks.size() && !p.ticks[t].bold; ++t)
            EXPECT_LE(std::abs(p.ticks[t].row - row.linep), std::ceil(p.dy)) << row.l;
    }
    EXPECT_EQ(t, p.ticks.size());
}

// Which rows of the ruler get a bold and which a normal tick, for the rows
// whose tick reaches the ruler (offset by 8 so that ticks just above it count).
struct RulerMarks {
    std::vector<bool> bold, normal;
    explicit RulerMarks(std::int64_t nph)
        : bold(static_cast<std::size_t>(nph + 10)), normal(static_cast<std::size_t>(nph + 10)) {}
    void mark(std::int64_t row, bool is_bold) {
        if (row < -8 || row >= static_cast<std::int64_t>(bold.size()) - 8) return;
        (is_bold ? bold : normal)[static_cast<std::size_t>(row + 8)] = true;
    }
    bool operator==(const RulerMarks&) const = default;
};

// The ticks of both passes walked literally, one after the other, with no
// bound: only for jobs whose passes end.
RulerMarks literal_ruler(const PatternJob& job) {
    const RoundedStep rounded = comp_dlpir(job.scale * PatternJob::lines_gap);
    const TickRule rule = comp_nticks(rounded.dlpir, rounded.lsd);
    const std::int64_t H = job.nph - 1;
    const double lpic = job.lpic;
    const double dy = static_cast<double>(H * job.canvas_width) * lpic / 2 /
                      static_cast<double>(job.eta) / (lpic * lpic) * rounded.dlpir;
    const double tick = rule.dlpir / rule.n_ticks;
    auto y_of = [&](double l) {
        return static_cast<double>(H * job.canvas_width) * (lpic - l) /
               (static_cast<double>(2 * job.eta) * l);
    };
    auto row_of = [&](double y) { return static_cast<std::int64_t>(std::trunc(H / 2.0 - y)); };
    RulerMarks marks(job.nph);
    for (const int direction : {-1, 1}) {  // upward: l falls; downward: l rises
        double l = lpic, y = 0;
        while (direction < 0 ? y < H / 2.0 : y > -H / 2.0) {
            double lt = l, yt = y;
            while (direction < 0 ? yt < y + dy : yt > y - dy) {
                marks.mark(row_of(yt), yt == y);
                lt += direction * tick;
                yt = y_of(lt);
            }
            l += direction * rule.dlpir;
            y = y_of(l);
        }
    }
    return marks;
}

// Pitch rising steeply toward the bottom edge (to 20 or 30 times the centre
// pitch): runs of ticks below the centre take millions of steps, most of them
// below the ruler, yet every pass ends, so the jobs are annotated.
TEST(PlanPasses, SteepJobsWithMillionsOfTicksAreAnnotatedAsWalkedLiterally) {
    const FormValues jobs[] = {
        {300, 50, 500, 20, 0.58},         // 2.3 million ticks
        {720, 10, 1000, 40, 0.58},        // 1.0 million
        {300, 50, 500, 10, 0.3, "dark"},  // 2.7 million
    };
    for (const FormValues& form : jobs) {
        const PatternJob job = derive_job(form);
        ASSERT_LT(job.eta, job.canvas_width);
        const AnnotationPasses p = plan_passes(job);
        ASSERT_FALSE(p.refusal) << form.fh << " mm at " << form.lpic << " lpi: " << *p.refusal;
        RulerMarks planned(job.nph);
        for (const TickMark& t : p.ticks) planned.mark(t.row, t.bold);
        EXPECT_TRUE(planned == literal_ruler(job)) << form.fh << " mm at " << form.lpic << " lpi";
    }
}

TEST(AnnotationRefusal, AcceptsTheWorkedExamplesAndTheirScales) {
    for (double scale : {0.001, 0.1, 0.14, 0.28, 0.29, 0.55, 0.56, 0.57, 0.58, 0.9})
        for (const char* mode : {"edge", "center"}) {
            const auto refusal = plan_passes(derive_job(worked_example(scale, mode))).refusal;
            EXPECT_FALSE(refusal) << scale << " " << mode << ": " << *refusal;
        }
    // The second example of the pattern job: 720 ppi, 150 x 100 mm, 40 lpi.
    const PatternJob second = derive_job(FormValues{720, 150, 100, 40, 0.1});
    ASSERT_EQ(second.eta, 50);
    ASSERT_EQ(second.canvas_width, 4248);
    EXPECT_FALSE(plan_passes(second).refusal);
}

TEST(AnnotationRefusal, DownwardTicksThatNeverEnd) {
    // eta 3578 against npw 2340: below the centre the pitch grows without
    // limit. A run at l ends only while y(l) - dy > -H * npw / (2 * eta), that
    // is while l < lpic^2 / step = 111.1 lpi; the row of 111.7 lpi, the 114th
    // below the centre, starts a run of ticks that never ends.
    const PatternJob job = derive_job(FormValues{600, 100, 200, 10, 0.9});
    ASSERT_EQ(job.eta, 3578);
    ASSERT_EQ(job.canvas_width, 2340);
    ASSERT_EQ(job.nph, 4724);
    const auto refusal = plan_passes(job).refusal;
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("ticks of the lpi scale would never end"), std::string::npos)
        << *refusal;
    EXPECT_NE(refusal->find("Use a smaller lpi scale or a smaller pattern height."),
              std::string::npos);
    const AnnotationPasses p = plan_passes(job);
    EXPECT_EQ(p.rows.size() - p.upward_rows, 114u);
    EXPECT_NEAR(p.rows.back().l, 111.7, 1e-9);
}

TEST(AnnotationRefusal, RunThatCannotReachItsEndIsRefusedWhereItStarts) {
    // 10 lpi, pitch rising to about 290 lpi at the bottom edge. At the 381st
    // row below the centre y - dy lies one ulp above the offset of an
    // infinite pitch: its run of ticks would have to reach beyond 10^15 lpi,
    // in steps of 0.1. The next row's run cannot end at all.
    const PatternJob job = derive_job(FormValues{300, 50, 300, 10, 0.5});
    ASSERT_LT(job.eta, job.canvas_width);
    const AnnotationPasses p = plan_passes(job);
    ASSERT_TRUE(p.refusal);
    EXPECT_NE(p.refusal->find("ticks of the lpi scale would never end"), std::string::npos)
        << *p.refusal;
    EXPECT_EQ(p.rows.size() - p.upward_rows, 381u);
    const double y_limit =
        -static_cast<double>(p.geometry.H * job.canvas_width) / (2.0 * job.eta);
    EXPECT_GT(p.rows.back().y - p.dy, y_limit);
    EXPECT_GT(p.geometry.row_offset(1e15), p.rows.back().y - p.dy);
}

TEST(AnnotationRefusal, ValueAboveTheCentreReachingZero) {
    // Step 0.996 rounds to 1.0, so the first value above the 1 lpi centre is 0.
    const PatternJob job = derive_job(FormValues{300, 100, 25, 1, 0.996});
    ASSERT_EQ(job.eta, 5719);
    ASSERT_EQ(job.canvas_width, 1200);
    ASSERT_EQ(job.nph, 295);
    const auto refusal = plan_passes(job).refusal;
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal,
              "The lpi scale is too large for this center lpi value: the lpi values marked above "
              "the center would reach 0. Use a smaller lpi scale or a larger center lpi value.");
}

TEST(AnnotationRefusal, StepOutsideTheLabelledRange) {
    EXPECT_EQ(plan_passes(derive_job(worked_example(0.0009))).refusal, "Scale is too small");
    EXPECT_EQ(plan_passes(derive_job(worked_example(0.0001))).refusal, "Scale is too small");
    PatternJob big = derive_job(worked_example(0.1));
    big.scale = 1.0 / PatternJob::lines_gap;
    EXPECT_EQ(plan_passes(big).refusal, "Scale is too big");
}

// Geometries the pattern job never derives, set by hand to reach each bound.
TEST(AnnotationRefusal, EachBoundOfThePassesOnItsOwn) {
    PatternJob job = derive_job(worked_example());
    const struct {
        const char* what;
        std::int64_t npw, nph, eta;
        double lpic, scale;
        const char* expected;
    } cases[] = {
        // eta < npw, but a downward run at 1.9 lpi must reach beyond the
        // offset of an infinite pitch.
        {"ticks", 1000, 301, 500, 1.0, 0.9, "ticks of the lpi scale would never end"},
        // eta >= npw with a tiny step: the lines below never reach the bottom.
        {"lines", 11032, 276, 11032, 25.0, 0.001, "labelled lines below the center would never end"},
        // eta < npw, 1000 lpi falling to 2500 lpi in steps of 0.001: endless in practice.
        {"long", 1000, 1001, 600, 1000.0, 0.001, "would need more than 1000000 ticks"},
        {"flat", 11032, 276, 0, 25.0, 0.1, "does not change from top to bottom"},
        // A 0.2 lpi centre: the first tick above it, 0.3 lpi lower, is below 0.
        {"below zero", 1000, 301, 500, 0.2, 0.9, "would reach 0"},
    };
    for (const auto& c : cases) {
        job.canvas_width = c.npw;
        job.nph = c.nph;
        job.eta = c.eta;
        job.lpic = c.lpic;
        job.scale = c.scale / PatternJob::lines_gap;
        const auto refusal = plan_passes(job).refusal;
        ASSERT_TRUE(refusal) << c.what;
        EXPECT_NE(refusal->find(c.expected), std::string::npos) << c.what << ": " << *refusal;
    }
}

}  // namespace
}  // namespace lenvra
