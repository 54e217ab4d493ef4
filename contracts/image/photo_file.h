// Photos as a camera leaves them: a HEIF, JPEG, PNG or TIFF file, turned
// upright as the camera recorded.
#pragma once

#include <filesystem>

#include "image/codecs.h"
#include "image/image.h"

namespace lenvra {

// A HEIF file (told by its first bytes) through read_heif, which applies the
// file's own rotation; any other through open_image, a JPEG then turned by
// its Exif orientation. Limits and failures as those readers have them.
Image open_photo(const std::filesystem::path& path, const ReadLimits& limits = {});

}  // namespace lenvra
