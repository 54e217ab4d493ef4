// Images held as their distinct rows: every row reads back as it was, and
// equal rows are kept once.
#include "pattern/shared_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "image/ops.h"

namespace lenvra {
namespace {

// An image whose row y is made from pattern[y]: a seed for its bytes.
Image rows_from(const std::vector<int>& pattern, int width, Mode mode) {
    Image im(width, static_cast<int>(pattern.size()), mode);
    // 251 is prime, so seeds less than 251 apart give rows that differ in every byte, while equal
    // seeds give identical rows. Seed 1 starts 37, 48 and seed 2 starts 74, 85.
    for (int y = 0; y < im.height(); ++y)
        for (std::size_t i = 0; i < im.row_bytes(); ++i)
            im.row(y)[i] = static_cast<std::uint8_t>((pattern[static_cast<std::size_t>(y)] * 37 + i * 11) % 251);
    return im;
}

TEST(SharedRows, EveryRowReadsBackAndEqualRowsAreKeptOnce) {
    struct Case {
        const char* name;
        std::vector<int> rows;  // equal numbers make equal rows
        int width;
        Mode mode;
        // Counted over the whole image, not between neighbours: the zeros below the band 7, 8, 9
        // must be matched to those above it, giving 4, and the alternating rows give 2 although no
        // row equals the one before it.
        std::size_t distinct;
    };
    const Case cases[] = {
        {"one row repeated", {4, 4, 4, 4, 4, 4}, 9, Mode::L, 1},
        {"all different", {1, 2, 3, 4, 5}, 7, Mode::L, 5},
        {"alternating", {1, 2, 1, 2, 1, 2, 1}, 5, Mode::L, 2},
        {"a band in a column", {0, 0, 7, 8, 9, 0, 0, 0}, 13, Mode::L, 4},
        {"colour rows", {3, 5, 3, 3, 5}, 4, Mode::RGB, 2},
        {"one row", {6}, 1, Mode::L, 1},
        {"no rows", {}, 3, Mode::L, 0},
    };
    for (const Case& c : cases) {
        const Image im = rows_from(c.rows, c.width, c.mode);
        const SharedRows shared(im);
        EXPECT_EQ(shared.width(), im.width()) << c.name;
        EXPECT_EQ(shared.height(), im.height()) << c.name;
        EXPECT_EQ(shared.row_bytes(), im.row_bytes()) << c.name;
        EXPECT_EQ(shared.distinct_rows(), c.distinct) << c.name;
        // With no rows this loop does not run, so that case rests on the sizes and the count
        // above.
        for (int y = 0; y < im.height(); ++y)
            EXPECT_TRUE(std::equal(im.row(y), im.row(y) + im.row_bytes(), shared.row(y))) << c.name << ", row " << y;
    }
}

TEST(SharedRows, RowsDifferingInTheirLastByteAreNotShared) {
    Image im(6, 3, Mode::L, kWhite);
    // Only the last byte of the middle row changes. A comparison that stopped one byte short would
    // find a single distinct row and read 255 back here.
    im.at(5, 1) = 0;
    const SharedRows shared(im);
    EXPECT_EQ(shared.distinct_rows(), 2u);
    EXPECT_EQ(shared.row(1)[5], 0);
    EXPECT_EQ(shared.row(0)[5], 255);
    EXPECT_EQ(shared.row(2)[5], 255);
}

TEST(SharedRows, OutlivesTheImageItWasMadeFrom) {
    SharedRows shared;
    {
        const Image im = rows_from({2, 3, 2}, 8, Mode::L);
        // The image is destroyed at the end of this block, so the rows read below must come from
        // storage that the object itself holds.
        shared = SharedRows(im);
    }
    const Image again = rows_from({2, 3, 2}, 8, Mode::L);
    for (int y = 0; y < 3; ++y) EXPECT_TRUE(std::equal(again.row(y), again.row(y) + 8, shared.row(y))) << y;
}

TEST(SharedRows, RowsDrawnOverOneRowReadBackAsAssignedAsFarAsTheImageReaches) {
    const std::vector<std::uint8_t> white(5, 255), a{0, 1, 2, 3, 4}, b{9, 8, 7, 6, 5};
    // The white row fills all eight rows at first and counts as one of the three distinct rows
    // expected below.
    SharedRows rows(5, 8, Mode::L, white.data());
    const std::size_t ka = rows.add(a.data()), kb = rows.add(b.data());
    // Ranges exclude their end: this one sets rows 0 and 1, the next rows 6 and 7, the third only
    // row 4. Rows 2, 3 and 5 are never assigned and stay white.
    rows.assign(-3, 2, ka);   // cut at the top
    rows.assign(6, 100, kb);  // cut at the bottom
    rows.assign(4, 5, kb);
    rows.assign(3, 3, ka);  // no rows
    const std::vector<const std::vector<std::uint8_t>*> expected{&a, &a, &white, &white, &b, &white, &b, &b};
    ASSERT_EQ(rows.height(), 8);
    EXPECT_EQ(rows.distinct_rows(), 3u);
    for (int y = 0; y < 8; ++y) EXPECT_TRUE(std::equal(rows.row(y), rows.row(y) + 5, expected[static_cast<std::size_t>(y)]->begin())) << y;
    const Image im = rows.image(Mode::L);
    for (int y = 0; y < 8; ++y) EXPECT_TRUE(std::equal(im.row(y), im.row(y) + 5, rows.row(y))) << y;
    // Three rows are held, so 3 is the first key past the end.
    EXPECT_THROW(rows.assign(0, 1, 3), std::out_of_range);
}

TEST(SharedRows, MirroredEqualsTheMirroredImage) {
    // Reversing the bytes of a row would do for L but not for RGB, where the three bytes of a
    // pixel must keep their order.
    for (const Mode mode : {Mode::L, Mode::RGB}) {
        const Image im = rows_from({1, 2, 1, 3}, 7, mode);
        EXPECT_TRUE(SharedRows(im).mirrored(mode).image(mode) == mirror(im)) << mode_name(mode);
    }
}

}  // namespace
}  // namespace lenvra
