// The per-format readers behind open_image (internal to this folder). Each
// decodes one format into the mode documented in codecs.h and throws
// std::runtime_error naming the file on any failure.
#pragma once

#include <filesystem>

#include "image/image.h"

namespace lenvra::codec {

Image read_png(const std::filesystem::path& path);
Image read_jpeg(const std::filesystem::path& path);
Image read_tiff(const std::filesystem::path& path);

}  // namespace lenvra::codec
