// Writing the pattern's final image to a TIFF band by band as it is drawn, so
// that memory does not grow with the pattern's height: two band buffers,
// reused, whatever the image's size.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>

#include "image/tiff_strip_writer.h"
#include "pattern/final_image_plan.h"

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

// Draws `plan` band by band into the TIFF at `path`, which it replaces only
// when complete. `band_bytes`: the size of a band (whole strips, at least one).
StreamTimes stream_final_image(const FinalImagePlan& plan, const std::filesystem::path& path, double xres,
                               double yres, TiffCompression compression, std::size_t band_bytes = kBandBytes);

}  // namespace lenvra
