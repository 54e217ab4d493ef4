// Reading image files and writing TIFF and PNG files.
//
// Every failure throws std::runtime_error whose message names the file and
// what failed ("cannot open image \"x.png\": not a PNG, JPEG or TIFF file").
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "image/image.h"
#include "image/tiff_strip_writer.h"
#include "image/tiff_metadata.h"

namespace lenvra {

// The largest image, in pixels, that the readers accept from a file: 2^30,
// about 1.07 billion pixels (4.3 GB decoded as "RGBA"). Input files are
// photographs and renders of tens of millions of pixels; a header claiming
// more than this is corrupt or hostile, and is refused before any pixel
// buffer is made rather than left to fail an allocation on a large machine.
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t{1} << 30;

// The largest embedded colour profile read, in bytes. Printing profiles are
// a few hundred kB to a few MB; a larger one is ignored (the file reads as
// one without a profile) rather than held, since a file may claim any size.
inline constexpr std::size_t kMaxIccProfileBytes = std::size_t{8} << 20;

// What a file's header says, read without decoding any pixel.
struct ImageInfo {
    int width;
    int height;
    Mode mode;  // the mode open_image gives
    // The reader's own peak, in bytes, while it opens this file: the decoded
    // image plus its largest working buffer (a band of a TIFF file and one of
    // its strips or tiles, a JPEG file's coefficient store or row buffers, a
    // PNG file's rows). An estimate that errs on the high side.
    std::uint64_t read_peak_bytes = 0;
    // The ICC colour profile embedded in the file, its bytes as stored (PNG
    // iCCP, decompressed; JPEG APP2 markers, joined; TIFF tag 34675), in any
    // mode. Empty when there is none, or when it is unreadable or larger
    // than kMaxIccProfileBytes (ignored, like a file without one).
    std::vector<std::uint8_t> icc_profile = {};
};

// Reads only the file's header (no pixel buffer). Throws std::runtime_error
// naming the file when it cannot be read or is not a PNG, JPEG or TIFF file,
// when its claimed size passes kMaxImagePixels, or when the file is too short
// to hold the pixels it claims.
ImageInfo read_image_info(const std::filesystem::path& path);

// What the readers may use while opening a file.
struct ReadLimits {
    std::uint64_t max_pixels = kMaxImagePixels;
    // Bytes the reader may hold at its peak; unset: the memory the machine
    // has available at the time of reading.
    std::optional<std::uint64_t> memory_available;
};

// Only a regular file (after following links) is opened: a folder, a named
// pipe, a device or a link that leads nowhere is refused naming what it is,
// told without opening it (a pipe would block the reader until a writer came).

// Opens a PNG, JPEG or TIFF file (recognised by its content) in its own mode.
// Variants are mapped as follows (documented in codecs.cpp):
//  - grey (with or without 16-bit depth, 1/2/4-bit depth) -> "L";
//  - grey with alpha -> "RGBA";
//  - palette -> "RGB", or "RGBA" when the palette has transparency;
//  - RGB -> "RGB"; RGB with alpha -> "RGBA";
//  - 16-bit samples keep their high byte;
//  - CMYK JPEG (Adobe's inverted inks turned to 0 = no ink) and separated
//    CMYK TIFF (InkSet CMYK, 8 or 16 bits, interleaved, no extra samples)
//    -> "CMYK"; other separated TIFF variants -> "RGB".
// Files are outside input: before any pixel buffer is made, the claimed size
// is checked against `limits` (pixels, and the reader's peak against the
// memory available) and against the data the file holds. Truncated or
// corrupt data is an error naming the file, never an image partly filled.
Image open_image(const std::filesystem::path& path, const ReadLimits& limits = {});

// Writes a TIFF in the image's mode with X and Y resolution in pixels per
// inch (non-integral values allowed), its strips packed with `compression`
// (uncompressed by default; compressed strips are made in parallel), with the
// tags of `metadata` that are not empty. BigTIFF when the file would pass
// 4 GiB. The file is written to a temporary name in the same folder and
// renamed over `path` only when complete, so a failure never leaves a partial
// file nor destroys an existing one.
void write_tiff(const Image& image, const std::filesystem::path& path, double xres, double yres,
                TiffCompression compression = TiffCompression::None, const TiffMetadata& metadata = {});

// Writes a PNG file in the image's mode (8-bit grey, RGB or RGBA), for
// pictures the program makes for others to show (its icon in several sizes).
// A "CMYK" image is refused (std::runtime_error naming the file): PNG has no
// inks, and no conversion is guessed.
// Like write_tiff, the file is written under a temporary name and renamed
// over `path` only when complete.
void write_png(const Image& image, const std::filesystem::path& path);

// Writes an image to a path, the format following the extension. Only ".tif"
// and ".tiff" (any letter case) are supported; other extensions throw.
void save_image(const Image& image, const std::filesystem::path& path, double xres, double yres,
                TiffCompression compression = TiffCompression::None, const TiffMetadata& metadata = {});

// Whether save_image can write a file of this name (".tif" or ".tiff").
bool can_save_as(const std::filesystem::path& path);

}  // namespace lenvra
