// What lenvra-interlace says was printed: the print's size and lens count in
// --geometry and after the job, and a warning when the hairline targets take
// much of the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "example_sequence.h"
#include "image/codecs.h"
#include "interlace_cli/interlace_cli.h"
#include "paths/temp_folder.h"

namespace lenvra::interlace_cli {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
};

class PrintedSize : public ::testing::Test {
protected:
    testing::TempFolder dir;
    void SetUp() override { examples::write_example_sequence(dir / "frames", {6, 90, 60, Mode::RGB, 30}); }
    std::string job(const std::string& extra) {
        std::ofstream(dir / "job.txt") << "seq:frames\nlpic:40.3\nppi:300\nvppi:200\nfw:40\nfh:30\n" << extra;
        return dir.text("job.txt");
    }
    Outcome run(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        Outcome r;
        r.status = run_interlace_cli(args, out, err);
        r.out = out.str();
        r.err = err.str();
        return r;
    }
};

TEST_F(PrintedSize, GeometryAndTheSummaryGiveThePrintsSizeAndLenses) {
    for (const char* extra : {"", "sampling:nearest\nphase:0.25\n", "nsteps:2\ntpos:ext\nmarginv:3\n"}) {
        SCOPED_TRACE(extra);
        const Outcome geo = run({job(extra), "--geometry"});
        ASSERT_EQ(geo.status, 0) << geo.err;
        const nlohmann::json g = nlohmann::json::parse(geo.out);
        const Outcome made = run({job(extra), "-o", dir.text("out.tif")});
        ASSERT_EQ(made.status, 0) << made.err;
        const Image image = open_image(dir / "out.tif");

        // The size of the TIFF at its densities, to 0.01 mm.
        EXPECT_NEAR(g["print_width_mm"].get<double>(), image.width() / 300.0 * 25.4, 0.005);
        EXPECT_NEAR(g["print_height_mm"].get<double>(), image.height() / 200.0 * 25.4, 0.005);
        EXPECT_TRUE(std::regex_search(geo.out, std::regex("\"print_width_mm\": [0-9]+\\.[0-9]{1,2},\n  "
                                                          "\"print_height_mm\": [0-9]+\\.[0-9]{1,2},\n")))
            << geo.out;
        // Every lens of the print, each 1 / 40.3 inch: within a pixel of the width.
        const int lenses = g["lens_count"].get<int>();
        EXPECT_NEAR(lenses / 40.3 * 300, image.width(), 1.0);
        EXPECT_EQ(lenses, g["canvas_ncells"].get<int>());

        char line[128];
        std::snprintf(line, sizeof line, "printed %.2f \u00d7 %.2f mm, %d lenses at 40.3 lpi\n",
                      g["print_width_mm"].get<double>(), g["print_height_mm"].get<double>(), lenses);
        EXPECT_NE(made.err.find("Interlaced image saved to " + dir.text("out.tif") + "\n" + line), std::string::npos)
            << made.err;
        EXPECT_EQ(made.err.find("Warning"), std::string::npos) << made.err;
    }
}

TEST_F(PrintedSize, TargetsOverATenthOfThePictureWarnEvenWhenQuiet) {
    // 63 cells across the frame: three targets of 3 steps take 9 of them (14 %), of 2 steps 6 (9.5 %).
    const Outcome wide = run({job("nsteps:3\n"), "-o", dir.text("wide.tif"), "--quiet"});
    ASSERT_EQ(wide.status, 0) << wide.err;
    EXPECT_EQ(wide.err, "Warning: the hairline targets cover 14 % of the picture\n");
    const Outcome narrow = run({job("nsteps:2\n"), "-o", dir.text("narrow.tif"), "--quiet"});
    ASSERT_EQ(narrow.status, 0) << narrow.err;
    EXPECT_EQ(narrow.err, "");
    // Beside the frame the edge targets cover none of it, but the centre one
    // lies inside it whatever tpos says: 20 of 63 cells.
    const Outcome beside = run({job("nsteps:20\ntpos:ext\n"), "-o", dir.text("beside.tif"), "--quiet"});
    ASSERT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(beside.err, "Warning: the hairline targets cover 32 % of the picture\n");
    const Outcome small = run({job("nsteps:5\ntpos:ext\n"), "-o", dir.text("small.tif"), "--quiet"});
    ASSERT_EQ(small.status, 0) << small.err;
    EXPECT_EQ(small.err, "");
}

}  // namespace
}  // namespace lenvra::interlace_cli
