// Bicubic resize at print size: the calibration's width change and a halving.
#include <benchmark/benchmark.h>

#include "bench_images.h"
#include "image/ops.h"

namespace lenvra {
namespace {

// Times resize on the shared 20000 x 10000 grey picture: width alone, both sides halved, height
// alone, and a nearest-neighbour halving to set beside the bicubic one. Each function fetches the
// picture before its loop, so building it on first use stays out of the timing. The output image
// is made and destroyed inside the loop, so its memory is part of the time.
void BM_BicubicWidthTo19763(benchmark::State& state) {
    const Image& src = bench::print_size_grey();
    for (auto _ : state) {
        Image out = resize(src, 19763, src.height(), Filter::Bicubic);
        benchmark::DoNotOptimize(out.data());
    }
    // The rate counts source bytes, not those of the narrower output.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(src.size_bytes()));
}
BENCHMARK(BM_BicubicWidthTo19763)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_BicubicHalve(benchmark::State& state) {
    const Image& src = bench::print_size_grey();
    for (auto _ : state) {
        Image out = resize(src, src.width() / 2, src.height() / 2, Filter::Bicubic);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(src.size_bytes()));
}
BENCHMARK(BM_BicubicHalve)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_BicubicHeightOnly(benchmark::State& state) {
    const Image& src = bench::print_size_grey();
    for (auto _ : state) {
        // The width stays 20000 while 10000 rows become 9871, a ratio of 0.9871.
        Image out = resize(src, src.width(), 9871, Filter::Bicubic);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(src.size_bytes()));
}
BENCHMARK(BM_BicubicHeightOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_NearestHalve(benchmark::State& state) {
    const Image& src = bench::print_size_grey();
    for (auto _ : state) {
        Image out = resize(src, src.width() / 2, src.height() / 2, Filter::Nearest);
        // No byte rate follows, so compare with BM_BicubicHalve by time.
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_NearestHalve)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace lenvra
