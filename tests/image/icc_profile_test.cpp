// The colour profile embedded in an image file, read with its header from
// PNG (iCCP), JPEG (APP2 markers, one and several) and TIFF (tag 34675) in
// any mode; one too large to hold is ignored, the pixels read as before.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "image/codecs.h"
#include "image_test_files.h"

namespace lenvra {
namespace {

using test::TempDir;

TEST(IccProfile, IsReadFromEachFormatInAnyMode) {
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> profile;
        Mode mode;
    };
    const Case cases[] = {
        {"grey.png", test::icc_profile("GRAY", 600, 1), Mode::L},
        {"rgb.png", test::icc_profile("RGB ", 3000, 2), Mode::RGB},
        {"rgb.jpg", test::icc_profile("RGB ", 1000, 3), Mode::RGB},
        // Larger than one marker holds: split over several APP2 markers.
        {"cmyk.jpg", test::icc_profile("CMYK", 200000, 4), Mode::CMYK},
        {"rgba.tif", test::icc_profile("RGB ", 5000, 5), Mode::RGBA},
        {"cmyk.tif", test::icc_profile("CMYK", 700000, 6), Mode::CMYK},
    };
    const std::vector<std::uint8_t> grey(8 * 8, 90), rgb(8 * 8 * 3, 90), cmyk(8 * 8 * 4, 90);
    test::PngFile png{.width = 8, .height = 8, .colour_type = PNG_COLOR_TYPE_GRAY, .rows = grey};
    png.icc_profile = cases[0].profile;
    test::write_png(dir / cases[0].name, png);
    png.colour_type = PNG_COLOR_TYPE_RGB;
    png.rows = rgb;
    png.icc_profile = cases[1].profile;
    test::write_png(dir / cases[1].name, png);
    test::write_jpeg(dir / cases[2].name, 8, 8, 3, JCS_RGB, rgb, test::JpegExtras{.icc_profile = cases[2].profile});
    test::write_jpeg(dir / cases[3].name, 8, 8, 4, JCS_CMYK, cmyk, test::JpegExtras{.icc_profile = cases[3].profile});
    for (int k : {4, 5})
        write_tiff(Image(8, 8, cases[k].mode), dir / cases[k].name, 300, 300,
                   TiffCompression::None, {.description = {}, .icc_profile = cases[k].profile});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageInfo info = read_image_info(dir / c.name);
        EXPECT_EQ(info.mode, c.mode);
        EXPECT_EQ(info.icc_profile.size(), c.profile.size());
        EXPECT_TRUE(info.icc_profile == c.profile);
    }
    // Without one: empty.
    write_tiff(Image(8, 8, Mode::RGB), dir / "none.tif", 300, 300);
    test::write_jpeg(dir / "none.jpg", 8, 8, 3, JCS_RGB, rgb);
    EXPECT_TRUE(read_image_info(dir / "none.tif").icc_profile.empty());
    EXPECT_TRUE(read_image_info(dir / "none.jpg").icc_profile.empty());
}

TEST(IccProfile, OneLargerThanTheLimitIsIgnoredAndThePixelsReadAsBefore) {
    TempDir dir;
    const std::size_t over = kMaxIccProfileBytes + 4096;
    const std::vector<std::uint8_t> rgb(8 * 8 * 3, 200), cmyk(8 * 8 * 4, 30);
    const std::vector<std::uint8_t> profile = test::icc_profile("CMYK", over, 7);
    // A JPEG's profile can reach 255 markers of 65519 bytes, about 16 MB.
    test::write_jpeg(dir / "big.jpg", 8, 8, 4, JCS_CMYK, cmyk, test::JpegExtras{.icc_profile = profile});
    write_tiff(Image(8, 8, Mode::CMYK, kBlack), dir / "big.tif", 300, 300, TiffCompression::None, {.description = {}, .icc_profile = profile});
    test::PngFile png{.width = 8, .height = 8, .colour_type = PNG_COLOR_TYPE_RGB, .rows = rgb};
    // A PNG chunk longer than libpng's limit makes the whole file
    // unreadable (as it always has); this profile inflates beyond it.
    png.icc_profile = test::icc_profile("RGB ", over, 8);
    std::fill(png.icc_profile.begin() + 132, png.icc_profile.end(), 0);
    test::write_png(dir / "big.png", png);
    const std::vector<std::uint8_t> png_bytes = test::read_bytes(dir / "big.png");
    const std::string chunk = "iCCP";
    ASSERT_NE(std::search(png_bytes.begin(), png_bytes.end(), chunk.begin(), chunk.end()), png_bytes.end());
    for (const char* name : {"big.jpg", "big.tif", "big.png"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(read_image_info(dir / name).icc_profile.empty());
        const Image image = open_image(dir / name);
        EXPECT_EQ(image.width(), 8);
    }
    EXPECT_EQ(open_image(dir / "big.tif"), Image(8, 8, Mode::CMYK, kBlack));
    // Just within the limit, it is read.
    const std::vector<std::uint8_t> largest = test::icc_profile("CMYK", kMaxIccProfileBytes, 9);
    write_tiff(Image(8, 8, Mode::CMYK), dir / "largest.tif", 300, 300, TiffCompression::None, {.description = {}, .icc_profile = largest});
    EXPECT_TRUE(read_image_info(dir / "largest.tif").icc_profile == largest);
}

}  // namespace
}  // namespace lenvra
