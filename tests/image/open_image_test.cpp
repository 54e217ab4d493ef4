// Opening PNG, JPEG and TIFF files: the mode of each variant, the pixels,
// and errors that name the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include "image/codecs.h"
#include "image/tiff_rows.h"
#include "image/image.h"
#include "image_test_files.h"

namespace lenvra {
namespace {

using test::TempDir;

// The expected image as rows of pixels, each pixel its channels.
Image expected_image(Mode mode, const std::vector<std::vector<std::vector<int>>>& rows) {
    // The first row sets the width, so rows must not be empty and each row must be as long as the
    // first.
    Image img(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), mode);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            for (int c = 0; c < img.channels(); ++c)
                img.at(x, y, c) = static_cast<std::uint8_t>(rows[y][x][c]);
    return img;
}

// The header alone tells the size and mode that opening the file gives, and a
// peak no smaller than the decoded image.
void expect_info_matches(const std::filesystem::path& path, const Image& img, const std::string& what) {
    const ImageInfo info = read_image_info(path);
    EXPECT_EQ(info.width, img.width()) << what;
    EXPECT_EQ(info.height, img.height()) << what;
    EXPECT_EQ(info.mode, img.mode()) << what;
    EXPECT_GE(info.read_peak_bytes, img.size_bytes()) << what;
}

// Images are compared as text so that a failed check prints both pixel by pixel: channels are
// joined by commas and pixels set apart by spaces, as in "7,8,9 1,2,3".
std::string describe(const Image& img) {
    std::string s = mode_name(img.mode()) + " " + std::to_string(img.width()) + "x" +
                    std::to_string(img.height()) + ":";
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            s += " ";
            for (int c = 0; c < img.channels(); ++c) {
                if (c > 0) s += ",";
                s += std::to_string(img.at(x, y, c));
            }
        }
    return s;
}

// --- PNG ------------------------------------------------------------------------

test::PngFile png(int width, int height, int colour_type, int bit_depth,
                  std::vector<std::uint8_t> rows, std::vector<std::uint8_t> palette = {},
                  std::vector<std::uint8_t> transparency = {}) {
    test::PngFile f;
    f.width = width;
    f.height = height;
    f.colour_type = colour_type;
    f.bit_depth = bit_depth;
    f.rows = std::move(rows);
    f.palette = std::move(palette);
    f.transparency = std::move(transparency);
    return f;
}

struct PngCase {
    const char* name;
    test::PngFile file;
    Image expected;
};

