// The orientation a camera records in a JPEG file's Exif data, and the image
// turned upright by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "image/image.h"

namespace lenvra {

// The Exif orientation tag (0x0112) of JPEG file bytes: 1 (upright) to 8, as
// Exif numbers them; 1 when the bytes hold no Exif data, no such tag, or
// anything that does not parse. Every offset is checked against the bytes.
int jpeg_exif_orientation(std::span<const std::uint8_t> bytes);

// The same for the first 256 KiB of a file (where the Exif segment lies);
// 1 when the file cannot be read.
int jpeg_exif_orientation(const std::filesystem::path& path);

// The image as the orientation says it is to be shown: 2 mirrored, 3 turned
// half round, 4 flipped, 5 transposed, 6 turned a quarter clockwise, 7
// transversed, 8 turned a quarter counter-clockwise; 1 and other values
// leave it as it is.
Image upright(Image image, int orientation);

}  // namespace lenvra
