// Writing a print-size grey TIFF (200 MB uncompressed) to the temporary folder.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "bench_images.h"
#include "image/codecs.h"

namespace lenvra {
namespace {

// Times write_tiff on the shared grey picture, fetched before the loop, then deletes the file
// after timing. The process id in the name keeps concurrent runs from writing to the same file.
void BM_WriteTiffPrintSize(benchmark::State& state) {
    const Image& src = bench::print_size_grey();
    const auto path = std::filesystem::temp_directory_path() /
                      ("lenvra-bench-" + std::to_string(::getpid()) + ".tif");
    for (auto _ : state) write_tiff(src, path, 700.5, 700.5);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(src.size_bytes()));
    // With this overload a failed removal is reported here instead of thrown.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}
BENCHMARK(BM_WriteTiffPrintSize)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace lenvra