TEST(OpenPng, EachVariantOpensInItsMode) {
    // Samples below 8 bits are packed from the high bit down and stretched to 0..255: 2-bit values
    // count by 85, and 0x3F at 4 bits is 3 * 17 = 51 and 15 * 17 = 255. Palette bytes are indexes,
    // so 2 picks the third triple, {7, 8, 9}. A transparency list shorter than the palette leaves
    // the remaining entries opaque: with {0, 128}, index 2 gets alpha 255. Grey with alpha opens
    // as RGBA, the grey repeated in red, green and blue.
    const std::vector<PngCase> cases = {
        {"grey 8", png(3, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 128, 255}),
         expected_image(Mode::L, {{{0}, {128}, {255}}})},
        // 16 bits keep the high byte: 0x12FF -> 0x12.
        {"grey 16", png(2, 1, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0xFF, 0xFE, 0x01}),
         expected_image(Mode::L, {{{0x12}, {0xFE}}})},
        {"grey 1", png(3, 1, PNG_COLOR_TYPE_GRAY, 1, {0b10100000}),
         expected_image(Mode::L, {{{255}, {0}, {255}}})},
        {"grey 2", png(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0b00011011}),
         expected_image(Mode::L, {{{0}, {85}, {170}, {255}}})},
        {"grey 4", png(2, 1, PNG_COLOR_TYPE_GRAY, 4, {0x3F}),
         expected_image(Mode::L, {{{51}, {255}}})},
        {"grey + alpha", png(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {10, 20, 30, 40}),
         expected_image(Mode::RGBA, {{{10, 10, 10, 20}, {30, 30, 30, 40}}})},
        {"grey + alpha 16", png(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0xAB, 0xCD, 0x80, 0x01}),
         expected_image(Mode::RGBA, {{{0xAB, 0xAB, 0xAB, 0x80}}})},
        {"palette", png(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {2, 0, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
         expected_image(Mode::RGB, {{{7, 8, 9}, {1, 2, 3}, {4, 5, 6}}})},
        {"palette 4-bit", png(2, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x10}, {1, 2, 3, 4, 5, 6}),
         expected_image(Mode::RGB, {{{4, 5, 6}, {1, 2, 3}}})},
        {"palette + transparency",
         png(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {2, 0, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 128}),
         expected_image(Mode::RGBA, {{{7, 8, 9, 255}, {1, 2, 3, 0}, {4, 5, 6, 128}}})},
        // A transparent colour key of grey or RGB does not make an alpha channel.
        {"grey 1 + key", png(2, 1, PNG_COLOR_TYPE_GRAY, 1, {0b01000000}, {}, {1}),
         expected_image(Mode::L, {{{0}, {255}}})},
        {"grey 8 + key", png(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 9}, {}, {7}),
         expected_image(Mode::L, {{{7}, {9}}})},
        {"RGB + key", png(1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, {}, {1, 2, 3}),
         expected_image(Mode::RGB, {{{1, 2, 3}}})},
        {"RGB", png(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 251, 252}),
         expected_image(Mode::RGB, {{{1, 2, 3}, {250, 251, 252}}})},
        {"RGB 16", png(1, 1, PNG_COLOR_TYPE_RGB, 16, {1, 99, 2, 99, 3, 99}),
         expected_image(Mode::RGB, {{{1, 2, 3}}})},
        {"RGBA", png(1, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 0}),
         expected_image(Mode::RGBA, {{{1, 2, 3, 4}}, {{5, 6, 7, 0}}})},
        {"RGBA 16", png(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {9, 0, 8, 0, 7, 0, 6, 255}),
         expected_image(Mode::RGBA, {{{9, 8, 7, 6}}})},
    };
    TempDir dir;
    for (const PngCase& c : cases) {
        const auto path = dir / "in.png";
        test::write_png(path, c.file);
        const Image img = open_image(path);
        EXPECT_EQ(describe(img), describe(c.expected)) << c.name;
        expect_info_matches(path, img, c.name);
    }
}

TEST(OpenPng, InterlacedImageGivesTheSamePixels) {
    // Neither side is a multiple of 8, so the 8 x 8 Adam7 pattern is cut off at the right and
    // bottom edges.
    test::PngFile file = png(13, 11, PNG_COLOR_TYPE_RGB, 8, {});
    for (int i = 0; i < 13 * 11 * 3; ++i) file.rows.push_back(static_cast<std::uint8_t>(i * 37));
    TempDir dir;
    test::write_png(dir / "plain.png", file);
    file.interlaced = true;
    test::write_png(dir / "adam7.png", file);
    const Image plain = open_image(dir / "plain.png");
    // The last sample, number 10 * 39 + 12 * 3 + 2 = 428, is checked against the formula: 428 * 37
    // = 15836, which is 220 modulo 256. Otherwise two equally wrong images would pass.
    EXPECT_EQ(plain.at(12, 10, 2), static_cast<std::uint8_t>((13 * 11 * 3 - 1) * 37));
    EXPECT_TRUE(open_image(dir / "adam7.png") == plain);
}

TEST(OpenPng, TruncatedFileThrowsNamingIt) {
    test::PngFile file = png(64, 64, PNG_COLOR_TYPE_GRAY, 8, {});
    std::uint32_t s = 1;
    // Noise hardly compresses, so the file stays near 4096 bytes and its middle lies in the pixel
    // data. A flat image would shrink until the cut hit something else.
    for (int i = 0; i < 64 * 64; ++i) file.rows.push_back(static_cast<std::uint8_t>((s = s * 69069 + 1) >> 24));
    TempDir dir;
    test::write_png(dir / "whole.png", file);
    auto bytes = test::read_bytes(dir / "whole.png");
    bytes.resize(bytes.size() / 2);
    test::write_bytes(dir / "half.png", bytes);
    try {
        open_image(dir / "half.png");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("half.png"), std::string::npos) << e.what();
    }
}

