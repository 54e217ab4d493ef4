// lenvra-interlace writing to a file system of a few MB: a TIFF larger than
// its free space is refused at once with the sizes, and leaves nothing
// behind; one that fits exactly is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "example_sequence.h"
#include "image/tiff_rows.h"
#include "image/tiff_strip_writer.h"
#include "interlace_cli/interlace_cli.h"
#include "paths/small_file_system.h"
#include "paths/temp_folder.h"
#include "platform/memory.h"

namespace lenvra::interlace_cli {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kPage = 4096;  // a tmpfs counts its space in pages

struct Outcome {
    int status = -1;
    std::string out, err;
};

Outcome run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    Outcome r;
    r.status = run_interlace_cli(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

class InterlaceCliSpace : public ::testing::Test {
protected:
    testing::TempFolder dir;

    void SetUp() override { examples::write_example_sequence(dir / "frames", {6, 90, 60, Mode::RGB, 30}); }
    // A job on the frames, `size` ("fw:40\nfh:30\n") as large as it says.
    std::string job(const std::string& size) {
        const fs::path path = dir / "job.txt";
        std::ofstream(path) << "seq:frames\nlpic:40.3\nppi:300\n" << size << "nsteps:3\ntpos:ec\n";
        return path.string();
    }
    // The size of the job's TIFF, from its --geometry report.
    static std::uint64_t tiff_bytes(const std::string& job) {
        const Outcome r = run({job, "--geometry"});
        const auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["mode"], "RGB");
        return tiff_file_bytes(j["final_width"].get<int>(), j["final_height"].get<int>(), Mode::RGB);
    }
    // What the job's description adds to its TIFF at most, as the runner
    // plans it: the description read from the job's TIFF written beside it.
    std::uint64_t description_bytes(const std::string& job) {
        const fs::path written = dir / "described.tif";
        const Outcome r = run({job, "-o", written.string(), "--quiet"});
        EXPECT_EQ(r.status, 0) << r.err;
        return tiff_metadata_bytes({.description = TiffRows(written).description()});
    }
};

TEST_F(InterlaceCliSpace, AFileLargerThanTheDiskIsRefusedBeforeTheWork) {
    testing::SmallFileSystem disk(4 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    // Four by five metres at 300 ppi.
    const std::string big = job("fw:4000\nfh:5000\n");
    const Outcome r = run({big, "-o", disk.text("out.tif")});
    EXPECT_EQ(r.status, kFailed);
    EXPECT_EQ(r.err, "lenvra-interlace: the TIFF needs " + platform::memory_text(tiff_bytes(big)) + ", \"" +
                         disk.text() + "\" has 4 MB free\n");
    EXPECT_EQ(testing::entries_in(disk.path()), 0u);
}

TEST_F(InterlaceCliSpace, AFileThatFitsExactlyIsWrittenAndOnePageLessIsRefused) {
    const std::string small = job("fw:40\nfh:30\n");
    const std::uint64_t image_bytes = tiff_bytes(small);
    const std::uint64_t bytes = image_bytes + description_bytes(small);
    const std::uint64_t pages = (bytes + kPage - 1) / kPage * kPage;
    {
        testing::SmallFileSystem disk(pages);
        if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
        const Outcome r = run({small, "-o", disk.text("out.tif"), "--quiet"});
        EXPECT_EQ(r.status, kDone) << r.err;
        EXPECT_GT(fs::file_size(disk.path() / "out.tif"), image_bytes);
        EXPECT_LE(fs::file_size(disk.path() / "out.tif"), bytes);
    }
    testing::SmallFileSystem disk(pages - kPage);
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    const Outcome r = run({small, "-o", disk.text("out.tif"), "--quiet"});
    EXPECT_EQ(r.status, kFailed);
    EXPECT_EQ(r.err, "lenvra-interlace: the TIFF needs " + platform::memory_text(bytes) + ", \"" + disk.text() +
                         "\" has " + platform::memory_text(pages - kPage) + " free\n");
    EXPECT_EQ(testing::entries_in(disk.path()), 0u);
}

}  // namespace
}  // namespace lenvra::interlace_cli
