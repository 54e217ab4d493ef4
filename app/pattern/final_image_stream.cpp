// Two band buffers: while one band is drawn, the band before it is written
// (and compressed) from the other by one of the drawing threads, which then
// joins the drawing; so drawing and writing overlap without a thread more
// than the drawing has. The buffers are made once and not cleared: drawing
// writes every byte, and its threads are the first to touch the pages.
#include "pattern/final_image_stream.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>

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
    const std::size_t buffer_bytes = static_cast<std::size_t>(std::min(band, plan.height())) * row_bytes;
    const bool two = plan.height() > band;
    std::array<std::unique_ptr<std::uint8_t[]>, 2> buffers{std::unique_ptr<std::uint8_t[]>(new std::uint8_t[buffer_bytes]),
                                                           std::unique_ptr<std::uint8_t[]>(two ? new std::uint8_t[buffer_bytes] : nullptr)};
    const std::uint8_t* pending = nullptr;  // the band drawn last, not yet written
    int pending_rows = 0;
    int next = 0;
    for (int y = 0, rows = 0; y < plan.height(); y += rows, next = two ? next ^ 1 : 0) {
        // The last band is written after everything is drawn, with nothing
        // to overlap: the band before it leaves it only the last strip.
        const int left = plan.height() - y;
        rows = left > band || y == 0 ? std::min(band, left) : left > strip ? (left - 1) / strip * strip : left;
        std::uint8_t* buffer = buffers[static_cast<std::size_t>(next)].get();
        const auto start = Clock::now();
        if (pending)
            plan.draw_rows(y, y + rows, buffer, row_bytes, [&] { writer.write_rows(pending, pending_rows); });
        else
            plan.draw_rows(y, y + rows, buffer, row_bytes);
        times.draw += since(start);
        pending = buffer;
        pending_rows = rows;
    }
    const auto start = Clock::now();
    writer.write_rows(pending, pending_rows);
    writer.commit();
    times.save += since(start);
    return times;
}

}  // namespace lenvra
