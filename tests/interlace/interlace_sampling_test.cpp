// Sampling "nearest": flat frames stay pure in every printed column, the
// lens boundaries keep the exact pitch ppi / lpic over a whole print, and
// "phase" moves them; "bicubic" stays the calibration it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "image/codecs.h"
#include "interlace/interlace_job.h"
#include "interlace/interlace_plan.h"
#include "interlace_cli/interlace_cli.h"
#include "job/job_refused.h"
#include "paths/temp_folder.h"

namespace lenvra {
namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 6;
// Levels apart from the grating's black and white; in RGB each channel differs.
Color frame_colour(Mode mode, int k) {
    const auto v = static_cast<std::uint8_t>(20 + 40 * k);
    if (mode == Mode::L) return Color::grey(v);
    return Color::rgb(v, static_cast<std::uint8_t>(250 - 35 * k), static_cast<std::uint8_t>(7 + 13 * k));
}

class Sampling : public ::testing::Test {
protected:
    testing::TempFolder dir;

    // Flat frames 300 x 3 (the frame's 400 x 4 mm aspect), and a job on them.
    fs::path job(Mode mode, const std::string& extra) {
        fs::create_directories(dir / "frames");
        for (int k = 0; k < kFrames; ++k) {
            const std::string name = std::string(k < 9 ? "0" : "") + std::to_string(k + 1) + ".png";
            write_png(Image(300, 3, mode, frame_colour(mode, k)), dir / "frames" / name);
        }
        std::ofstream(dir / "job.txt") << "seq:frames\nlpic:60.12\nppi:720\nfw:400\nfh:4\n" << extra;
        return dir / "job.txt";
    }
    Image print(const fs::path& jobfile, const std::string& name) {
        std::ostringstream out, err;
        const int status = interlace_cli::run_interlace_cli({jobfile.string(), "-o", dir.text(name), "--quiet"},
                                                            out, err);
        EXPECT_EQ(status, 0) << err.str();
        return open_image(dir / name);
    }
};

// The frame (0-based) whose colour pixel x of `row` has, or -1.
int frame_at(const Image& image, int y, int x) {
    for (int k = 0; k < kFrames; ++k) {
        bool same = true;
        for (int c = 0; c < image.channels(); ++c)
            same = same && image.row(y)[static_cast<std::size_t>(x) * image.channels() + c] ==
                               frame_colour(image.mode(), k).v[c];
        if (same) return k;
    }
    return -1;
}

struct Picture {
    int y = 0;            // a row through the middle of the views
    int x0 = 0, x1 = 0;   // printed columns inside the views, [x0, x1)
};

Picture picture_of(const fs::path& jobfile) {
    const InterlaceJob job = read_interlace_job_file(jobfile);
    const InterlacePlan plan = plan_interlace(job, job.dir);
    const double ratio = static_cast<double>(plan.final_width) / plan.canvas_width;
    Picture p;
    p.y = static_cast<int>(plan.ver_offset) + plan.view_height / 2;
    p.x0 = static_cast<int>(std::ceil(plan.hor_offset * ratio)) + 2;
    p.x1 = static_cast<int>((plan.hor_offset + std::int64_t{plan.view_width} * plan.cs) * ratio) - 2;
    return p;
}

// Where one lens ends and the next begins: the views run from one end of
// the sequence to the other within a lens, so a jump from the last frame to
// the first (or back) is a lens boundary.
std::vector<int> lens_boundaries(const Image& image, const Picture& p) {
    std::vector<int> at;
    for (int x = p.x0 + 1; x < p.x1; ++x)
        if (std::abs(frame_at(image, p.y, x) - frame_at(image, p.y, x - 1)) == kFrames - 1) at.push_back(x);
    return at;
}

// The least-squares line through boundary i at column at[i]: slope, intercept.
std::pair<double, double> fit(const std::vector<int>& at) {
    const double n = static_cast<double>(at.size());
    double si = 0, sx = 0, sii = 0, six = 0;
    for (std::size_t i = 0; i < at.size(); ++i) {
        si += i;
        sx += at[i];
        sii += double(i) * i;
        six += double(i) * at[i];
    }
    const double slope = (n * six - si * sx) / (n * sii - si * si);
    return {slope, (sx - slope * si) / n};
}

TEST_F(Sampling, NearestKeepsEveryColumnOneFramesLevelAtTheExactPitch) {
    const double period = 720 / 60.12;
    for (const Mode mode : {Mode::L, Mode::RGB}) {
        SCOPED_TRACE(mode == Mode::L ? "grey" : "RGB");
        const fs::path jobfile = job(mode, "sampling:nearest\n");
        const Image image = print(jobfile, "nearest.tif");
        ASSERT_EQ(image.mode(), mode);
        const Picture p = picture_of(jobfile);
        ASSERT_GT(p.x1 - p.x0, 11000);  // 400 mm at 720 ppi
        int impure = 0;
        for (int x = p.x0; x < p.x1; ++x) impure += frame_at(image, p.y, x) < 0;
        EXPECT_EQ(impure, 0);

        const std::vector<int> at = lens_boundaries(image, p);
        ASSERT_GT(at.size(), 900u);
        const auto [slope, intercept] = fit(at);
        EXPECT_NEAR(slope / period, 1.0, 1e-5) << slope;
        // Each boundary is the column nearest its place on the grid.
        for (std::size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], intercept + slope * i, 1.0) << i;
    }
}