// --- JPEG -----------------------------------------------------------------------

// JPEG is lossy: flat colours at best quality come back within a few levels.
void expect_flat(const Image& img, Mode mode, std::vector<int> colour, const char* what) {
    // The mode is settled first because colour is indexed by channel and must have one value for
    // each. A failed ASSERT returns from this helper only, so the calling test goes on.
    ASSERT_EQ(img.mode(), mode) << what;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            for (int c = 0; c < img.channels(); ++c)
                ASSERT_NEAR(img.at(x, y, c), colour[c], 3) << what << " at " << x << "," << y;
}

TEST(OpenJpeg, GreyColourAndCmyk) {
    TempDir dir;
    // 17 x 9 is one past a multiple of 8 both ways: the JPEG holds 3 x 2 blocks, and the padding
    // in the last ones must not reach the image.
    test::write_jpeg(dir / "grey.jpg", 17, 9, 1, JCS_GRAYSCALE, std::vector<std::uint8_t>(17 * 9, 77));
    const Image grey = open_image(dir / "grey.jpg");
    EXPECT_EQ(grey.width(), 17);
    EXPECT_EQ(grey.height(), 9);
    expect_flat(grey, Mode::L, {77}, "grey");
    expect_info_matches(dir / "grey.jpg", grey, "grey");

    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 16 * 16; ++i) rgb.insert(rgb.end(), {200, 40, 90});
    test::write_jpeg(dir / "rgb.jpg", 16, 16, 3, JCS_RGB, rgb);
    expect_flat(open_image(dir / "rgb.jpg"), Mode::RGB, {200, 40, 90}, "rgb");

    // libjpeg marks CMYK files as Adobe's, whose inks are stored inverted:
    // stored (255, 0, 60, 215) is no cyan, full magenta, 195 yellow, 40 black.
    std::vector<std::uint8_t> cmyk;
    for (int i = 0; i < 16 * 8; ++i) cmyk.insert(cmyk.end(), {255, 0, 60, 215});
    test::write_jpeg(dir / "adobe.jpg", 16, 8, 4, JCS_CMYK, cmyk);
    expect_flat(open_image(dir / "adobe.jpg"), Mode::CMYK, {0, 255, 195, 40}, "Adobe CMYK");
    expect_info_matches(dir / "adobe.jpg", open_image(dir / "adobe.jpg"), "Adobe CMYK");
    // Without Adobe's marker the inks are stored as they are.
    test::write_jpeg(dir / "plain.jpg", 16, 8, 4, JCS_CMYK, cmyk, test::JpegExtras{.adobe_marker = false});
    expect_flat(open_image(dir / "plain.jpg"), Mode::CMYK, {255, 0, 60, 215}, "plain CMYK");
}

TEST(OpenJpeg, TruncatedFileThrowsNamingIt) {
    std::vector<std::uint8_t> rgb;
    std::uint32_t s = 7;
    for (int i = 0; i < 64 * 64 * 3; ++i) rgb.push_back(static_cast<std::uint8_t>((s = s * 69069 + 1) >> 24));
    TempDir dir;
    test::write_jpeg(dir / "whole.jpg", 64, 64, 3, JCS_RGB, rgb);
    auto bytes = test::read_bytes(dir / "whole.jpg");
    bytes.resize(bytes.size() / 2);
    test::write_bytes(dir / "cut.jpg", bytes);
    // libjpeg by itself only warns about an early end and fills in the rest, so open_image has to
    // turn that into an error of its own.
    try {
        open_image(dir / "cut.jpg");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cut.jpg"), std::string::npos) << e.what();
    }
}

