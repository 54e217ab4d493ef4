// The disc sink of a row source: a TIFF written band by band as it is
// drawn, so that memory does not grow with the image's height. Two band
// buffers, reused whatever the image's size; one band is drawn while the band
// before is written by one of the drawing threads, which then joins the
// drawing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "image/image.h"
#include "image/row_source.h"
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

// Draws `source` band by band into the TIFF at `path` (its mode, the
// resolution xres x yres, the tags of `metadata`), which it replaces only
// when complete. `band_bytes`: the size of a band (whole strips, at least
// one).
StreamTimes stream_tiff_bands(const RowSource& source, const std::filesystem::path& path, double xres, double yres,
                              TiffCompression compression, std::size_t band_bytes = kBandBytes,
                              const TiffMetadata& metadata = {});

// The two band buffers' bytes for such an image, for memory estimates.
std::uint64_t band_buffer_bytes(int width, int height, Mode mode, std::size_t band_bytes = kBandBytes);

}  // namespace lenvra
