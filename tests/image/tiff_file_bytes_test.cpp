// The exact size of an uncompressed TIFF before it is written, against the
// files the strip writer makes: one strip and many, odd pixel counts (the
// directory's padding), rows wider than a strip, every mode, and a BigTIFF.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "image/tiff_strip_writer.h"
#include "image_test_files.h"

namespace lenvra {
namespace {

using test::TempDir;

// Writes a width x height image of zero bytes in `mode`, a band of whole
// strips at a time from one reused buffer, and gives the file's size.
std::uintmax_t written_size(const std::filesystem::path& path, int width, int height, Mode mode) {
    TiffStripWriter writer(path, width, height, mode, 720, 720);
    const std::size_t row_bytes = static_cast<std::size_t>(width) * channels(mode);
    const int band = writer.rows_per_strip() * std::max<int>(1, static_cast<int>((std::size_t{8} << 20) /
                                                                                (row_bytes * writer.rows_per_strip())));
    const std::vector<std::uint8_t> rows(row_bytes * static_cast<std::size_t>(std::min(band, height)));
    for (int y = 0; y < height; y += band) writer.write_rows(rows.data(), std::min(band, height - y));
    writer.commit();
    return std::filesystem::file_size(path);
}

TEST(TiffFileBytes, IsTheSizeOfTheFileWritten) {
    struct Case {
        int width, height;
        Mode mode;
    };
    const Case cases[] = {
        {1, 1, Mode::L},          // one byte: the directory starts after a pad byte
        {7, 3, Mode::L},          // an odd count in one strip
        {100, 100, Mode::L},      // an even count in one strip
        {1000, 1000, Mode::L},    // two strips: their tables no longer fit in an entry
        {4001, 933, Mode::L},     // seven strips and a short last one, odd
        {1000, 1000, Mode::RGB},  // bits per sample and sample format outside the entries
        {3, 1, Mode::RGB},
        {1000, 1000, Mode::RGBA},  // the extra samples entry
        {5, 2, Mode::RGBA},
        {1000, 1000, Mode::CMYK},  // the ink set entry
        {5, 3, Mode::CMYK},
        {524288, 3, Mode::L},    // a row a strip, exactly the strip size
        {524289, 2, Mode::L},    // a row wider than a strip
        {100001, 7, Mode::RGB},  // odd rows, a strip each
        {12544, 5000, Mode::L},  // the pattern's width, 122 strips
    };
    TempDir dir;
    for (const Case& c : cases) {
        const auto path = dir / "out.tif";
        EXPECT_EQ(tiff_file_bytes(c.width, c.height, c.mode), written_size(path, c.width, c.height, c.mode))
            << c.width << " x " << c.height << " in mode " << static_cast<int>(c.mode);
    }
}

// The smallest grey image written as a BigTIFF: 4.29 GB of pixels. Written
// only where the temporary folder has room to spare for it.
TEST(TiffFileBytes, IsTheSizeOfABigTiffWritten) {
    constexpr int kWidth = 65536, kHeight = 65520;
    const std::uint64_t bytes = tiff_file_bytes(kWidth, kHeight, Mode::L);
    ASSERT_GT(bytes, 0xFFFFFFFFull - (std::uint64_t{1} << 20));
    TempDir dir;
    std::error_code ec;
    const std::filesystem::space_info space = std::filesystem::space(dir.path(), ec);
    if (ec || space.available < 3 * bytes)
        GTEST_SKIP() << "the temporary folder has less than " << 3 * bytes << " bytes free for a BigTIFF";
    EXPECT_EQ(bytes, written_size(dir / "big.tif", kWidth, kHeight, Mode::L));
}

TEST(TiffFileBytes, SaturatesForImagesNoFileSystemHolds) {
    const int most = std::numeric_limits<int>::max();
    EXPECT_GT(tiff_file_bytes(most, most, Mode::L), std::uint64_t{1} << 62);
    EXPECT_EQ(tiff_file_bytes(most, most, Mode::RGBA), std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace lenvra
