// The pictures of Lenvra Interlace's preview screen for a 393-Mpx RGB print
// (1440 ppi, 400 x 300 mm, 24 views at 60.12 lpi): the print fitted to the
// room a 1024 x 600 screen leaves (984 x 440), shown first, and one view
// through the sheet, drawn at each step of the slider.
#include <benchmark/benchmark.h>

#include "desktop_common/preview_step.h"
#include "interlace_desktop/interlace_preview.h"

namespace lenvra {
namespace {

constexpr int kRoomWidth = 984, kRoomHeight = 440;

// A print of 24 view columns per lens, each its own level in every band.
const Image& print() {
    static const Image image = [] {
        Image p(23114, 17008, Mode::RGB, Image::uninitialized);
        const double period = 1440 / 60.12;
#pragma omp parallel for
        for (int y = 0; y < p.height(); ++y) {
            std::uint8_t* row = p.row(y);
            for (int x = 0; x < p.width(); ++x) {
                const int view = static_cast<int>((x / period - static_cast<int>(x / period)) * 24);
                row[3 * x] = static_cast<std::uint8_t>(view * 10);
                row[3 * x + 1] = static_cast<std::uint8_t>(y / 67);
                row[3 * x + 2] = static_cast<std::uint8_t>(255 - view * 10);
            }
        }
        return p;
    }();
    return image;
}

void FittedPrint(benchmark::State& state) {
    const Image& p = print();
    for (auto _ : state) benchmark::DoNotOptimize(desktop::fitted_print(p, 1440, 1440, kRoomWidth, kRoomHeight));
}
BENCHMARK(FittedPrint)->Unit(benchmark::kMillisecond)->UseRealTime();

void SliderView(benchmark::State& state) {
    const Image& p = print();
    InterlaceJob job;
    job.lpic = 60.12;
    InterlacePlan plan;
    plan.nim = 24;
    plan.dir = "LR";
    const toolkit::PreviewScreen screen = interlace_desktop::interlace_preview(p, 1440, 1440, job, plan);
    int view = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(screen.render(
            {.through_sheet = true, .view = view, .pitch = "60.12", .width = kRoomWidth, .height = kRoomHeight}));
        view = (view + 1) % 24;
    }
}
BENCHMARK(SliderView)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace lenvra