// --- TIFF -----------------------------------------------------------------------

// A TIFF written with libtiff from the given tags and interleaved sample bytes
// (16-bit samples in the machine's order, as libtiff takes them).
struct TiffFile {
    // Cases name the fields with designated initialisers, which must follow this order of
    // declaration.
    int width = 0, height = 0;
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK, samples = 1, bits = 8;
    std::vector<std::uint8_t> data{};
    std::uint16_t extra = 0;  // EXTRASAMPLE_* of one extra sample, or 0 for none
    std::vector<std::uint16_t> colormap{};  // red, green, blue tables
    // Used for both sides; TIFF asks for a multiple of 16.
    std::uint32_t tile = 0;  // tile size, or 0 for strips
    std::uint16_t compression = COMPRESSION_NONE;
    bool separate_planes = false;
    // In libtiff's mode string the b means big-endian, not binary; plain w writes in the machine's
    // own order.
    const char* open_mode = "w";
};

// Writes the tags first and then the samples as tiles, as separate planes or as ordinary strips;
// tile wins if both are set. The ASSERT returns from this helper only, so the caller carries on
// without a new file.
void write_tiff_file(const std::filesystem::path& path, const TiffFile& f) {
    TIFF* tif = TIFFOpen(path.string().c_str(), f.open_mode);
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, f.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, f.height);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, f.samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, f.bits);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, f.photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, f.compression);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, f.separate_planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    if (f.extra != 0) {
        const std::uint16_t types[] = {f.extra};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, types);
    }
    if (!f.colormap.empty()) {
        const std::size_t n = f.colormap.size() / 3;
        // The colormap tag takes three pointers, one for each table, into the one vector: at 768
        // entries they start at 0, 256 and 512.
        TIFFSetField(tif, TIFFTAG_COLORMAP, f.colormap.data(), f.colormap.data() + n, f.colormap.data() + 2 * n);
    }
    const std::size_t pixel_bits = static_cast<std::size_t>(f.samples) * f.bits;
    // Rows start on a byte boundary, so bits are rounded up: three 1-bit pixels give (3 + 7) / 8 =
    // 1 byte.
    const std::size_t row_bytes = (f.width * pixel_bits + 7) / 8;
    if (f.tile != 0) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, f.tile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, f.tile);
        // Tiles are copied by whole pixels, so this layout needs a pixel of at least 8 bits, in
        // whole bytes.
        const std::size_t px = pixel_bits / 8;
        std::vector<std::uint8_t> tile(f.tile * f.tile * px);
        for (int ty = 0; ty < f.height; ty += f.tile)
            for (int tx = 0; tx < f.width; tx += f.tile) {
                // The buffer still holds the previous tile; clearing it leaves zeros where an edge
                // tile reaches past the image.
                std::fill(tile.begin(), tile.end(), 0);
                // Both loops stop at the image's edge, since f.data has nothing beyond it: in a 21
                // x 37 image the tile at 16, 32 gets only 5 columns and 5 rows.
                for (std::uint32_t r = 0; r < f.tile && ty + r < static_cast<std::uint32_t>(f.height); ++r)
                    for (std::uint32_t c = 0; c < f.tile && tx + c < static_cast<std::uint32_t>(f.width); ++c)
                        std::copy_n(f.data.data() + (ty + r) * row_bytes + (tx + c) * px, px,
                                    tile.data() + (r * f.tile + c) * px);
                TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
            }
    } else if (f.separate_planes) {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
        const std::size_t plane_row = f.width * f.bits / 8;
        std::vector<std::uint8_t> row(plane_row);
        for (std::uint16_t s = 0; s < f.samples; ++s)
            for (int y = 0; y < f.height; ++y) {
                // Picks sample s out of each interleaved pixel. The index takes a sample to be one
                // byte, so this layout is for 8 bits only.
                for (int x = 0; x < f.width; ++x) row[x] = f.data[y * row_bytes + x * f.samples + s];
                TIFFWriteScanline(tif, row.data(), y, s);
            }
    } else {
        // 37 rows make 12 full strips and one of a single row, so a reader must cope with a short
        // last strip.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 3);
        for (int y = 0; y < f.height; ++y)
            TIFFWriteScanline(tif, const_cast<std::uint8_t*>(f.data.data() + y * row_bytes), y, 0);
    }
    // Closing flushes the last strip and writes the directory; until then the file cannot be read
    // back.
    TIFFClose(tif);
}

