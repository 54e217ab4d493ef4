// The command-line program, run as a user runs it: exit codes, messages,
// the --geometry report, the TIFF it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli_args.h"
#include "geometry_report.h"
#include "image/codecs.h"

#ifndef LENVRA_PATTERN_EXE
#error "LENVRA_PATTERN_EXE must name the lenvra-pattern program"
#endif
#ifndef LENVRA_EXAMPLE_JOB
#error "LENVRA_EXAMPLE_JOB must name the example job file"
#endif

namespace lenvra {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        dir_ = fs::temp_directory_path() /
               ("lenvra-cli-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    struct Result {
        int status = -1;
        std::string out, err;
    };

    // Runs the program with the arguments (each quoted) and an environment prefix.
    Result run(const std::vector<std::string>& args, const std::string& env = "") {
        std::string cmd = env + " '" + std::string(LENVRA_PATTERN_EXE) + "'";
        for (const std::string& a : args) cmd += " '" + a + "'";
        cmd += " >'" + (dir_ / "stdout").string() + "' 2>'" + (dir_ / "stderr").string() + "'";
        const int raw = std::system(cmd.c_str());
        Result r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = read_file(dir_ / "stdout");
        r.err = read_file(dir_ / "stderr");
        return r;
    }

    fs::path job_file(const std::string& text, const std::string& name = "job.txt") {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    static std::string job_text(const std::string& ppi, const std::string& fw, const std::string& fh,
                                const std::string& lpic, const std::string& mode = "edge",
                                const std::string& theme = "bright", const std::string& scale = "0.1") {
        return "ppi:" + ppi + "\nfw:" + fw + "\nfh:" + fh + "\nmarginh:5.0\nlpic:" + lpic + "\nscale:" + scale +
               "\ncomment:\nMode:" + mode + "\nTheme:" + theme + "\n";
    }

    fs::path dir_;
};

// The value of a member of the report, as written.
std::string member(const std::string& json, const std::string& key) {
    const std::string tag = "\"" + key + "\": ";
    const std::size_t at = json.find(tag);
    if (at == std::string::npos) return "<missing>";
    const std::size_t from = at + tag.size();
    return json.substr(from, json.find_first_of(",\n", from) - from);
}

TEST_F(CliTest, GeometryOfTheExampleJobFile) {
    const Result r = run({LENVRA_EXAMPLE_JOB, "--geometry", "--date", "05/03/2024"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::pair<const char*, const char*> expected[] = {
        {"printden", "700.0"},   {"framew", "400.0"},   {"frameh", "10.0"},     {"marginh", "5.0"},
        {"lpic", "25.0"},        {"cpw", "1"},          {"nim", "28"},          {"cell_size", "28"},
        {"gamma", "700.0"},      {"framewp", "11024"},  {"dlpi", "0.1"},        {"n_cells", "395"},
        {"npw", "11060"},        {"shift", "36"},       {"eta", "36"},          {"framehp", "276"},
        {"second_colour_view", "13"}, {"nsteps", "15"}, {"nph", "276"}, {"canvas_width", "11032"}, {"canvas_height", "276"},
        {"marginhp", "138"},     {"cmh", "69"},         {"pattern_mode", "\"edge\""}, {"theme", "\"bright\""},
        {"comment", "\"\""},     {"date", "\"05/03/2024\""}, {"warped_width", "11032"}, {"headerhp", "138"},
        {"ruler_width", "168"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(member(r.out, key), value) << key;
    EXPECT_EQ(member(r.out, "npw_float").substr(0, 10), "11038.7182");
    EXPECT_EQ(r.out.front(), '{');
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "}\n");
}

TEST_F(CliTest, GeometryOfTheOtherWorkedExamples) {
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, std::string>> values;
    };
    const Case cases[] = {
        {job_text("700.0", "400.0", "10.0", "25.0", "center", "dark"),
         {{"cpw", "2"}, {"nim", "14"}, {"cell_size", "28"}, {"framewp", "11024"}, {"n_cells", "395"},
          {"shift", "36"}, {"second_colour_view", "6"}, {"nsteps", "15"}, {"canvas_width", "11032"},
          {"canvas_height", "276"}}},
        {job_text("720", "150", "100", "40"),
         {{"nim", "18"}, {"cell_size", "18"}, {"gamma", "720.0"}, {"framewp", "4252"}, {"n_cells", "239"},
          {"shift", "50"}, {"framehp", "2836"}, {"second_colour_view", "8"}, {"nsteps", "9"},
          {"nph", "2835"}, {"canvas_width", "4248"}, {"canvas_height", "2835"}, {"warped_width", "4266"}}},
    };
    for (const Case& c : cases) {
        const Result r = run({job_file(c.text).string(), "--geometry"});
        ASSERT_EQ(r.status, 0) << r.err;
        for (const auto& [key, value] : c.values) EXPECT_EQ(member(r.out, key), value) << key;
    }
}

TEST_F(CliTest, WritesThePatternWithProgressLines) {
    const fs::path out = dir_ / "small.tif";
    const fs::path job = job_file(job_text("700.0", "20.0", "10.0", "25.0"));
    const Result r = run({job.string(), "-o", out.string(), "--date", "05/03/2024"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Creating pattern...\nInterlacing...\nAdding alignment aids...\nCalibrating...\nJob completed.\n"
                     "Pattern saved to " + out.string() + "\n");
    EXPECT_EQ(r.out, "");
    const Image im = open_image(out);

    // The report predicts the size without making the images.
    const Result g = run({job.string(), "--geometry", "--date", "05/03/2024"});
    ASSERT_EQ(g.status, 0);
    EXPECT_EQ(member(g.out, "final_width"), std::to_string(im.width()));
    EXPECT_EQ(member(g.out, "final_height"), std::to_string(im.height()));
}

TEST_F(CliTest, SameJobAndDateGiveTheSameBytesWhateverTheThreads) {
    const fs::path job = job_file(job_text("720", "45", "12", "40", "center", "dark"));
    const fs::path one = dir_ / "one.tif", two = dir_ / "two.tif", again = dir_ / "again.tif";
    ASSERT_EQ(run({job.string(), "-o", one.string(), "--quiet", "--date", "01/02/2025"}, "OMP_NUM_THREADS=1").status, 0);
    ASSERT_EQ(run({job.string(), "-o", two.string(), "--quiet", "--date", "01/02/2025"}, "OMP_NUM_THREADS=2").status, 0);
    ASSERT_EQ(run({job.string(), "-o", again.string(), "--quiet", "--date", "01/02/2025"}).status, 0);
    EXPECT_EQ(read_file(one), read_file(two));
    EXPECT_EQ(read_file(one), read_file(again));
    // Another date is another header.
    const fs::path other = dir_ / "other.tif";
    ASSERT_EQ(run({job.string(), "-o", other.string(), "--quiet", "--date", "02/02/2025"}).status, 0);
    EXPECT_NE(read_file(one), read_file(other));
}

TEST_F(CliTest, QuietWritesNothingAndANameWithoutExtensionGetsTif) {
    const fs::path job = job_file(job_text("700", "20", "10", "25"));
    const Result r = run({job.string(), "-o", (dir_ / "pattern").string(), "--quiet"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::exists(dir_ / "pattern.tif"));
}

TEST_F(CliTest, TimingsNameEveryStage) {
    const fs::path job = job_file(job_text("700", "20", "10", "25"));
    const Result r = run({job.string(), "-o", (dir_ / "t.tif").string(), "--quiet", "--timings"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* stage : {"sequence", "interlace", "warp", "annotate", "margins", "calibrate", "save", "total"})
        EXPECT_NE(r.err.find(std::string("timing: ") + stage), std::string::npos) << stage;
}

TEST_F(CliTest, UsageErrorsExitWithTwo) {
    const std::string job = job_file(job_text("700", "20", "10", "25")).string();
    const std::vector<std::vector<std::string>> cases = {
        {},
        {job},
        {job, "-o"},
        {job, "-o", "x.tif", "--colour"},
        {job, "-o", "x.tif", "--date", "2024-03-05"},
        {job, "-o", "x.tif", "--date", "31/02/2024"},
        {job, job, "-o", "x.tif"},
    };
    for (const auto& args : cases) {
        const Result r = run(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(cli::kUsage), std::string::npos) << r.err;
    }
    const Result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, std::string(cli::kUsage) + "\n");
}

TEST_F(CliTest, RefusedAndFailingJobsExitWithOne) {
    struct Case {
        std::string job;
        std::string message;
    };
    const Case cases[] = {
        {job_text("700", "36", "10", "25"), "Error: Scale must be larger than 0.001\n"},
        {job_text("100", "400", "10", "80"), "Error: Printing density must be at least 161 ppi\n"},
        {job_text("700", "400", "10", "25", "edge", "sepia"),
         "Error: Unknown theme \"sepia\": it must be \"bright\" or \"dark\"\n"},
        {job_text("700", "inf", "10", "25"), "Error: Value of Pattern width (mm) must be a finite number\n"},
        {job_text("50", "400", "10", "25"), "Input error: Value of Printing density (pixels/inch) is out of range\n"},
        {job_text("700", "400", "10", "25", "edge", "bright", "0.00009"),
         "Input error: Value of lpi scale (1/inch/division) is out of range\n"},
        {"fw:400\nfh:10\nlpic:25\n", "Job error: Enter numeric values in numeric fields\n"},
        {"ppi:700\nfw:20\nfh:10\nmarginh:2e17\nlpic:25\nscale:0.1\ncomment:\nMode:edge\nTheme:bright\n",
         "Error: The pattern would be too large: the height with the margins would be 1.1023622047244095e+19 "
         "pixels\n"},
        {job_text("2880", "1e8", "10", "60"),
         "Error: The pattern would be 11338586832 x 2835 pixels: too large, an image can be at most "
         "2147483647 pixels wide and high\n"},
    };
    for (const Case& c : cases) {
        const fs::path out = dir_ / "refused.tif";
        const Result r = run({job_file(c.job).string(), "-o", out.string(), "--quiet"});
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err, c.message);
        EXPECT_FALSE(fs::exists(out)) << c.message;
        const Result g = run({job_file(c.job).string(), "--geometry"});
        EXPECT_EQ(g.status, 1) << c.message;
        EXPECT_EQ(g.err, c.message);
        EXPECT_EQ(g.out, "");
    }
}

// At 130 000 ppi the label font is 46 063 pixels: a glyph bitmap alone would
// take about a gigabyte. The labels are measured without bitmaps, so the
// geometry (label column as wide as rendering gives it) and the job's
// refusal for memory both come within 1.5 GB of address space.
TEST_F(CliTest, HugeDensityIsMeasuredAndRefusedWithoutRenderingTheLabels) {
    const fs::path job = job_file(job_text("130000", "400.0", "10.0", "25.0"));
    const std::string limit = "ulimit -v 1500000;";
    const Result g = run({job.string(), "--geometry"}, limit);
    ASSERT_EQ(g.status, 0) << g.err;
    EXPECT_EQ(member(g.out, "lpi_column_width"), "93600");
    EXPECT_EQ(member(g.out, "final_width"), "29224000");
    EXPECT_EQ(member(g.out, "final_height"), "127954");

    const fs::path out = dir_ / "huge.tif";
    const Result r = run({job.string(), "-o", out.string(), "--quiet"}, limit);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("Error: The pattern would be 29224000 x 127954 pixels (3739327.7 million pixels) and "
                          "needs about 7478.72 GB of memory, but only ", 0), 0u)
        << r.err;
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(CliTest, UnreadableJobFileAndUnwritableOutputExitWithOne) {
    const Result missing = run({(dir_ / "nothing.txt").string(), "-o", (dir_ / "x.tif").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("nothing.txt"), std::string::npos) << missing.err;

    const Result bad = run({job_file("ppi:abc\n").string(), "-o", (dir_ / "x.tif").string()});
    EXPECT_EQ(bad.status, 1);
    EXPECT_FALSE(bad.err.empty());

    const std::string job = job_file(job_text("700", "20", "10", "25")).string();
    const Result no_folder = run({job, "-o", (dir_ / "no" / "such" / "x.tif").string(), "--quiet"});
    EXPECT_EQ(no_folder.status, 1);
    EXPECT_NE(no_folder.err.find("x.tif"), std::string::npos) << no_folder.err;

    const Result png = run({job, "-o", (dir_ / "x.png").string(), "--quiet"});
    EXPECT_EQ(png.status, 1);
    EXPECT_NE(png.err.find("TIFF"), std::string::npos) << png.err;
    EXPECT_FALSE(fs::exists(dir_ / "x.png"));
}

TEST(CliArgs, DatesMustBeRealDays) {
    EXPECT_TRUE(cli::valid_date("05/03/2024"));
    EXPECT_TRUE(cli::valid_date("29/02/2024"));
    EXPECT_FALSE(cli::valid_date("29/02/2023"));
    EXPECT_FALSE(cli::valid_date("31/04/2024"));
    EXPECT_FALSE(cli::valid_date("5/3/2024"));
    EXPECT_FALSE(cli::valid_date("00/01/2024"));
    EXPECT_FALSE(cli::valid_date("01/13/2024"));
}

TEST(GeometryReport, CommentsAreValidJsonStrings) {
    EXPECT_EQ(cli::json_string("a\"b\\c\nd\x01"), "\"a\\\"b\\\\c\\nd\\u0001\"");
    EXPECT_EQ(cli::json_string("Größe"), "\"Größe\"");
}

}  // namespace
}  // namespace lenvra
