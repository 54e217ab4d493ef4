// The runner's free-space check of the output, with the free space given by
// the test: a TIFF larger than its folder can take is refused before the
// job runs, with the sizes and the folder, and leaves no file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli_common/exit_status.h"
#include "cli_common/image_job_program.h"
#include "paths/temp_folder.h"

namespace lenvra::cli {
namespace {

namespace fs = std::filesystem;

// A program whose job plans `planned` and, when run, writes nothing but
// says so.
class PlannedProgram : public ImageJobProgram {
public:
    explicit PlannedProgram(std::optional<PlannedTiff> planned)
        : ImageJobProgram({.name = "planned-job",
                           .description = "Plans a picture.",
                           .usage = "usage: planned-job JOBFILE -o OUT.tif",
                           .job_file_help = "the job file",
                           .geometry_help = "print nothing",
                           .image_noun = "picture"}),
          planned_(planned) {}

    // The form has no fields and read_job opens nothing, so the tests can name a "job.txt" that
    // they never create.
    FormDescription job_file_form() const override { return {}; }
    bool read_job(const std::string&, std::ostream&) override { return true; }
    void report_geometry(toolkit::Toolkit&, std::ostream& out) override { out << "{}\n"; }
    // The compression passed in is ignored: the answer is the plan given to the constructor, so a
    // case sets Deflate in its plan instead of on the command line. An empty optional means the
    // job cannot tell its size. The count shows whether the runner asked.
    std::optional<PlannedTiff> planned_tiff(TiffCompression) override {
        ++planned_asked;
        return planned_;
    }
    void run_job(const ImageJobRun&) override { ran = true; }

    int planned_asked = 0;
    bool ran = false;

private:
    std::optional<PlannedTiff> planned_;
};

TEST(OutputSpace, ATiffLargerThanTheFreeSpaceIsRefusedBeforeTheJobRuns) {
    const PlannedTiff grey{.width = 1000, .height = 1000, .mode = Mode::L};
    // One byte per pixel makes 1,000,000 bytes, and the rest of the file brings it to the 1000226
    // that the messages below spell out.
    const std::uint64_t bytes = tiff_file_bytes(1000, 1000, Mode::L);
    PlannedTiff deflate = grey;
    deflate.compression = TiffCompression::Deflate;
    struct Case {
        const char* what;
        std::optional<PlannedTiff> planned;
        std::optional<std::uint64_t> free;
        int status;
        std::string err;  // "@" stands for the folder
    };
    // An uncompressed plan may fill the free space to the last byte. One byte short, both sizes
    // would round to 1 MB, so the message gives exact counts. A Deflate plan is refused only
    // beyond 2000 times the free space: 501 bytes allow 1,002,000, enough for 1,000,226, while 500
    // allow just 1,000,000. When the free space or the plan is unknown, the job runs, even with 0
    // bytes free.
    const Case cases[] = {
        {"fits exactly", grey, bytes, kDone, ""},
        {"one byte short", grey, bytes - 1, kFailed,
         "planned-job: the TIFF needs 1000226 bytes, \"@\" has 1000225 bytes free\n"},
        {"a full disk", grey, 0, kFailed, "planned-job: the TIFF needs 1 MB, \"@\" has 0 bytes free\n"},
        {"compressed, within the bound", deflate, 501, kDone, ""},
        {"compressed, beyond it", deflate, 500, kFailed,
         "planned-job: the TIFF needs 1 MB before compression, more than 2000 times the 500 bytes free in \"@\"\n"},
        {"free space unknown", grey, std::nullopt, kDone, ""},
        {"a job that cannot say", std::nullopt, 0, kDone, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so that the count of entries at the end concerns this case
        // alone.
        testing::TempFolder dir;
        PlannedProgram program(c.planned);
        std::vector<fs::path> asked;
        const auto free_space = [&](const fs::path& folder) {
            asked.push_back(folder);
            return c.free;
        };
        std::ostringstream out, err;
        const int status =
            run_image_job_program(program, {"job.txt", "-o", dir.text("out"), "--quiet"}, out, err, false, free_space);
        EXPECT_EQ(status, c.status);
        std::string expected = c.err;
        // Replacing the first "@" is enough, as no expected message holds more than one.
        if (const auto at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, dir.text());
        EXPECT_EQ(err.str(), expected);
        EXPECT_EQ(program.ran, c.status == kDone);
        EXPECT_EQ(program.planned_asked, 1);
        // The question is put once, about the folder that holds the output and not the output path
        // itself, and not at all when the job gave no plan.
        EXPECT_EQ(asked, c.planned ? std::vector<fs::path>{dir.path()} : std::vector<fs::path>{});
        // Since run_job writes nothing, the folder must be empty after a success as well: anything
        // found here would have been left by the runner.
        EXPECT_EQ(testing::entries_in(dir.path()), 0u);
    }
}

// With 0 bytes free, this plan would be refused if it were checked. The kDone status and both
// counts at 0 show that --geometry asks neither for the plan nor for the free space.
TEST(OutputSpace, TheReportNeedsNoOutputAndChecksNone) {
    PlannedProgram program(PlannedTiff{.width = 1000, .height = 1000, .mode = Mode::L});
    int asked = 0;
    const auto free_space = [&](const fs::path&) {
        ++asked;
        return std::optional<std::uint64_t>(0);
    };
    std::ostringstream out, err;
    EXPECT_EQ(run_image_job_program(program, {"job.txt", "--geometry"}, out, err, false, free_space), kDone);
    EXPECT_EQ(out.str(), "{}\n");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(program.planned_asked, 0);
}

}  // namespace
}  // namespace lenvra::cli
