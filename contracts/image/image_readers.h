// The per-format readers behind open_image and read_image_info (internal to
// this folder). Each decodes one format into the mode documented in codecs.h
// and throws std::runtime_error naming the file on any failure.
//
// The *_info functions read the header only: they check the pixel limit and
// whether the file can hold the data it claims, and estimate the reader's
// peak. The read_* functions make the same checks, and the memory check,
// before any buffer the size of the image is made.
#pragma once

#include <filesystem>

#include "image/codecs.h"
#include "image/image.h"

namespace lenvra::codec {

ImageInfo png_info(const std::filesystem::path& path);
ImageInfo jpeg_info(const std::filesystem::path& path);
ImageInfo tiff_info(const std::filesystem::path& path);

Image read_png(const std::filesystem::path& path, const ReadLimits& limits);
Image read_jpeg(const std::filesystem::path& path, const ReadLimits& limits);
Image read_tiff(const std::filesystem::path& path, const ReadLimits& limits);

}  // namespace lenvra::codec
