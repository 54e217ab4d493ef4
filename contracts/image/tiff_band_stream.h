// Writing an image to a TIFF band by band as it is drawn, so that memory does
// not grow with the image's height: two band buffers, reused, whatever the
// image's size; one band is drawn while the band before is written by one of
// the drawing threads, which then joins the drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "image/image.h"
#include "image/tiff_strip_writer.h"

namespace lenvra {

// The bytes of a band: whole strips of about this size (at least one strip).
// Two bands are held, one drawn while the other is written. Their pages are
// new memory, slow to touch the first time, while every band ends with the
// drawing threads waiting for each other: a few MiB balance the two.
inline constexpr std::size_t kBandBytes = std::size_t{4} << 20;

// Seconds spent drawing (with the writing of each band but the last, which
// overlaps it), and writing the last band and closing the file, for the
// timings.
struct StreamTimes {
    double draw = 0;
    double save = 0;
};

// Draws rows [y0, y1) into `out`, rows `row_bytes` apart, every byte of
// them; runs `alongside` (when not empty) on one of its threads meanwhile, so
// that the band before is written while this one is drawn, and rethrows what
// it threw.
using DrawRows = std::function<void(int y0, int y1, std::uint8_t* out, std::size_t row_bytes,
                                    const std::function<void()>& alongside)>;

// Draws an image of width x height in `mode` band by band with `draw` into
// the TIFF at `path`, which it replaces only when complete. `band_bytes`: the
// size of a band (whole strips, at least one).
StreamTimes stream_tiff_bands(const std::filesystem::path& path, int width, int height, Mode mode, double xres,
                              double yres, TiffCompression compression, const DrawRows& draw,
                              std::size_t band_bytes = kBandBytes);

// The two band buffers' bytes for such an image, for memory estimates.
std::uint64_t band_buffer_bytes(int width, int height, Mode mode, std::size_t band_bytes = kBandBytes);

}  // namespace lenvra
