// The annotation stage on white stand-ins for warped patterns: the worked
// example (11032 x 276), a print-sized pattern (8504 x 4252, 36 million
// pixels) with the smallest scale (hundreds of labels), and the walk of the
// passes alone: for a job refused because its downward pass cannot end (only
// its rows are walked), and for a steep job whose runs below the centre
// would take millions of steps of dlpi_tick if walked to their ends.
#include <benchmark/benchmark.h>

#include "annotate/pattern_jobs.h"
#include "pattern/annotate.h"
#include "pattern/annotation_passes.h"
#include "support/staged_annotation.h"

namespace lenvra {
namespace {

using testing::FormValues;

void run_stage(benchmark::State& state, const FormValues& form) {
    toolkit::ScriptedToolkit tk;
    PatternJob job = testing::job_with_canvas(form, tk);
    const Image white = job.inter->im;
    std::size_t labelled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        job.inter->im = white;
        state.ResumeTiming();
        annotate(job, tk);
        benchmark::DoNotOptimize(job.inter->im.data());
    }
    labelled = plan_passes(job).rows.size();
    state.counters["labelled_rows"] = static_cast<double>(labelled);
    state.counters["Mpixels"] = static_cast<double>(job.inter->im.width()) *
                                job.inter->im.height() / 1e6;
}

void BM_AnnotateWorkedExample(benchmark::State& state) {
    run_stage(state, testing::worked_example(0.1, "center"));
}
BENCHMARK(BM_AnnotateWorkedExample)->Unit(benchmark::kMillisecond);

void BM_AnnotatePrintSizedSmallestScale(benchmark::State& state) {
    run_stage(state, FormValues{720, 300, 150, 40, 0.001, "bright", "center"});
}
BENCHMARK(BM_AnnotatePrintSizedSmallestScale)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefusalWalk(benchmark::State& state) {
    const PatternJob job = testing::derive_job(FormValues{600, 100, 200, 10, 0.9});
    for (auto _ : state) benchmark::DoNotOptimize(plan_passes(job).refusal);
}
BENCHMARK(BM_RefusalWalk)->Unit(benchmark::kMillisecond);

void BM_SteepJobWalk(benchmark::State& state) {
    // 10 lpi rising to about 290 lpi at the bottom edge: walked to their
    // ends, the runs of ticks take 2.7 million steps, most below the ruler.
    const PatternJob job = testing::derive_job(FormValues{300, 50, 500, 10, 0.3, "dark"});
    std::size_t listed = 0;
    for (auto _ : state) {
        const AnnotationPasses p = plan_passes(job);
        listed = p.ticks.size();
        benchmark::DoNotOptimize(p.rows.data());
    }
    state.counters["ticks_listed"] = static_cast<double>(listed);
}
BENCHMARK(BM_SteepJobWalk)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace lenvra
