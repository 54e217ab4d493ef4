// Timing of the interlacing library on print-sized canvases: a 28-view
// sequence laid on a canvas of about 20000 x 10000 pixels, and the
// calibration of a 20000 x 10000 canvas by a ratio of about 0.988.
// The argument is the number of OpenMP threads.
#include <omp.h>

#include <benchmark/benchmark.h>

#include "seq2print/calibrate.h"
#include "seq2print/interlace.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra {
namespace {

// 25 lpi at 700 ppi, 28 views of 1 pixel: cells of 28; 714 cells (19992
// pixels) by 10000 rows.
constexpr double kLpi = 25;
constexpr int kViews = 28;
constexpr double kPpi = 700;
constexpr int kCells = 714;
constexpr int kRows = 10000;
constexpr double kFrameW = kCells * 25.4 / kLpi;
constexpr double kFrameH = kRows * 25.4 / kPpi;

Sequence views() {
    Sequence seq;
    for (int j = 0; j < kViews; ++j) {
        Image v(kCells, kRows);
        for (std::size_t i = 0; i < v.size_bytes(); ++i) v.data()[i] = static_cast<std::uint8_t>(i * 7 + j * 31);
        seq.push_back(std::move(v));
    }
    return seq;
}

void BM_ConstructCanvas(benchmark::State& state) {
    omp_set_num_threads(static_cast<int>(state.range(0)));
    toolkit::ScriptedToolkit tk;
    for (auto _ : state) {
        Interlace it(kLpi, kViews, Mode::L, kFrameH, kFrameW, 0, kPpi, kPpi, "int", 15, tk);
        benchmark::DoNotOptimize(it.im.data());
    }
}
BENCHMARK(BM_ConstructCanvas)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConstructAndLay28Views(benchmark::State& state) {
    omp_set_num_threads(static_cast<int>(state.range(0)));
    toolkit::ScriptedToolkit tk;
    const Sequence seq = views();
    for (auto _ : state) {
        Interlace it(kLpi, kViews, Mode::L, kFrameH, kFrameW, 0, kPpi, kPpi, "int", 15, tk);
        it.interlace(seq);
        benchmark::DoNotOptimize(it.im.data());
    }
    state.counters["canvas_w"] = kCells * kViews;
    state.counters["canvas_h"] = kRows;
}
BENCHMARK(BM_ConstructAndLay28Views)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CalibrateCanvas(benchmark::State& state) {
    omp_set_num_threads(static_cast<int>(state.range(0)));
    Image canvas(20000, 10000);
    for (std::size_t i = 0; i < canvas.size_bytes(); ++i) canvas.data()[i] = static_cast<std::uint8_t>((i % 28) < 14 ? 0 : 255);
    for (auto _ : state) {
        // 25.3 lpi on cells of 28 printed at 700 ppi: ratio 0.98814.
        Calibrated c = calim_centered(canvas, 25.3 * 28, kPpi);
        benchmark::DoNotOptimize(c.image.data());
    }
}
BENCHMARK(BM_CalibrateCanvas)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lenvra
