// Opening a 24-megapixel RGB frame (6000 x 4000, uncompressed TIFF in the
// temporary folder), as the sequence reader does for each view, and reading
// its header alone, as a job does to plan its memory before any pixel.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "image/codecs.h"

namespace lenvra {
namespace {

class FrameFile {
public:
    FrameFile()
        : path_(std::filesystem::temp_directory_path() /
                ("lenvra-bench-frame-" + std::to_string(::getpid()) + ".tif")) {
        Image frame(6000, 4000, Mode::RGB);
        for (int y = 0; y < frame.height(); ++y)
            for (std::size_t i = 0; i < frame.row_bytes(); ++i)
                frame.row(y)[i] = static_cast<std::uint8_t>(i * 7 + y * 3);
        write_tiff(frame, path_, 300, 300);
    }
    ~FrameFile() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

const FrameFile& frame_file() {
    static const FrameFile file;
    return file;
}

void BM_OpenFrame24MpxRgb(benchmark::State& state) {
    const auto& path = frame_file().path();
    for (auto _ : state) {
        Image image = open_image(path);
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{6000} * 4000 * 3);
}
BENCHMARK(BM_OpenFrame24MpxRgb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ReadFrameHeader(benchmark::State& state) {
    const auto& path = frame_file().path();
    for (auto _ : state) benchmark::DoNotOptimize(read_image_info(path).read_peak_bytes);
}
BENCHMARK(BM_ReadFrameHeader)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(50);

}  // namespace
}  // namespace lenvra
