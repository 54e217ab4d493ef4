// Two band buffers: while one band is drawn, the band before it is written
// (and compressed) from the other by one of the drawing threads, which then
// joins the drawing; so drawing and writing overlap without a thread more
// than the drawing has. The buffers are made once and not cleared: drawing
// writes every byte, and its threads are the first to touch the pages.
#include "image/tiff_band_stream.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>

namespace lenvra {

namespace {

// Rows per band: whole strips of about band_bytes, no more than the image needs.
int band_rows(std::size_t row_bytes, int height, int strip, std::size_t band_bytes) {
    const std::size_t strips = std::clamp<std::size_t>(band_bytes / std::max<std::size_t>(row_bytes, 1) / strip, 1,
                                                       static_cast<std::size_t>(height / strip + 1));
    return static_cast<int>(strips) * strip;
}

}  // namespace

std::uint64_t band_buffer_bytes(int width, int height, Mode mode, std::size_t band_bytes) {
    if (width < 1 || height < 1) return 0;
    const std::size_t row_bytes = static_cast<std::size_t>(width) * channels(mode);
    const int band = band_rows(row_bytes, height, tiff_rows_per_strip(row_bytes, height), band_bytes);
    const std::uint64_t one = static_cast<std::uint64_t>(std::min(band, height)) * row_bytes;
    return height > band ? 2 * one : one;
}

StreamTimes stream_tiff_bands(const RowSource& source, const std::filesystem::path& path, double xres, double yres,
                              TiffCompression compression, std::size_t band_bytes, const TiffMetadata& metadata) {
    using Clock = std::chrono::steady_clock;
    StreamTimes times;
    auto since = [](Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); };

    const int height = source.height();
    TiffStripWriter writer(path, source.width(), height, source.mode(), xres, yres, compression, metadata);
    const std::size_t row_bytes = static_cast<std::size_t>(source.width()) * channels(source.mode());
    const int strip = writer.rows_per_strip();
    const int band = band_rows(row_bytes, height, strip, band_bytes);
    const std::size_t buffer_bytes = static_cast<std::size_t>(std::min(band, height)) * row_bytes;
    const bool two = height > band;
    std::array<std::unique_ptr<std::uint8_t[]>, 2> buffers{
        std::unique_ptr<std::uint8_t[]>(new std::uint8_t[buffer_bytes]),
        std::unique_ptr<std::uint8_t[]>(two ? new std::uint8_t[buffer_bytes] : nullptr)};
    const std::uint8_t* pending = nullptr;  // the band drawn last, not yet written
    int pending_rows = 0;
    int next = 0;
    for (int y = 0, rows = 0; y < height; y += rows, next = two ? next ^ 1 : 0) {
        // The last band is written after everything is drawn, with nothing
        // to overlap: the band before it leaves it only the last strip.
        const int left = height - y;
        rows = left > band || y == 0 ? std::min(band, left) : left > strip ? (left - 1) / strip * strip : left;
        std::uint8_t* buffer = buffers[static_cast<std::size_t>(next)].get();
        const auto start = Clock::now();
        if (pending)
            source.draw_rows(y, y + rows, buffer, row_bytes, [&] { writer.write_rows(pending, pending_rows); });
        else
            source.draw_rows(y, y + rows, buffer, row_bytes, {});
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
