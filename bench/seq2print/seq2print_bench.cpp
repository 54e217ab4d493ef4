// Timing of the interlacing library on print-sized canvases: a 28-view
// sequence laid on a canvas of about 20000 x 10000 pixels, and the
// calibration of a 20000 x 10000 canvas by a ratio of about 0.988.
// The argument is the number of OpenMP threads.
#include <omp.h>

#include <benchmark/benchmark.h>

#include <vector>

#include "image/ops.h"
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

// One thread's row kernels of the interlacing job drawn band by band: an RGB
// canvas row of 23160 pixels (965 cells of 24) calibrated by 0.998, and
// the height pass making 24 view rows of 947 pixels from 1200 rows to 17008.
void BM_CalibrateRgbRows(benchmark::State& state) {
    constexpr int kWidth = 23160;
    const CenteredRowResampler resampler(kWidth, 3, 60.12 * 24, 1440);
    std::vector<std::uint8_t> in(static_cast<std::size_t>(kWidth) * 3), out(static_cast<std::size_t>(resampler.out_width()) * 3);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i * 7 + i / 3);
    std::vector<std::uint8_t> line = resampler.make_line();
    for (auto _ : state) {
        resampler.resample(in.data(), out.data(), line);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * resampler.out_width());
}
BENCHMARK(BM_CalibrateRgbRows);

void BM_HeightPassRgbRows(benchmark::State& state) {
    Image kept(947, 1200, Mode::RGB);
    for (std::size_t i = 0; i < kept.size_bytes(); ++i) kept.data()[i] = static_cast<std::uint8_t>(i * 13 + i / 947);
    const HeightResampler height(1200, 17008);
    std::vector<std::uint8_t> row(kept.row_bytes());
    std::vector<double> acc;
    int y = 0;
    for (auto _ : state) {
        for (int j = 0; j < 24; ++j) height.row(kept, y, row.data(), acc);
        benchmark::DoNotOptimize(row.data());
        y = (y + 1) % 17008;
    }
    state.SetItemsProcessed(state.iterations() * 24 * 947);
}
BENCHMARK(BM_HeightPassRgbRows);

}  // namespace
}  // namespace lenvra
