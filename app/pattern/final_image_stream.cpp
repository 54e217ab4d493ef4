/*
 * Connects the plan's row drawing to the TIFF band writer, which picks each band's rows and
 * supplies the buffer they are drawn into.
 */
#include "pattern/final_image_stream.h"

namespace lenvra {

StreamTimes stream_final_image(const FinalImagePlan& plan, const std::filesystem::path& path, double xres,
                               double yres, TiffCompression compression, std::size_t band_bytes) {
    return stream_tiff_bands(
        path, plan.width(), plan.height(), Mode::L, xres, yres, compression,
        [&plan](int y0, int y1, std::uint8_t* out, std::size_t row_bytes, const std::function<void()>& alongside) {
            // Dropping `alongside` here would leave the writer's overlapping work undone, since
            // draw_rows is what runs it.
            plan.draw_rows(y0, y1, out, row_bytes, alongside);
        },
        band_bytes);
}

}  // namespace lenvra