std::vector<std::uint8_t> u16_bytes(std::initializer_list<std::uint16_t> values) {
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t v : values) {
        // Copies the value as it lies in memory, because libtiff takes 16-bit samples in machine
        // order and swaps them itself when the file's order differs.
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + 2);
    }
    return bytes;
}

TEST(OpenTiff, EachVariantOpensInItsMode) {
    // A 5 x 3 RGB picture used by several variants.
    std::vector<std::uint8_t> rgb;
    std::vector<std::vector<std::vector<int>>> rgb_rows(3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // The channels stay in separate ranges and below 256 (the last pixel is 42, 104, 202),
            // so swapped channels show and the ints equal the stored bytes.
            const int p[3] = {10 * x + y, 100 + x, 200 + y};
            rgb.insert(rgb.end(), {std::uint8_t(p[0]), std::uint8_t(p[1]), std::uint8_t(p[2])});
            rgb_rows[y].push_back({p[0], p[1], p[2]});
        }
    std::vector<std::uint8_t> grey_big;
    std::vector<std::vector<std::vector<int>>> grey_big_rows(37);
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 21; ++x) {
            // Here values pass 255: the last pixel is 20 * 11 + 36 * 3 = 328, stored as 72. The
            // expected value is masked to match the cast.
            grey_big.push_back(static_cast<std::uint8_t>(x * 11 + y * 3));
            grey_big_rows[y].push_back({(x * 11 + y * 3) & 255});
        }

    struct Case {
        const char* name;
        TiffFile file;
        Image expected;
    };
    std::vector<std::uint16_t> colormap(3 * 256, 0);  // red, green and blue tables of 16 bits
    // Entry i is spread over i, 256 + i and 512 + i. Entry 2 is 0x3300, 0x6600, 0x9900 and comes
    // back as its high bytes 0x33, 0x66, 0x99.
    colormap[0] = 0x1100, colormap[1] = 0x2200, colormap[2] = 0x3300;
    colormap[256] = 0x4400, colormap[257] = 0x5500, colormap[258] = 0x6600;
    colormap[512] = 0x7700, colormap[513] = 0x8800, colormap[514] = 0x9900;

    const std::uint16_t black = PHOTOMETRIC_MINISBLACK;
    // Deep samples keep the high byte: 0x0304 gives 3, 0x8000 gives 128. With min-is-white the
    // bits are turned round, so 101 reads 0, 255, 0. Dividing by alpha gives 100 * 255 / 128 = 199
    // for the second channel, and alpha 0 gives black whatever the stored colour. The tile size of
    // 16 is larger than the 5 x 3 picture, so its one tile is largely padding, while the 21 x 37
    // picture crosses tile borders both ways.
    const std::vector<Case> cases = {
        {"grey 16",
         {.width = 2, .height = 1, .photometric = black, .samples = 1, .bits = 16,
          .data = u16_bytes({0x12FF, 0xFE01})},
         expected_image(Mode::L, {{{0x12}, {0xFE}}})},
        {"grey 16 big-endian",
         {.width = 2, .height = 1, .photometric = black, .samples = 1, .bits = 16,
          .data = u16_bytes({0x12FF, 0xFE01}), .open_mode = "wb"},
         expected_image(Mode::L, {{{0x12}, {0xFE}}})},
        {"bilevel min-is-white",
         {.width = 3, .height = 1, .photometric = PHOTOMETRIC_MINISWHITE, .samples = 1, .bits = 1,
          .data = {0b10100000}},
         expected_image(Mode::L, {{{0}, {255}, {0}}})},
        {"grey 4",
         {.width = 2, .height = 1, .photometric = black, .samples = 1, .bits = 4, .data = {0x3F}},
         expected_image(Mode::L, {{{51}, {255}}})},
        {"grey + alpha",
         {.width = 2, .height = 1, .photometric = black, .samples = 2, .bits = 8,
          .data = {10, 20, 30, 40}, .extra = EXTRASAMPLE_UNASSALPHA},
         expected_image(Mode::RGBA, {{{10, 10, 10, 20}, {30, 30, 30, 40}}})},
        // Premultiplied colour comes back divided by alpha: 50 * 255 / 128 = 100.
        {"RGB + premultiplied alpha",
         {.width = 2, .height = 1, .photometric = PHOTOMETRIC_RGB, .samples = 4, .bits = 8,
          .data = {50, 100, 0, 128, 7, 7, 7, 0}, .extra = EXTRASAMPLE_ASSOCALPHA},
         expected_image(Mode::RGBA, {{{100, 199, 0, 128}, {0, 0, 0, 0}}})},
        {"RGB 16",
         {.width = 1, .height = 1, .photometric = PHOTOMETRIC_RGB, .samples = 3, .bits = 16,
          .data = u16_bytes({0x0102, 0x0304, 0xFFFF})},
         expected_image(Mode::RGB, {{{1, 3, 255}}})},
        {"palette",
         {.width = 3, .height = 1, .photometric = PHOTOMETRIC_PALETTE, .samples = 1, .bits = 8,
          .data = {0, 2, 1}, .colormap = colormap},
         expected_image(Mode::RGB, {{{0x11, 0x44, 0x77}, {0x33, 0x66, 0x99}, {0x22, 0x55, 0x88}}})},
        {"RGB tiled",
         {.width = 5, .height = 3, .photometric = PHOTOMETRIC_RGB, .samples = 3, .bits = 8,
          .data = rgb, .tile = 16},
         expected_image(Mode::RGB, rgb_rows)},
        {"grey tiled, edge tiles",
         {.width = 21, .height = 37, .photometric = black, .samples = 1, .bits = 8,
          .data = grey_big, .tile = 16},
         expected_image(Mode::L, grey_big_rows)},
        {"grey LZW",
         {.width = 21, .height = 37, .photometric = black, .samples = 1, .bits = 8,
          .data = grey_big, .compression = COMPRESSION_LZW},
         expected_image(Mode::L, grey_big_rows)},
        {"RGB separate planes",
         {.width = 5, .height = 3, .photometric = PHOTOMETRIC_RGB, .samples = 3, .bits = 8,
          .data = rgb, .separate_planes = true},
         expected_image(Mode::RGB, rgb_rows)},
        // Separated CMYK keeps its inks, 0 no ink.
        {"CMYK",
         {.width = 2, .height = 1, .photometric = PHOTOMETRIC_SEPARATED, .samples = 4, .bits = 8,
          .data = {0, 255, 255, 0, 1, 2, 3, 128}},
         expected_image(Mode::CMYK, {{{0, 255, 255, 0}, {1, 2, 3, 128}}})},
        {"CMYK 16-bit",
         {.width = 1, .height = 1, .photometric = PHOTOMETRIC_SEPARATED, .samples = 4, .bits = 16,
          .data = u16_bytes({0x0102, 0x0304, 0xFFFF, 0x8000})},
         expected_image(Mode::CMYK, {{{1, 3, 255, 128}}})},

    };
    TempDir dir;
    for (const Case& c : cases) {
        const auto path = dir / "in.tif";
        write_tiff_file(path, c.file);
        const Image img = open_image(path);
        EXPECT_EQ(describe(img), describe(c.expected)) << c.name;
        expect_info_matches(path, img, c.name);
        // Read two rows at a time, the last band first and then from the top.
        const TiffRows rows(path);
        ASSERT_EQ(rows.mode(), c.expected.mode()) << c.name;
        Image banded(rows.width(), rows.height(), rows.mode());
        // Bands start on even rows, so this is the start of the last one: 36 for 37 rows, 2 for 3,
        // 0 for 1.
        const int h = banded.height(), last = (h - 1) / 2 * 2;
        // Starting at the end shows that draw_rows does not need the rows before it to have been
        // read, and the pass below then has to go back to the top.
        rows.draw_rows(last, h, banded.row(last), banded.row_bytes(), {});
        // min cuts the final band to one row when the height is odd; the last band is drawn a
        // second time, over the same pixels.
        for (int y = 0; y < h; y += 2) rows.draw_rows(y, std::min(y + 2, h), banded.row(y), banded.row_bytes(), {});
        EXPECT_EQ(describe(banded), describe(c.expected)) << c.name << ", in bands";
    }
}

