// The geometry lenvra-interlace --geometry prints, for a table of jobs whose
// values were worked out by hand from the canvas's and the calibration's
// formulas; and an impossible geometry refused as a job refusal, not as the
// library's fatal box and exit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "example_sequence.h"
#include "paths/temp_folder.h"

#ifndef LENVRA_INTERLACE_EXE
#error "LENVRA_INTERLACE_EXE must name the lenvra-interlace program"
#endif

namespace lenvra {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

// lenvra-interlace JOB --geometry, as a user runs it.
Outcome geometry_of(const testing::TempFolder& dir, const std::string& job_text) {
    std::ofstream(dir / "job.txt") << job_text;
    const std::string cmd = "'" + std::string(LENVRA_INTERLACE_EXE) + "' '" + dir.text("job.txt") +
                            "' --geometry >'" + dir.text("out.txt") + "' 2>'" + dir.text("err.txt") + "'";
    const int raw = std::system(cmd.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = testing::read_bytes(dir / "out.txt");
    r.err = testing::read_bytes(dir / "err.txt");
    return r;
}

struct Frames {
    int count, width, height;
    Mode mode;
};

struct Expected {
    int view_width, view_height;
    int cpw, cs;
    int frame_ncells, framehp, marginvp, tpatw;
    int canvas_ncells, canvas_width, canvas_height;
    std::int64_t hor_offset, ver_offset;
    int final_width;
    double rfactor;
};

struct GeometryJob {
    const char* name;
    Frames frames;
    const char* job;  // the job file's values besides seq
    Expected expected;
};

void PrintTo(const GeometryJob& c, std::ostream* os) { *os << c.name; }

class InterlaceGeometry : public ::testing::TestWithParam<GeometryJob> {};

TEST_P(InterlaceGeometry, PrintsTheCanvasTheOffsetsAndTheFinalSize) {
    const GeometryJob& c = GetParam();
    testing::TempFolder dir;
    examples::write_example_sequence(dir / "frames", {c.frames.count, c.frames.width, c.frames.height,
                                                      c.frames.mode, 30});
    const Outcome r = geometry_of(dir, std::string("seq:frames\n") + c.job);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    const Expected& e = c.expected;
    EXPECT_EQ(j["nim"], c.frames.count);
    EXPECT_EQ(j["view_width"], e.view_width);
    EXPECT_EQ(j["view_height"], e.view_height);
    EXPECT_EQ(j["cpw"], e.cpw);
    EXPECT_EQ(j["cs"], e.cs);
    EXPECT_EQ(j["frame_ncells"], e.frame_ncells);
    EXPECT_EQ(j["framehp"], e.framehp);
    EXPECT_EQ(j["marginvp"], e.marginvp);
    EXPECT_EQ(j["tpatw"], e.tpatw);
    EXPECT_EQ(j["canvas_ncells"], e.canvas_ncells);
    EXPECT_EQ(j["canvas_width"], e.canvas_width);
    EXPECT_EQ(j["canvas_height"], e.canvas_height);
    EXPECT_EQ(j["hor_offset"], e.hor_offset);
    EXPECT_EQ(j["ver_offset"], e.ver_offset);
    EXPECT_EQ(j["final_width"], e.final_width);
    EXPECT_EQ(j["final_height"], e.canvas_height);
    EXPECT_EQ(j["rfactor"].get<double>(), e.rfactor);
}

const Mode L = Mode::L, RGB = Mode::RGB;

// The frames fit the frame keeping their aspect; a view has one pixel per
// lens across (lpic) and one per printed row down (vppi). Every size is
// mm / 25.4 * density rounded half to even; cpw = round((ppi / lpic) / nim);
// the sequence is centred in the frame by floor division, and vertically by
// half-to-even rounding, below the margin; the calibration keeps
// 2 * round(canvas_width / 2 * ppi / (lpic * cs)) columns.
INSTANTIATE_TEST_SUITE_P(
    Worked, InterlaceGeometry,
    ::testing::Values(
        // 150 x 100 frames in 2 x 1 in: 1.5 x 1 in, 60 cells x 360 rows.
        // 720 / 40 / 4 = 4.5 -> 4 (half to even), cs 16; targets of 5 cells on
        // each side: 80 pixels; (80 - 60) * 16 / 2 = 160 after them. 0.1 in
        // of margin at 360: 36 rows. 720 / 640 = 1.125: 720 * 1.125 = 810 per half.
        GeometryJob{"ext_vppi_below_ppi", {4, 150, 100, L},
                    "lpic:40\nppi:720\nvppi:360\nfw:50.8\nfh:25.4\nmarginv:2.54\ntpos:ext\nnsteps:5\n",
                    {60, 360, 4, 16, 80, 360, 36, 80, 90, 1440, 432, 240, 36, 1620, 1.125}},
        // 97 x 100 frames in 1 x 1 in: 0.97 x 1 in, 97 cells x 200 rows; cs 3;
        // half a target of 9 pixels on the left: 4; (100 - 97) * 3 / 2 = 4.5 -> 4.
        // An odd canvas of 309 at the density already loses its last column.
        GeometryJob{"ec_odd_cells_odd_width", {3, 97, 100, L},
                    "lpic:100\nppi:300\nvppi:200\nfw:25.4\nfh:25.4\ntpos:ec\nnsteps:3\n",
                    {97, 200, 1, 3, 100, 200, 0, 9, 103, 309, 200, 8, 0, 308, 1.0}},
        // 100 x 97 frames in 1 x 1 in: 1 x 0.97 in, 60 cells x 291 rows of
        // 300; (300 - 291) / 2 = 4.5 -> 4 below a margin of 0.05 in: 15.
        // 600 / 60 / 5 = 2, cs 10: 600 ppi exactly, kept as it is.
        GeometryJob{"int_vertical_offset_half_to_even", {5, 100, 97, RGB},
                    "lpic:60\nppi:600\nvppi:300\nfw:25.4\nfh:25.4\nmarginv:1.27\n",
                    {60, 291, 2, 10, 60, 300, 15, 0, 60, 600, 330, 0, 19, 600, 1.0}},
        // 31 x 10 frames in 2 x 0.5 in: 1.55 x 0.5 in, 38.75 -> 39 cells x 700
        // rows of 1400. 700 / 25 / 8 = 3.5 -> 4 (half to even), cs 32; targets
        // inside the frame take no room; (50 - 39) * 32 / 2 = 176. 700 / 800:
        // 800 * 0.875 = 700 per half.
        GeometryJob{"int_targets_vppi_above_ppi", {8, 31, 10, L},
                    "lpic:25\nppi:700\nvppi:1400\nfw:50.8\nfh:12.7\nnsteps:7\n",
                    {39, 700, 4, 32, 50, 700, 0, 224, 50, 1600, 700, 176, 0, 1400, 0.875}},
        // The measured pitch of the benchmark: 400 mm at 60.12 = 946.77 -> 947
        // cells, 300 mm at 1440 = 17007.87 -> 17008 rows; 1440 / 60.12 / 24 =
        // 0.998 -> 1; targets of 9 cells of 24 each side: 216. 1440 / 1442.88:
        // 23160 -> 23113.77 -> 23114, 11580 -> 11556.89 -> 11557 per half.
        GeometryJob{"ext_measured_pitch", {24, 16, 12, RGB},
                    "lpic:60.12\nppi:1440\nfw:400\nfh:300\ntpos:ext\nnsteps:9\n",
                    {947, 17008, 1, 24, 947, 17008, 0, 216, 965, 23160, 17008, 216, 0, 23114,
                     23114.0 / 23160.0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Horizontal lenses: the first worked job turned a quarter. 100 x 150 frames
// in 1 x 2 in: 1 x 1.5 in; a view has one column per printed column (360 at
// ppi 360) and one row per lens (60 at 40 lpi). Down the print at vppi 720:
// 720 / 40 / 4 = 4.5 -> 4, cs 16, 80 lenses in the frame's 2 in, targets of
// 5 cells above and below: 80 rows each, the views from row
// 80 + (80 - 60) * 16 / 2 = 240. Along the lenses the frame is 360 columns
// and the margin of 0.1 in is left and right: 36 columns each, 432 in all.
// 720 / 640 = 1.125: the 1440 rows become 2 * 810 = 1620, 57.15 mm at 720;
// 432 columns at 360 are 30.48 mm.
TEST(InterlaceGeometryHorizontal, CountsTheLensesDownThePrintAndTheFrameAlongTheRows) {
    testing::TempFolder dir;
    examples::write_example_sequence(dir / "frames", {4, 100, 150, Mode::L, 30});
    const Outcome r = geometry_of(dir, "seq:frames\nlpic:40\nppi:360\nvppi:720\nfw:25.4\nfh:50.8\nmarginv:2.54\n"
                                       "tpos:ext\nnsteps:5\nlens:horizontal\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["lens"], "horizontal");
    EXPECT_EQ(j["nim"], 4);
    EXPECT_EQ(j["view_width"], 360);
    EXPECT_EQ(j["view_height"], 60);
    EXPECT_EQ(j["cpw"], 4);
    EXPECT_EQ(j["cs"], 16);
    EXPECT_EQ(j["frame_ncells"], 80);
    EXPECT_EQ(j["framewp"], 360);
    EXPECT_EQ(j["marginhp"], 36);
    EXPECT_FALSE(j.contains("framehp"));
    EXPECT_FALSE(j.contains("marginvp"));
    EXPECT_EQ(j["tpatw"], 80);
    EXPECT_EQ(j["canvas_ncells"], 90);
    EXPECT_EQ(j["canvas_width"], 432);
    EXPECT_EQ(j["canvas_height"], 1440);
    EXPECT_EQ(j["hor_offset"], 36);
    EXPECT_EQ(j["ver_offset"], 240);
    EXPECT_EQ(j["final_width"], 432);
    EXPECT_EQ(j["final_height"], 1620);
    EXPECT_EQ(j["rfactor"].get<double>(), 1.125);
    EXPECT_EQ(j["print_width_mm"].get<double>(), 30.48);
    EXPECT_EQ(j["print_height_mm"].get<double>(), 57.15);
    EXPECT_EQ(j["lens_count"], 90);

    // A vertical job names no lens lines and keeps its keys.
    const Outcome v = geometry_of(dir, "seq:frames\nlpic:40\nppi:720\nfw:50.8\nfh:25.4\n");
    ASSERT_EQ(v.status, 0) << v.err;
    const auto jv = nlohmann::json::parse(v.out);
    EXPECT_FALSE(jv.contains("lens"));
    EXPECT_TRUE(jv.contains("framehp"));
    EXPECT_TRUE(jv.contains("marginvp"));
}

TEST(InterlaceGeometryRefusals, AnImpossibleGeometryIsAJobRefusal) {
    const struct {
        const char* name;
        const char* job;
        const char* refusal;
    } cases[] = {
        // 100 / 60 / 4 = 0.42: the library's fatal case, here a refusal (exit 1, not 0).
        {"columns below a pixel", "lpic:60\nppi:100\nfw:40\nfh:30\n",
         "ppi 100.0: too low for 4 views at 60.0 lpi; each view needs more than half a pixel per lens, so "
         "more than 120.0 ppi"},
        {"frame height", "lpic:60\nppi:300\nfw:10\nfh:1e12\n",
         "The interlaced image would be too large: its frame height of about 1.18e+13 pixels passes the "
         "largest image side, 2147483647"},
        // 1e8 mm at 60 lpi: 236220472 cells of 720 / 60 / 4 = 3 x 4 pixels.
        {"canvas width", "lpic:60\nppi:720\nfw:1e8\nfh:30\n",
         "The interlaced image would be too large: its width of 2834645664 pixels passes the largest image "
         "side, 2147483647"},
        // Horizontal lenses: the density down the print is vppi's, the lenses count down it.
        {"rows below a pixel", "lpic:60\nppi:720\nvppi:100\nfw:40\nfh:30\nlens:horizontal\n",
         "vppi 100.0: too low for 4 views at 60.0 lpi; each view needs more than half a pixel per lens, so "
         "more than 120.0 ppi"},
        {"canvas height", "lpic:60\nppi:300\nvppi:720\nfw:30\nfh:1e8\nlens:horizontal\n",
         "The interlaced image would be too large: its height of 2834645664 pixels passes the largest image "
         "side, 2147483647"},
    };
    for (const auto& c : cases) {
        testing::TempFolder dir;
        examples::write_example_sequence(dir / "frames", {4, 16, 12, Mode::L, 30});
        const Outcome r = geometry_of(dir, std::string("seq:frames\n") + c.job);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(r.err, "Error: " + std::string(c.refusal) + "\n") << c.name;
    }
}

}  // namespace
}  // namespace lenvra
