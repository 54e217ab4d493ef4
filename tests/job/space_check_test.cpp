// The free-space check of a TIFF before it is written, with the free space
// given by the test: the exact size against it uncompressed, a bound past
// any compression otherwise, and the texts that say why.
#include "job/space_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lenvra {
namespace {

namespace fs = std::filesystem;

// The example pattern with 100 m margins: 12544 x 5512226 grey pixels.
constexpr PlannedTiff kTallPattern{.width = 12544, .height = 5512226, .mode = Mode::L};

PlannedTiff compressed(PlannedTiff tiff, TiffCompression compression) {
    tiff.compression = compression;
    return tiff;
}

// The cases name POSIX absolute paths ("/data"), which on Windows are
// relative to the current drive ("Z:\\data" under Wine): Linux only.
#ifndef _WIN32
TEST(SpaceCheck, TheFileAgainstTheFreeSpaceOfItsFolder) {
    const std::uint64_t bytes = tiff_file_bytes(kTallPattern.width, kTallPattern.height, kTallPattern.mode);
    // A BigTIFF: its header, the pixels, the directory, 134445 strip offsets
    // of 8 bytes and sizes of 4.
    ASSERT_EQ(bytes, 16 + std::uint64_t{12544} * 5512226 + 316 + 134445 * 12);
    const std::uint64_t least = (bytes + kMostCompression - 1) / kMostCompression;  // a compressed file may fit
    struct Case {
        const char* what;
        PlannedTiff tiff;
        std::optional<std::uint64_t> free;
        std::optional<std::string> refusal;
    };
    const Case cases[] = {
        {"fits exactly", kTallPattern, bytes, std::nullopt},
        {"one byte short", kTallPattern, bytes - 1,
         "the TIFF needs 69146976616 bytes, \"/data\" has 69146976615 bytes free"},
        {"a smaller disk", kTallPattern, 14200000000u, "the TIFF needs 69.15 GB, \"/data\" has 14.20 GB free"},
        {"free space unknown", kTallPattern, std::nullopt, std::nullopt},
        {"compressed, within the bound", compressed(kTallPattern, TiffCompression::Deflate), least, std::nullopt},
        {"compressed, where only uncompressed would not fit", compressed(kTallPattern, TiffCompression::Lzw),
         14200000000u, std::nullopt},
        {"compressed, beyond the bound", compressed(kTallPattern, TiffCompression::Deflate), least - 1,
         "the TIFF needs 69.15 GB before compression, more than 2000 times the 35 MB free in \"/data\""},
        {"compressed, an empty disk", compressed(kTallPattern, TiffCompression::Lzw), 0,
         "the TIFF needs 69.15 GB before compression, more than 2000 times the 0 bytes free in \"/data\""},
    };
    for (const Case& c : cases) {
        std::vector<fs::path> asked;
        const auto free_space = [&](const fs::path& folder) {
            asked.push_back(folder);
            return c.free;
        };
        EXPECT_EQ(space_refusal("/data/pattern.tif", c.tiff, free_space), c.refusal) << c.what;
        EXPECT_EQ(asked, std::vector<fs::path>{"/data"}) << c.what;
    }
}

TEST(SpaceCheck, NamesTheFolderAsAWholePathQuoted) {
    const PlannedTiff small{.width = 1000, .height = 1000, .mode = Mode::RGB};
    const auto none = [](const fs::path&) { return std::optional<std::uint64_t>(0); };
    fs::path asked;
    const auto record = [&](const fs::path& folder) {
        asked = folder;
        return std::optional<std::uint64_t>(0);
    };
    // A name without a folder is written in the current folder.
    EXPECT_EQ(space_refusal("out.tif", small, record),
              "the TIFF needs 3 MB, \"" + fs::current_path().string() + "\" has 0 bytes free");
    EXPECT_EQ(asked, fs::current_path());
    EXPECT_EQ(space_refusal("/prints/./x/../out.tif", small, none),
              "the TIFF needs 3 MB, \"/prints\" has 0 bytes free");
    EXPECT_EQ(space_refusal("/out.tif", small, none), "the TIFF needs 3 MB, \"/\" has 0 bytes free");
    // A folder's name is outside text: escapes stay escaped.
    EXPECT_EQ(space_refusal("/media/\x1b[2J/out.tif", small, none),
              "the TIFF needs 3 MB, \"/media/\\x1b[2J\" has 0 bytes free");
}

#endif

}  // namespace
}  // namespace lenvra
