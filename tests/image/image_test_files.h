// Test helpers for the image tests: a temporary folder, and writers for
// PNG, JPEG and TIFF variants that the program itself never writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lenvra::test {

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Names of the entries in the folder, sorted.
    std::vector<std::string> entries() const;

private:
    std::filesystem::path path_;
};

// A PNG as libpng takes it: packed rows in the file's own sample layout
// (16-bit samples big-endian), with an optional palette (RGB triples) and
// transparency: an alpha per palette entry, or the transparent grey value or
// red, green, blue values of a grey or RGB image.
struct PngFile {
    int width = 0, height = 0;
    int colour_type = 0;  // PNG_COLOR_TYPE_*
    int bit_depth = 8;
    bool interlaced = false;
    std::vector<std::uint8_t> rows;  // height rows of packed samples
    std::vector<std::uint8_t> palette;
    std::vector<std::uint8_t> transparency;
    std::vector<std::uint8_t> icc_profile{};  // an iCCP chunk when not empty
};
void write_png(const std::filesystem::path& path, const PngFile& png);

// One scan of a progressive JPEG of one component: spectral selection from
// coefficient ss to se, successive approximation from bit ah to al.
struct JpegScan {
    int ss = 0, se = 0, ah = 0, al = 0;
};

// A JPEG of `components` interleaved 8-bit samples per pixel in colour space
// `colour_space` (a J_COLOR_SPACE value: grey, RGB or CMYK), best quality.
// Baseline, or progressive with `scans` (grey images only).
void write_jpeg(const std::filesystem::path& path, int width, int height, int components,
                int colour_space, const std::vector<std::uint8_t>& samples,
                const std::vector<JpegScan>& scans = {});

// A baseline JPEG as write_jpeg makes it, with an ICC profile in APP2
// markers when `icc_profile` is not empty, and for CMYK with or without
// Adobe's APP14 marker (libjpeg writes one by default: the samples are then
// stored as given, which readers take as inverted inks).
struct JpegExtras {
    std::vector<std::uint8_t> icc_profile{};
    bool adobe_marker = true;
};
void write_jpeg(const std::filesystem::path& path, int width, int height, int components, int colour_space,
                const std::vector<std::uint8_t>& samples, const JpegExtras& extras);

// An ICC profile of `size` bytes (at least 132, a multiple of 4) as libpng
// accepts one: a version 2 display profile of `colour_space` ("GRAY",
// "RGB ", "CMYK") to XYZ, no tags, the rest bytes that depend on `seed`.
std::vector<std::uint8_t> icc_profile(const char* colour_space, std::size_t size, unsigned seed);

// The bytes of a file.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace lenvra::test