TEST(OpenTiff, RowsTellTheDensityAndTheDescription) {
    TempDir dir;
    const Image image(7, 5, Mode::RGB, Color::rgb(1, 2, 3));
    write_tiff(image, dir / "a.tif", 300, 150.5, TiffCompression::None, {.description = "program=Lenvra\njob=test\n"});
    const TiffRows rows(dir / "a.tif");
    EXPECT_EQ(rows.xres(), 300);
    // TIFF keeps densities as fractions, read back in floating point, so the one that is not whole
    // is compared with a tolerance.
    EXPECT_NEAR(rows.yres(), 150.5, 1e-4);
    EXPECT_EQ(rows.description(), "program=Lenvra\njob=test\n");
    write_tiff(image, dir / "b.tif", 300, 300);
    EXPECT_EQ(TiffRows(dir / "b.tif").description(), "");
    // A file that is no TIFF is refused naming it.
    test::write_bytes(dir / "c.tif", {'I', 'I', 42, 0, 1});
    // The bytes begin like a little-endian TIFF but stop at 5 of the header's 8 bytes, so the
    // constructor must throw.
    try {
        TiffRows bad(dir / "c.tif");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("c.tif"), std::string::npos) << e.what();
    }
}

// --- Errors ---------------------------------------------------------------------

