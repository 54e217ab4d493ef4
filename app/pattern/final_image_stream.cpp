// Two band buffers: while one band is written (and compressed) by a writer
// thread, the next is drawn into the other, so that drawing and writing
// overlap. The buffers are made once and not cleared: drawing writes every
// byte, and its threads are the first to touch the pages.
#include "pattern/final_image_stream.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>
#include <utility>

namespace lenvra {

namespace {

// Writes bands on a thread of its own, one at a time; wait() rethrows what
// the writing threw.
class BandWriter {
public:
    explicit BandWriter(TiffStripWriter& writer) : writer_(writer) {}
    ~BandWriter() {
        if (thread_.joinable()) thread_.join();
    }
    void start(const std::uint8_t* rows, int count) {
        thread_ = std::thread([this, rows, count] {
            try {
                writer_.write_rows(rows, count);
            } catch (...) {
                error_ = std::current_exception();
            }
        });
    }
    void wait() {
        if (thread_.joinable()) thread_.join();
        if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    }

private:
    TiffStripWriter& writer_;
    std::thread thread_;
    std::exception_ptr error_;
};

}  // namespace

StreamTimes stream_final_image(const FinalImagePlan& plan, const std::filesystem::path& path, double xres,
                               double yres, TiffCompression compression, std::size_t band_bytes) {
    using Clock = std::chrono::steady_clock;
    StreamTimes times;
    auto since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };

    TiffStripWriter writer(path, plan.width(), plan.height(), Mode::L, xres, yres, compression);
    const std::size_t row_bytes = static_cast<std::size_t>(plan.width());
    const int strip = writer.rows_per_strip();
    const int band = static_cast<int>(std::clamp<std::size_t>(band_bytes / row_bytes / strip, 1,
                                                              static_cast<std::size_t>(plan.height() / strip + 1))) *
                     strip;
    const std::size_t buffer_bytes = static_cast<std::size_t>(std::min(band, plan.height())) * row_bytes;
    const bool two = plan.height() > band;
    std::array<std::unique_ptr<std::uint8_t[]>, 2> buffers{std::unique_ptr<std::uint8_t[]>(new std::uint8_t[buffer_bytes]),
                                                           std::unique_ptr<std::uint8_t[]>(two ? new std::uint8_t[buffer_bytes] : nullptr)};
    BandWriter band_writer(writer);
    int next = 0;
    for (int y = 0; y < plan.height(); y += band, next = two ? next ^ 1 : 0) {
        const int rows = std::min(band, plan.height() - y);
        std::uint8_t* buffer = buffers[static_cast<std::size_t>(next)].get();
        auto start = Clock::now();
        plan.draw_rows(y, y + rows, buffer, row_bytes);
        times.draw += since(start);
        start = Clock::now();
        band_writer.wait();  // the band before, from the other buffer
        times.save += since(start);
        band_writer.start(buffer, rows);
    }
    const auto start = Clock::now();
    band_writer.wait();
    writer.commit();
    times.save += since(start);
    return times;
}

}  // namespace lenvra
