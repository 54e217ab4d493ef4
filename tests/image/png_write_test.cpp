// Writing PNG files: every mode reads back unchanged; a failed write keeps the
// previous file and leaves no temporary behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "image/codecs.h"
#include "image/image.h"
#include "image_test_files.h"
#include "paths/file_size_limit.h"

namespace lenvra {
namespace {

using test::TempDir;

// Bytes that do not compress, so that a file size limit is reached midway.
Image noise(int width, int height, Mode mode, unsigned seed) {
    Image img(width, height, mode);
    std::mt19937 random(seed);
    // A fixed seed makes mt19937 give the same bytes on every run, so a failure can be repeated.
    for (std::size_t i = 0; i < img.size_bytes(); ++i)
        img.data()[i] = static_cast<std::uint8_t>(random() & 0xFF);
    return img;
}

TEST(WritePng, EveryModeReadsBackUnchanged) {
    TempDir dir;
    const struct {
        Mode mode;
        int width, height;
    } cases[] = {{Mode::L, 37, 5}, {Mode::RGB, 1, 1}, {Mode::RGBA, 16, 16}, {Mode::RGBA, 3, 200}};
    unsigned seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(mode_name(c.mode) + " " + std::to_string(c.width) + "x" +
                     std::to_string(c.height));
        // Each case gets its own seed but the same path, so every write after the first also
        // replaces an existing file.
        const Image img = noise(c.width, c.height, c.mode, seed++);
        write_png(img, dir / "out.png");
        EXPECT_EQ(open_image(dir / "out.png"), img);
    }
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.png"});
}

#ifdef LENVRA_CAN_LIMIT_FILE_SIZE
TEST(WritePng, FailingMidwayKeepsTheOldFileAndRemovesTheTemporary) {
    TempDir dir;
    const auto path = dir / "icon.png";
    write_png(noise(4, 4, Mode::RGBA, 7), path);
    // These bytes are read before the limit applies, and the tiny first icon is written in full.
    const auto old_bytes = test::read_bytes(path);
    {
        // The limit is 64 KiB, while the 1000 x 1000 RGB noise below is 3,000,000 bytes that
        // hardly shrink, so the write starts and then fails partway.
        testing::FileSizeLimit limit(64 * 1024);
        try {
            write_png(noise(1000, 1000, Mode::RGB, 8), path);
            // FAIL returns from the test, so the checks after the block run only when the write
            // threw.
            FAIL() << "no error for a write that cannot complete";
        } catch (const std::runtime_error& e) {
            // The message must hold the full destination path in quotes, so that a user sees the
            // file asked for.
            EXPECT_NE(std::string(e.what()).find("\"" + path.string() + "\""), std::string::npos)
                << e.what();
        }
    }
    EXPECT_EQ(test::read_bytes(path), old_bytes);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"icon.png"});
}
#endif

TEST(WritePng, RefusesAMissingFolderAnEmptyImageAndInks) {
    TempDir dir;
    try {
        // The image has a valid size and the folder exists, so only the mode can be refused.
        write_png(Image(2, 2, Mode::CMYK), dir / "inks.png");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("inks.png"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("cannot hold a CMYK image"), std::string::npos) << e.what();
    }
    EXPECT_THROW(write_png(noise(2, 2, Mode::L, 1), dir / "no-such-folder" / "a.png"),
                 std::runtime_error);
    EXPECT_THROW(write_png(Image(0, 5, Mode::RGBA), dir / "empty.png"), std::runtime_error);
    // Checked once after all three refusals: none may leave a file or temporary, or create the
    // missing folder.
    EXPECT_TRUE(dir.entries().empty());
}

}  // namespace
}  // namespace lenvra
