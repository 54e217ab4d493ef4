// Reading image files and writing TIFF and PNG files.
//
// Every failure throws std::runtime_error whose message names the file and
// what failed ("cannot open image \"x.png\": not a PNG, JPEG or TIFF file").
#pragma once

#include <filesystem>

#include "image/image.h"

namespace lenvra {

// Opens a PNG, JPEG or TIFF file (recognised by its content) in its own mode.
// Variants are mapped as follows (documented in codecs.cpp):
//  - grey (with or without 16-bit depth, 1/2/4-bit depth) -> "L";
//  - grey with alpha -> "RGBA";
//  - palette -> "RGB", or "RGBA" when the palette has transparency;
//  - RGB -> "RGB"; RGB with alpha -> "RGBA";
//  - 16-bit samples keep their high byte; CMYK JPEG/TIFF -> "RGB".
Image open_image(const std::filesystem::path& path);

// Writes an uncompressed TIFF in the image's mode with X and Y resolution in
// pixels per inch (non-integral values allowed). BigTIFF when the file would
// pass 4 GiB. The file is written to a temporary name in the same folder and
// renamed over `path` only when complete, so a failure never leaves a partial
// file nor destroys an existing one.
void write_tiff(const Image& image, const std::filesystem::path& path, double xres, double yres);

// Writes a PNG file in the image's mode (8-bit grey, RGB or RGBA), for
// pictures the program makes for others to show (its icon in several sizes).
// Like write_tiff, the file is written under a temporary name and renamed
// over `path` only when complete.
void write_png(const Image& image, const std::filesystem::path& path);

// Writes an image to a path, the format following the extension. Only ".tif"
// and ".tiff" (any letter case) are supported; other extensions throw.
void save_image(const Image& image, const std::filesystem::path& path, double xres, double yres);

// Whether save_image can write a file of this name (".tif" or ".tiff").
bool can_save_as(const std::filesystem::path& path);

}  // namespace lenvra
