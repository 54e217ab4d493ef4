// The pattern stages on the canvas of a real job: the warp and the alignment
// margins, with their output pixels per second ("px").
#include <benchmark/benchmark.h>

#include "image/ops.h"
#include "pattern/final_image_plan.h"
#include "pattern/pattern_geometry.h"
#include "pattern/pattern_preflight.h"
#include "pattern/view_sequence.h"
#include "pattern/warp_geometry.h"
#include "pattern/warp_row.h"
#include "support/staged_annotation.h"
#include "support/staged_canvas.h"
#include "support/staged_margins.h"
#include "support/staged_warp.h"
#include "toolkit/toolkit.h"

namespace lenvra {
namespace {

class NoToolkit : public toolkit::Toolkit {
public:
    void show_error(const std::string&, const std::string&, const void*) override {}
    void show_info(const std::string&, const std::string&, toolkit::Icon, const void*) override {}
    bool ask_yes_no(const std::string&, const std::string&, toolkit::Icon, const void*,
                    toolkit::Answer = toolkit::Answer::Yes) override {
        return false;
    }
    std::string open_file(const toolkit::FileDialog&) override { return ""; }
    std::string save_file(const toolkit::FileDialog&) override { return ""; }
    std::string choose_folder(const toolkit::FileDialog&) override { return ""; }
};

struct Job {
    double ppi, fw, fh, lpic;
};

// The benchmark jobs: the worked example, 1440 ppi 300 x 200 mm, 2880 ppi 400 x 100 mm.
const Job kJobs[] = {{700, 400, 10, 25}, {1440, 300, 200, 40}, {2880, 400, 100, 60}};

PatternJob laid_job(const Job& j, const char* mode, const char* theme = "bright") {
    JobRecord values{{"ppi", j.ppi},   {"fw", j.fw},       {"fh", j.fh},          {"marginh", 5.0},
                     {"lpic", j.lpic}, {"scale", 0.1},     {"comment", std::string()},
                     {"Mode", std::string(mode)}, {"Theme", std::string(theme)}};
    PatternJob job = derive_geometry(values);
    NoToolkit tk;
    lay_view_sequence(job, view_sequence(job), tk);
    return job;
}

void BM_Warp(benchmark::State& state) {
    const PatternJob job = laid_job(kJobs[state.range(0)], state.range(1) ? "center" : "edge");
    const WarpPoints p = warp_points(job.canvas_width, job.nph, job.shift, job.pattern_mode);
    const Homography T = estimate_homography(p.refpoints, p.mpoints);
    const Box crop = warp_crop_box(job.canvas_width, job.nph, job.framewp, job.cell_size, job.pattern_mode);
    for (auto _ : state) {
        Image out = warp_image(job.inter->im, T, crop);
        benchmark::DoNotOptimize(out.data());
    }
    const double pixels = static_cast<double>(crop.width()) * job.nph;
    state.counters["px"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Warp)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

// The warp's arithmetic alone: every row of the job's warp into one reused
// row, so that no fresh memory is touched. Jobs a, b and d (1440 ppi,
// 200 x 100 mm, 60 lpi), and d in "center" mode with the dark theme (rows
// whose terms of the column move y: two divisions a pixel).
void BM_WarpRows(benchmark::State& state) {
    const Job jobs[] = {kJobs[0], kJobs[1], {1440, 200, 100, 60}, {1440, 200, 100, 60}};
    const bool center_dark = state.range(0) == 3;
    const PatternJob job =
        laid_job(jobs[state.range(0)], center_dark ? "center" : "edge", center_dark ? "dark" : "bright");
    const WarpPoints p = warp_points(job.canvas_width, job.nph, job.shift, job.pattern_mode);
    const Homography T = estimate_homography(p.refpoints, p.mpoints);
    const CanvasRows rows = canvas_rows(job.inter->im);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(rows.width));
    for (auto _ : state) {
        for (int r = 0; r < rows.height; ++r) warp_row(rows, T, r, 0, rows.width, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    const double pixels = static_cast<double>(rows.width) * rows.height;
    state.counters["px"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_WarpRows)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Margins(benchmark::State& state) {
    PatternJob job = laid_job(kJobs[state.range(0)], "edge");
    const Image annotated = job.inter->im;
    const int ncells = annotated.width() / job.cell_size;
    for (auto _ : state) {
        state.PauseTiming();
        job.inter->im = annotated;
        job.inter->ncells = ncells;
        state.ResumeTiming();
        add_margins(*job.inter, job.marginhp, job.nsteps, job.cmh, job.nsteps);
        benchmark::DoNotOptimize(job.inter->im.data());
    }
    const double pixels = static_cast<double>(job.inter->im.width()) * job.inter->im.height();
    state.counters["px"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Margins)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The margin target of a coarse pitch: lpic 1 at 700 and 1440 ppi gives
// cells of 700 and 1440 pixels and 351 and 721 steps, each step's cell drawn
// that many times wider before it is reduced. A few rows high, so that the
// time is the drawing and reduction of the steps, not the filling of rows.
void BM_TargetCoarsePitch(benchmark::State& state) {
    const int cell_size = static_cast<int>(state.range(0));
    const int nsteps = static_cast<int>(state.range(1));
    for (auto _ : state) {
        Image t = target(4, 1, cell_size, nsteps, Mode::L);
        benchmark::DoNotOptimize(t.data());
    }
}
BENCHMARK(BM_TargetCoarsePitch)->Args({700, 351})->Args({1440, 721})->Unit(benchmark::kMillisecond)->UseRealTime();

// The desktop program's in-memory path, from the geometry to the final image
// held in memory: the staged stages (each a full-size image) against the plan
// drawn once into one image. Jobs a, b (see run.sh) and the 1440 ppi,
// 200 x 100 mm, 60 lpi job.
const Job kWholeJobs[] = {{700, 400, 10, 25}, {1440, 300, 200, 40}, {1440, 200, 100, 60}};

JobRecord values(const Job& j) {
    return {{"ppi", j.ppi},   {"fw", j.fw},   {"fh", j.fh},          {"marginh", 5.0},
            {"lpic", j.lpic}, {"scale", 0.1}, {"comment", std::string()},
            {"Mode", std::string("edge")}, {"Theme", std::string("bright")}};
}

// The staged stages measure the annotation themselves: the geometry alone.
PatternJob geometry(const Job& j) {
    PatternJob job = derive_geometry(values(j));
    job.OS = "Linux";
    job.date = "05/03/2024";
    const ImageSize canvas = canvas_size(job);
    job.canvas_width = canvas.width;
    job.nph = canvas.height;
    return job;
}

PatternPreflight preflight(const Job& j) { return pattern_preflight(values(j), "Linux", "05/03/2024"); }

void count_pixels(benchmark::State& state, const Job& j) {
    const ImageSize final_image = preflight(j).sizes.final_image;
    state.counters["px"] = benchmark::Counter(static_cast<double>(final_image.width) * final_image.height,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

void BM_StagedJobInMemory(benchmark::State& state) {
    NoToolkit tk;
    Image last;
    for (auto _ : state) {
        PatternJob job = geometry(kWholeJobs[state.range(0)]);
        lay_view_sequence(job, view_sequence(job), tk);
        warp(job);
        annotate(job, tk);
        add_margins(*job.inter, job.marginhp, job.nsteps, job.cmh, job.nsteps);
        job.inter->calibrate(job.lpic, job.printden);
        last = std::move(job.inter->im);
        benchmark::DoNotOptimize(last.data());
        state.PauseTiming();
        last = Image();
        state.ResumeTiming();
    }
    count_pixels(state, kWholeJobs[state.range(0)]);
}
BENCHMARK(BM_StagedJobInMemory)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawnJobInMemory(benchmark::State& state) {
    NoToolkit tk;
    Image last;
    for (auto _ : state) {
        PatternPreflight p = preflight(kWholeJobs[state.range(0)]);
        p.job.inter = pattern_canvas(p.job, tk, Interlace::Canvas::GeometryOnly);
        last = draw_image(FinalImagePlan(p.job, std::move(p.annotation)));
        benchmark::DoNotOptimize(last.data());
        state.PauseTiming();
        last = Image();
        state.ResumeTiming();
    }
    count_pixels(state, kWholeJobs[state.range(0)]);
}
BENCHMARK(BM_DrawnJobInMemory)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lenvra
