// HEIC (and other HEIF) photos, as phones take them, read through libheif:
// the primary image in RGB, turned and mirrored as the file says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "image/codecs.h"
#include "image/image.h"

namespace lenvra {

// Whether the first bytes of a file (at least 12) are those of a HEIF file.
bool looks_like_heif(const std::uint8_t* bytes, std::size_t size);

// Whether this build reads HEIF files (libheif was found when it was built).
bool heif_supported();

// Reads the primary image of a HEIF file as "RGB" (alpha dropped), with the
// file's rotation and mirroring applied. A regular file only; its claimed
// size is checked against `limits` (pixels, and the decoded image against the
// memory available) before anything is decoded, and libheif is told the same
// largest side. Throws std::runtime_error ("cannot open image \"x.heic\": ...")
// on any failure, and when the build has no libheif.
Image read_heif(const std::filesystem::path& path, const ReadLimits& limits = {});

}  // namespace lenvra
