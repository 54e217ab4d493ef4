// Bringing canvas rows to the print density one row at a time, as the
// interlacing job does, bicubic (CenteredRowResampler) against the lens
// grid (LensGridSampler): RGB rows of the 24-view, 1440 ppi, 60.12 lpi job
// of 400 mm (963 cells of 24 pixels), on one thread. The job runs one such
// row per thread.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "seq2print/calibrate.h"
#include "seq2print/lens_grid_sampler.h"

namespace lenvra {
namespace {

constexpr int kCs = 24;
constexpr int kWidth = 963 * kCs;
constexpr double kLpi = 60.12;
constexpr double kPpi = 1440;
constexpr int kChannels = 3;

std::vector<std::uint8_t> canvas_row() {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(kWidth) * kChannels);
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint8_t>(i * 7 + i / 97);
    return row;
}

void BM_BicubicRow(benchmark::State& state) {
    const CenteredRowResampler bicubic(kWidth, kChannels, kLpi * kCs, kPpi);
    const std::vector<std::uint8_t> in = canvas_row();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(bicubic.out_width()) * kChannels);
    std::vector<std::uint8_t> line = bicubic.make_line();
    for (auto _ : state) {
        bicubic.resample(in.data(), out.data(), line);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * bicubic.out_width());
}
BENCHMARK(BM_BicubicRow)->Unit(benchmark::kMicrosecond);

void BM_NearestRow(benchmark::State& state) {
    const int out_width = CenteredRowResampler(kWidth, kChannels, kLpi * kCs, kPpi).out_width();
    const LensGridSampler nearest(kWidth, kChannels, kCs, kLpi, kPpi, out_width, 0);
    const std::vector<std::uint8_t> in = canvas_row();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(out_width) * kChannels);
    for (auto _ : state) {
        nearest.resample(in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * out_width);
}
BENCHMARK(BM_NearestRow)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lenvra