TEST_F(Sampling, BicubicBlendsNeighbouringViews) {
    // What nearest avoids, and what shows the purity check can fail.
    const fs::path jobfile = job(Mode::L, "");
    const Image image = print(jobfile, "bicubic.tif");
    const Picture p = picture_of(jobfile);
    int impure = 0;
    for (int x = p.x0; x < p.x1; ++x) impure += frame_at(image, p.y, x) < 0;
    EXPECT_GT(impure, (p.x1 - p.x0) / 10);
}

TEST_F(Sampling, AnExplicitBicubicIsTheDefaultsPrint) {
    const Image plain = print(job(Mode::RGB, ""), "plain.tif");
    const Image bicubic = print(job(Mode::RGB, "sampling:bicubic\nphase:0\n"), "bicubic.tif");
    EXPECT_TRUE(plain == bicubic);
}

TEST_F(Sampling, PhaseMovesTheLensBoundariesByItsShareOfALens) {
    const double period = 720 / 60.12;
    const fs::path at0 = job(Mode::L, "sampling:nearest\n");
    const Picture p = picture_of(at0);
    const std::vector<int> b0 = lens_boundaries(print(at0, "p0.tif"), p);
    const std::vector<int> b5 = lens_boundaries(print(job(Mode::L, "sampling:nearest\nphase:0.5\n"), "p5.tif"), p);
    ASSERT_GT(b0.size(), 900u);
    ASSERT_GT(b5.size(), 900u);
    // Each boundary's next one at phase 0.5 is half a lens to its right,
    // to the nearest column; the fitted lines are half a lens apart.
    for (const int b : b0) {
        const auto next = std::upper_bound(b5.begin(), b5.end(), b);
        if (next == b5.end()) continue;
        EXPECT_NEAR(*next - b, period / 2, 1.0) << b;
    }
    const double moved = std::fmod(fit(b5).second - fit(b0).second + 2 * period, period);
    EXPECT_NEAR(moved, period / 2, 0.2);
}

TEST_F(Sampling, AKeyOutsideItsValuesIsRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"sampling:cubic\n", "sampling"},
        {"sampling:nearest\nphase:1\n", "phase 1.0"},
        {"sampling:nearest\nphase:-0.1\n", "phase -0.1"},
        {"phase:0.5\n", "phase 0.5: a phase needs sampling nearest"},
    };
    for (const auto& [extra, message] : cases) {
        SCOPED_TRACE(extra);
        try {
            read_interlace_job_file(job(Mode::L, extra));
            ADD_FAILURE() << "not refused";
        } catch (const JobRefused& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace lenvra
