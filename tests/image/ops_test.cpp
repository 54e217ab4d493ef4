// Image value type and the geometric operations other than resize: paste,
// fill, crop, mirror, byte grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "image/image.h"
#include "image/ops.h"

namespace lenvra {
namespace {

// Pixel (x, y) channel c holds 1 + x + 10 y + 60 c: never 0, so a pixel read
// from outside (0) stands out.
Image encoded(int width, int height, Mode mode = Mode::L) {
    // Values stay distinct and fit a byte as long as the image is at most 10 wide and 6 high: the
    // largest is then 1 + 9 + 50 + 180 = 240. A larger image would wrap or repeat values, and a
    // misplaced pixel could go unnoticed.
    Image img(width, height, mode);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < img.channels(); ++c)
                img.at(x, y, c) = static_cast<std::uint8_t>(1 + x + 10 * y + 60 * c);
    return img;
}

TEST(Image, NewImageIsFilledWithItsColour) {
    const Image black(3, 2, Mode::RGBA);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(black.at(2, 1, c), 0);
    EXPECT_EQ(black.at(2, 1, 3), 255);  // alpha of a colour defaults to opaque

    const Image coloured(4, 3, Mode::RGB, Color::rgb(10, 20, 30));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(coloured.at(x, y, c), 10 * (c + 1));

    const Image white(2, 2, Mode::L, color_from_name("White"));
    EXPECT_EQ(white.at(1, 1), 255);
    // One zero side is enough to make an image empty, whereas a negative side is an error.
    EXPECT_TRUE(Image(0, 5).empty());
    EXPECT_THROW(Image(-1, 5), std::invalid_argument);
}

// Freed memory is handed out again: a filled image made where an unfilled
// one held other bytes must still hold only its colour.
TEST(Image, UnfilledImagesHaveTheirSizeAndLeaveFilledOnesFilled) {
    for (const Mode mode : {Mode::L, Mode::RGB, Mode::RGBA}) {
        {
            // The inner block destroys this image before the filled one below is made. Both have
            // the same size and mode, so the allocator is likely to hand the same memory back.
            Image scratch(64, 32, mode, Image::uninitialized);
            EXPECT_EQ(scratch.width(), 64);
            EXPECT_EQ(scratch.height(), 32);
            EXPECT_EQ(scratch.mode(), mode);
            ASSERT_EQ(scratch.size_bytes(), 64u * 32u * channels(mode));
            // 0xAB is neither 0 nor 255, so a byte left over from here differs from every value
            // the filled image should hold.
            std::fill_n(scratch.data(), scratch.size_bytes(), std::uint8_t{0xAB});
        }
        const Image black(64, 32, mode);
        // One colour serves all three modes because the loop reads only the first channels()
        // entries of v: 0 for L, three zeros for RGB, and 255 as the fourth entry for RGBA.
        const Color alpha_only = Color::rgb(0, 0, 0, 255);
        for (int y = 0; y < black.height(); ++y)
            for (int x = 0; x < black.width(); ++x)
                for (int c = 0; c < black.channels(); ++c)
                    ASSERT_EQ(black.at(x, y, c), alpha_only.v[c]) << mode_name(mode);
    }
    EXPECT_TRUE(Image(0, 5, Mode::L, Image::uninitialized).empty());
    EXPECT_THROW(Image(3, -1, Mode::RGB, Image::uninitialized), std::invalid_argument);
}

TEST(Image, NamesOfModesAndColours) {
    for (Mode m : {Mode::L, Mode::RGB, Mode::RGBA, Mode::CMYK}) EXPECT_EQ(mode_from_name(mode_name(m)), m);
    EXPECT_EQ(channels(Mode::CMYK), 4);
    EXPECT_THROW(mode_from_name("LAB"), std::invalid_argument);
    // Mode names are matched by case, unlike the colour names below, where both "white" and
    // "Black" are accepted.
    EXPECT_THROW(mode_from_name("cmyk"), std::invalid_argument);
    // White paper is no ink; black is the black ink alone.
    const Image paper(2, 1, Mode::CMYK, white_of(Mode::CMYK));
    EXPECT_TRUE(std::all_of(paper.data(), paper.data() + paper.size_bytes(), [](std::uint8_t v) { return v == 0; }));
    const Image black(1, 1, Mode::CMYK, kBlack);
    EXPECT_EQ(std::vector<int>(black.data(), black.data() + 4), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(white_of(Mode::RGB).v[1], 255);
    EXPECT_EQ(color_from_name("white").v[0], 255);
    EXPECT_EQ(color_from_name("Black").v[2], 0);
    EXPECT_EQ(color_from_name("Black").v[3], 255);
    EXPECT_THROW(color_from_name("grey"), std::invalid_argument);
}

// What paste must give, pixel by pixel.
Image pasted_by_hand(const Image& dst, const Image& src, int x0, int y0) {
    // Starting from a copy of the destination leaves every pixel the source does not cover as it
    // was.
    Image out = dst;
    for (int y = 0; y < dst.height(); ++y)
        for (int x = 0; x < dst.width(); ++x) {
            // The walk is over destination pixels, so clipping is a plain range test. With x0 =
            // -1, destination column 0 reads source column 1, and source column 0 is never used.
            const int sx = x - x0, sy = y - y0;
            if (sx >= 0 && sy >= 0 && sx < src.width() && sy < src.height())
                for (int c = 0; c < dst.channels(); ++c) out.at(x, y, c) = src.at(sx, sy, c);
        }
    return out;
}

TEST(Paste, DropsWhatFallsOutsideTheDestination) {
    const Image src = encoded(3, 4, Mode::RGBA);
    // The source is 3 x 4 and the destination 6 x 5. At (-1, -2) only source columns 1 to 2 and
    // rows 2 to 3 land; at (4, 3) a 2 x 2 corner does. (-3, 0), (6, 1) and (2, -4) only touch an
    // edge, so an off-by-one in the clipping would show there.
    const int places[][2] = {{0, 0}, {-1, -2}, {4, 3}, {-3, 0}, {6, 1}, {2, -4}, {-100, 50}, {1, 1}};
    for (const auto& p : places) {
        Image dst(6, 5, Mode::RGBA, Color::rgb(7, 8, 9, 10));
        // This has to be worked out before the call below, which changes dst in place.
        const Image expected = pasted_by_hand(dst, src, p[0], p[1]);
        paste(dst, src, p[0], p[1]);
        EXPECT_TRUE(dst == expected) << "at (" << p[0] << ", " << p[1] << ")";
    }
}

TEST(Paste, CopiesAlphaWithoutBlending) {
    Image dst(2, 1, Mode::RGBA, Color::rgb(200, 200, 200));
    // The source is fully transparent. Blending would leave 200 and alpha 255 in the destination;
    // copying puts 0 in both.
    const Image src(1, 1, Mode::RGBA, Color::rgb(0, 0, 0, 0));
    paste(dst, src, 1, 0);
    EXPECT_EQ(dst.at(1, 0, 0), 0);
    EXPECT_EQ(dst.at(1, 0, 3), 0);
    EXPECT_EQ(dst.at(0, 0, 0), 200);
}

TEST(Paste, IntoABoxOfTheSourceSize) {
    const Image src = encoded(3, 2);
    Image dst(5, 5);
    // The box runs from column -1 to 2 and row 4 to 6, right and bottom excluded, which is 3 x 2
    // like the source. Only source row 0, columns 1 to 2, lands inside. The 3 x 3 box further down
    // differs in height and is refused.
    paste(dst, src, Box{-1, 4, 2, 6});
    EXPECT_TRUE(dst == pasted_by_hand(Image(5, 5), src, -1, 4));
    EXPECT_THROW(paste(dst, src, Box{0, 0, 3, 3}), std::invalid_argument);
}

TEST(Paste, RefusesImagesOfAnotherMode) {
    Image dst(4, 4, Mode::L);
    EXPECT_THROW(paste(dst, Image(2, 2, Mode::RGB), 0, 0), std::invalid_argument);
    // The box has exactly the source's size, so the mode is the only thing left to refuse.
    EXPECT_THROW(paste(dst, Image(2, 2, Mode::RGBA), Box{0, 0, 2, 2}), std::invalid_argument);
}

TEST(Crop, HasTheBoxSizeAndZerosOutsideTheSource) {
    const Image src = encoded(4, 3, Mode::RGB);
    // In turn: inside, over the top left, over the bottom right, outside on either side, the whole
    // source, and a box of no area, which must give a 0 x 0 image.
    const Box boxes[] = {{1, 1, 3, 2}, {-2, -1, 3, 2}, {2, 1, 7, 5}, {-3, -3, -1, -1},
                         {10, 0, 12, 3}, {0, 0, 4, 3}, {1, 1, 1, 1}};
    for (const Box& b : boxes) {
        const Image out = crop(src, b);
        ASSERT_EQ(out.width(), b.width());
        ASSERT_EQ(out.height(), b.height());
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                for (int c = 0; c < 3; ++c) {
                    const std::int64_t sx = b.left + x, sy = b.top + y;
                    const bool inside = sx >= 0 && sy >= 0 && sx < 4 && sy < 3;
                    // at() is reached only for coordinates inside the source, so the test itself
                    // never reads out of range.
                    const int expected = inside ? src.at(int(sx), int(sy), c) : 0;
                    ASSERT_EQ(out.at(x, y, c), expected) << "box " << b.left << "," << b.top;
                }
    }
    EXPECT_THROW(crop(src, Box{2, 0, 1, 1}), std::invalid_argument);
    // A width of 2^32 becomes 0 when cut to 32 bits, so narrowing it unchecked would give an empty
    // image instead of an error.
    EXPECT_THROW(crop(src, Box{0, 0, std::int64_t{1} << 32, 1}), std::invalid_argument);
}

TEST(Crop, OutsideAnRgbaSourceEveryChannelIsZeroAlphaIncluded) {
    // Outside the source is 0 in every channel: transparent, unlike a new
    // image without a colour, which is opaque black.
    const Image src = encoded(2, 2, Mode::RGBA);
    const Image out = crop(src, Box{-1, 0, 3, 3});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c) {
                // The box starts one column left of the source and ends one row below it, so the 2
                // x 2 source sits at columns 1 to 2, rows 0 to 1 of the 4 x 3 result.
                const bool inside = x >= 1 && x < 3 && y < 2;
                ASSERT_EQ(out.at(x, y, c), inside ? src.at(x - 1, y, c) : 0) << x << "," << y << " channel " << c;
            }
    EXPECT_EQ(Image(1, 1, Mode::RGBA).at(0, 0, 3), 255);
}

TEST(Fill, IsCutAtTheEdges) {
    Image img(4, 3);
    // Of this box only columns 0 to 1 of row 2 lie in the 4 x 3 image.
    fill(img, Box{-2, 2, 2, 9}, Color::grey(9));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(img.at(x, y), (y == 2 && x < 2) ? 9 : 0);
}

TEST(Mirror, ReversesColumnsAndKeepsChannelOrder) {
    for (Mode mode : {Mode::L, Mode::RGB, Mode::RGBA}) {
        const Image src = encoded(5, 3, mode);
        const Image out = mirror(src);
        ASSERT_EQ(out.width(), 5);
        // Column x must hold source column 4 - x with c unchanged. Reversing a row byte by byte
        // would pass for L but swap the channels of the colour modes.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                for (int c = 0; c < src.channels(); ++c)
                    ASSERT_EQ(out.at(x, y, c), 1 + (4 - x) + 10 * y + 60 * c) << mode_name(mode);
    }
    EXPECT_TRUE(mirror(Image(0, 3)).empty());
}

TEST(ByteGrid, RoundTripMovesThePixels) {
    Image img = encoded(5, 3);
    // The copy and the data pointer are both taken before the move, which leaves img empty.
    const Image original = img;
    const std::uint8_t* pixels = img.data();
    ByteGrid grid = to_byte_grid(std::move(img));
    EXPECT_EQ(grid.rows, 3);
    EXPECT_EQ(grid.cols, 5);
    // The grid is addressed by row then column, the image by x then y, so (2, 4) here is pixel (4,
    // 2).
    EXPECT_EQ(grid.at(2, 4), original.at(4, 2));
    EXPECT_EQ(grid.bytes.data(), pixels);  // moved, not copied
    EXPECT_TRUE(img.empty());

    Image back = from_byte_grid(std::move(grid));
    EXPECT_TRUE(back == original);
    // The same buffer comes back after both conversions, so neither direction copied the pixels.
    EXPECT_EQ(back.data(), pixels);
    EXPECT_TRUE(grid.bytes.empty());
}

TEST(ByteGrid, RefusesColourImagesAndMismatchedSizes) {
    EXPECT_THROW(to_byte_grid(Image(2, 2, Mode::RGB)), std::invalid_argument);
    // Two rows of three columns need 6 bytes, and the buffer holds 5.
    ByteGrid bad{2, 3, PixelBuffer(5)};
    EXPECT_THROW(from_byte_grid(std::move(bad)), std::invalid_argument);
}

}  // namespace
}  // namespace lenvra
