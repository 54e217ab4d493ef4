// Whether a job's TIFF fits the file system it is written to: its size
// against the free space of its folder, checked before the work (the
// command-line programs) or before the save (the save dialog), so that a
// file larger than the disk is refused at once instead of failing when the
// disk is full, after filling it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "image/image.h"
#include "image/tiff_strip_writer.h"
#include "platform/free_space.h"

namespace lenvra {

// The bytes that may still be written to the file system holding a folder;
// std::nullopt when it cannot be told.
using FreeSpaceQuery = std::function<std::optional<std::uint64_t>(const std::filesystem::path& folder)>;

// A TIFF to be written: its image's size and mode, its strips' compression,
// the most its metadata adds (tiff_metadata_bytes).
struct PlannedTiff {
    int width = 0, height = 0;
    Mode mode = Mode::L;
    TiffCompression compression = TiffCompression::None;
    std::uint64_t metadata_bytes = 0;
};

// More than either compression can shrink anything: Deflate at most 1032
// times (a 258-byte match in two bits), LZW less than 1706 times (codes of
// at least 9 bits, each at most one byte longer than the one before, 3838
// of them before the table is cleared). The pattern's margins reach 115
// times with Deflate, so a tighter bound would refuse files that fit.
inline constexpr std::uint64_t kMostCompression = 2000;

// A refusal text when `tiff`, written as `file`, cannot fit in the free
// space of the file's folder, else std::nullopt:
//  - uncompressed, its exact size (tiff_file_bytes, and metadata_bytes)
//    is more than the free space: "the TIFF needs 69.14 GB, "/data" has 14.20 GB free";
//  - compressed, its size is known only once it is made: refused only when
//    its uncompressed size passes kMostCompression times the free space,
//    "the TIFF needs 690.00 GB before compression, more than 2000 times the
//    120 MB free in "/data"" (a file that fails to fit all the same is
//    reported by its write, as a full disk).
// Sizes as memory_text writes them, in bytes below 1 kB or where the two
// would read alike; the folder as an absolute path, quoted. Free space that
// cannot be told is no refusal: the write reports what goes wrong.
std::optional<std::string> space_refusal(const std::filesystem::path& file, const PlannedTiff& tiff,
                                         const FreeSpaceQuery& free_space = platform::free_space);

}  // namespace lenvra
