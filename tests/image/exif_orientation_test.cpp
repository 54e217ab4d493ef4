// The Exif orientation of JPEG bytes, and images turned upright by it.
#include "image/exif_orientation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace lenvra {
namespace {

// JPEG bytes that begin with an Exif segment whose first IFD holds one
// orientation entry, in the byte order given.
std::vector<std::uint8_t> jpeg_with_orientation(int orientation, bool little) {
    std::vector<std::uint8_t> tiff = little ? std::vector<std::uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                                                                       static_cast<std::uint8_t>(orientation), 0, 0, 0, 0, 0, 0, 0}
                                            : std::vector<std::uint8_t>{'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1,
                                                                       0, static_cast<std::uint8_t>(orientation), 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> b{0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0};  // SOI, an APP0 of no interest
    const std::size_t length = 2 + 6 + tiff.size();
    b.insert(b.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length & 0xff),
                       'E', 'x', 'i', 'f', 0, 0});
    b.insert(b.end(), tiff.begin(), tiff.end());
    b.insert(b.end(), {0xFF, 0xDA, 0, 2});  // the image data starts
    return b;
}

TEST(ExifOrientation, ReadsTheTagInEitherByteOrder) {
    for (int o = 1; o <= 8; ++o) {
        EXPECT_EQ(jpeg_exif_orientation(jpeg_with_orientation(o, true)), o);
        EXPECT_EQ(jpeg_exif_orientation(jpeg_with_orientation(o, false)), o);
    }
}

TEST(ExifOrientation, AnythingThatDoesNotParseIsUpright) {
    const std::vector<std::uint8_t> good = jpeg_with_orientation(6, false);
    // Every prefix (a truncated file) and every one-byte corruption of the
    // lengths and offsets is read without reading past the bytes.
    for (std::size_t n = 0; n < good.size(); ++n) {
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        const int o = jpeg_exif_orientation(cut);
        EXPECT_TRUE(o == 1 || o == 6) << n;
    }
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::vector<std::uint8_t> bad = good;
        bad[i] = 0xFF;
        const int o = jpeg_exif_orientation(bad);
        EXPECT_GE(o, 1);
        EXPECT_LE(o, 8);
    }
    EXPECT_EQ(jpeg_exif_orientation(jpeg_with_orientation(9, true)), 1);
    EXPECT_EQ(jpeg_exif_orientation(std::vector<std::uint8_t>{'P', 'N', 'G'}), 1);
}

TEST(ExifOrientation, TurnsTheImageAsShown) {
    // 3 x 2, each pixel its own value: stored rows "0 1 2 / 3 4 5".
    Image stored(3, 2, Mode::L);
    for (int i = 0; i < 6; ++i) stored.at(i % 3, i / 3) = static_cast<std::uint8_t>(i);
    struct Case {
        int orientation;
        int width;
        std::vector<int> shown;  // row by row
    };
    const Case cases[] = {
        {1, 3, {0, 1, 2, 3, 4, 5}}, {2, 3, {2, 1, 0, 5, 4, 3}}, {3, 3, {5, 4, 3, 2, 1, 0}},
        {4, 3, {3, 4, 5, 0, 1, 2}}, {5, 2, {0, 3, 1, 4, 2, 5}}, {6, 2, {3, 0, 4, 1, 5, 2}},
        {7, 2, {5, 2, 4, 1, 3, 0}}, {8, 2, {2, 5, 1, 4, 0, 3}},
    };
    for (const Case& c : cases) {
        const Image shown = upright(stored, c.orientation);
        ASSERT_EQ(shown.width(), c.width) << c.orientation;
        std::vector<int> values;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) values.push_back(shown.at(x, y));
        EXPECT_EQ(values, c.shown) << c.orientation;
    }
}

}  // namespace
}  // namespace lenvra
