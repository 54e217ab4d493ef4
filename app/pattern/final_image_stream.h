// Writing the pattern's final image to a TIFF band by band as it is drawn, so
// that memory does not grow with the pattern's height.
#pragma once

#include <cstddef>
#include <filesystem>

#include "image/tiff_band_stream.h"
#include "pattern/final_image_plan.h"

namespace lenvra {

// Draws `plan` band by band into the TIFF at `path`, which it replaces only
// when complete. `band_bytes`: the size of a band (whole strips, at least one).
StreamTimes stream_final_image(const FinalImagePlan& plan, const std::filesystem::path& path, double xres,
                               double yres, TiffCompression compression, std::size_t band_bytes = kBandBytes);

}  // namespace lenvra
