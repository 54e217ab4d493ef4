#include "pattern/final_image_stream.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace lenvra {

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
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min(band, plan.height())) * row_bytes);
    for (int y = 0; y < plan.height(); y += band) {
        const int rows = std::min(band, plan.height() - y);
        auto start = Clock::now();
        plan.draw_rows(y, y + rows, buffer.data(), row_bytes);
        times.draw += since(start);
        start = Clock::now();
        writer.write_rows(buffer.data(), rows);
        times.save += since(start);
    }
    const auto start = Clock::now();
    writer.commit();
    times.save += since(start);
    return times;
}

}  // namespace lenvra
