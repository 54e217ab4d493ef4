// lenvra-pattern writing to a file system of a few MB: a TIFF larger than
// its free space is refused at once with the sizes, and leaves nothing
// behind; one that fits exactly is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "cli_common/exit_status.h"
#include "image/tiff_rows.h"
#include "image/tiff_strip_writer.h"
#include "paths/small_file_system.h"
#include "paths/temp_folder.h"
#include "pattern_cli/pattern_cli.h"
#include "platform/memory.h"

#ifndef LENVRA_EXAMPLE_JOB
#error "LENVRA_EXAMPLE_JOB must name the example job file"
#endif

namespace lenvra {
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
    r.status = pattern_cli::run_pattern_cli(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

class PatternCliSpace : public ::testing::Test {
protected:
    testing::TempFolder jobs;

    // The example job with its margin height set to `marginh` mm.
    std::string job_with_margin(const std::string& marginh) {
        std::ifstream in(LENVRA_EXAMPLE_JOB);
        std::ostringstream text;
        for (std::string line; std::getline(in, line);)
            text << (line.rfind("marginh:", 0) == 0 ? "marginh:" + marginh : line) << '\n';
        const fs::path path = jobs / ("marginh-" + marginh + ".txt");
        std::ofstream(path) << text.str();
        return path.string();
    }
    // The size of the job's uncompressed TIFF, from its --geometry report.
    static std::uint64_t tiff_bytes(const std::string& job) {
        const Outcome r = run({job, "--geometry", "--date", "01/01/2024"});
        std::smatch w, h;
        if (!std::regex_search(r.out, w, std::regex("\"final_width\": (\\d+)")) ||
            !std::regex_search(r.out, h, std::regex("\"final_height\": (\\d+)")))
            throw std::runtime_error("no final size in the report: " + r.out + r.err);
        return tiff_file_bytes(std::stoi(w[1]), std::stoi(h[1]), Mode::L);
    }
    // What the job's description adds to its TIFF at most, as the runner
    // plans it: the description read from the job's TIFF written beside it.
    std::uint64_t description_bytes(const std::string& job) {
        const fs::path written = jobs / "described.tif";
        const Outcome r = run({job, "-o", written.string(), "--quiet", "--date", "01/01/2024"});
        EXPECT_EQ(r.status, 0) << r.err;
        return tiff_metadata_bytes({.description = TiffRows(written).description()});
    }
};

TEST_F(PatternCliSpace, AFileLargerThanTheDiskIsRefusedBeforeTheWork) {
    testing::SmallFileSystem disk(4 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    // 100 m margins: 69 GB. (At 1 km, 691 GB, the job needs more memory
    // than most machines have, and is refused for that first.)
    const std::string job = job_with_margin("100000");
    const std::string need = platform::memory_text(tiff_bytes(job));
    const Outcome report = run({job, "--geometry"});
    std::smatch peak;
    ASSERT_TRUE(std::regex_search(report.out, peak, std::regex("\"peak_memory_bytes\": (\\d+)"))) << report.out;
    if (const auto memory = platform::available_memory(); memory && *memory < std::stoull(peak[1]))
        GTEST_SKIP() << "the job needs more memory than this machine has, and is refused for that first";
    const Outcome plain = run({job, "-o", disk.text("out.tif"), "--date", "01/01/2024"});
    EXPECT_EQ(plain.status, cli::kFailed);
    EXPECT_EQ(plain.err, "lenvra-pattern: the TIFF needs " + need + ", \"" + disk.text() + "\" has 4 MB free\n");
    const Outcome deflate = run({job, "-o", disk.text("out.tif"), "--compress", "deflate"});
    EXPECT_EQ(deflate.status, cli::kFailed);
    EXPECT_EQ(deflate.err, "lenvra-pattern: the TIFF needs " + need +
                               " before compression, more than 2000 times the 4 MB free in \"" + disk.text() +
                               "\"\n");
    EXPECT_EQ(testing::entries_in(disk.path()), 0u);
}

TEST_F(PatternCliSpace, AFileThatFitsExactlyIsWrittenAndOnePageLessIsRefused) {
    const std::string job = job_with_margin("5");
    const std::uint64_t image_bytes = tiff_bytes(job);
    const std::uint64_t bytes = image_bytes + description_bytes(job);
    const std::uint64_t pages = (bytes + kPage - 1) / kPage * kPage;
    {
        testing::SmallFileSystem disk(pages);
        if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
        const Outcome r = run({job, "-o", disk.text("out.tif"), "--quiet", "--date", "01/01/2024"});
        EXPECT_EQ(r.status, cli::kDone) << r.err;
        EXPECT_GT(fs::file_size(disk.path() / "out.tif"), image_bytes);
        EXPECT_LE(fs::file_size(disk.path() / "out.tif"), bytes);
    }
    testing::SmallFileSystem disk(pages - kPage);
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    const Outcome r = run({job, "-o", disk.text("out.tif"), "--quiet"});
    EXPECT_EQ(r.status, cli::kFailed);
    EXPECT_EQ(r.err, "lenvra-pattern: the TIFF needs " + std::to_string(bytes) + " bytes, \"" + disk.text() +
                         "\" has " + std::to_string(pages - kPage) + " bytes free\n");
    EXPECT_EQ(testing::entries_in(disk.path()), 0u);
    // Compressed, the same pattern takes a small part of it and is written.
    const Outcome deflate = run({job, "-o", disk.text("out.tif"), "--quiet", "--compress", "deflate"});
    EXPECT_EQ(deflate.status, cli::kDone) << deflate.err;
    EXPECT_TRUE(fs::exists(disk.path() / "out.tif"));
}

}  // namespace
}  // namespace lenvra