TEST(OpenImage, UnreadableFilesThrowNamingTheFile) {
    TempDir dir;
    test::write_bytes(dir / "garbage.png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    test::write_bytes(dir / "empty.tif", {});
    // A valid TIFF signature whose directory offset, 0x7FFFFFFF, lies far past the end of these 11
    // bytes.
    test::write_bytes(dir / "bad.tif", {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3});
    // The signature and an IHDR chunk that announces 13 bytes and has none.
    test::write_bytes(dir / "bad.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
    // A JPEG start and an APP0 segment that announces 16 bytes and ends early.
    test::write_bytes(dir / "bad.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'});
    std::filesystem::create_directory(dir / "folder.png");
    for (const char* name : {"garbage.png", "empty.tif", "bad.tif", "bad.png", "bad.jpg", "folder.png",
                             "missing.jpg"}) {
        try {
            open_image(dir / name);
            // ADD_FAILURE records the failure and goes on, so one bad name does not hide the
            // others.
            ADD_FAILURE() << name << ": no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find((dir / name).string()), std::string::npos) << e.what();
        }
        try {
            read_image_info(dir / name);
            ADD_FAILURE() << name << ": no exception from read_image_info";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find((dir / name).string()), std::string::npos) << e.what();
        }
    }
}

TEST(OpenImage, GarbageSaysWhatIsWrong) {
    TempDir dir;
    // Three bytes that match none of the signatures, so the failure is about the format and not
    // about damage.
    test::write_bytes(dir / "notes.txt", {'a', 'b', 'c'});
    try {
        open_image(dir / "notes.txt");
        FAIL();
    } catch (const std::runtime_error& e) {
        // The full text is fixed here, with the path in double quotes; a change of wording has to
        // change this check too.
        EXPECT_EQ(std::string(e.what()),
                  "cannot open image \"" + (dir / "notes.txt").string() + "\": not a PNG, JPEG or TIFF file");
    }
}

}  // namespace
}  // namespace lenvra
