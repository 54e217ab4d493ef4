// Sampling "nearest": flat frames stay pure in every printed column (row,
// for horizontal lenses), the lens boundaries keep the exact pitch ppi /
// lpic (vppi / lpic down the print) over a whole print, and "phase" moves
// them; "bicubic" stays the calibration it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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
        write_frames(mode, 300, 3);
        std::ofstream(dir / "job.txt") << "seq:frames\nlpic:60.12\nppi:720\nfw:400\nfh:4\n" << extra;
        return dir / "job.txt";
    }
    // The same turned a quarter for horizontal lenses: 3 x 300 frames in a
    // 4 x 400 mm frame, the lenses counted down at vppi 720 (ppi 600 across).
    fs::path horizontal_job(Mode mode, const std::string& extra) {
        write_frames(mode, 3, 300);
        std::ofstream(dir / "job.txt") << "seq:frames\nlpic:60.12\nppi:600\nvppi:720\nfw:4\nfh:400\nlens:horizontal\n"
                                       << extra;
        return dir / "job.txt";
    }
    void write_frames(Mode mode, int width, int height) {
        fs::create_directories(dir / "frames");
        for (int k = 0; k < kFrames; ++k) {
            const std::string name = std::string(k < 9 ? "0" : "") + std::to_string(k + 1) + ".png";
            write_png(Image(width, height, mode, frame_colour(mode, k)), dir / "frames" / name);
        }
    }
    Image print(const fs::path& jobfile, const std::string& name) {
        std::ostringstream out, err;
        const int status = interlace_cli::run_interlace_cli({jobfile.string(), "-o", dir.text(name), "--quiet"},
                                                            out, err);
        EXPECT_EQ(status, 0) << err.str();
        return open_image(dir / name);
    }
};

// The frame (0-based) whose colour pixel (x, y) has, or -1.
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

// Where the views lie on the print, across the lens lines and along them.
struct Picture {
    bool horizontal = false;
    int y = 0;            // a line along the lenses through the middle of the views
    int x0 = 0, x1 = 0;   // printed pixels across the lenses inside the views, [x0, x1)
    int along0 = 0, along1 = 0;  // printed pixels along the lenses inside the views

    // The frame of the pixel `across` the lenses on line y.
    int frame(const Image& image, int across) const {
        return horizontal ? frame_at(image, across, y) : frame_at(image, y, across);
    }
};

Picture picture_of(const fs::path& jobfile) {
    const InterlaceJob job = read_interlace_job_file(jobfile);
    const InterlacePlan plan = plan_interlace(job, job.dir);
    Picture p;
    p.horizontal = job.horizontal();
    // Across the lenses: the views' lenses, calibrated; along: as laid.
    const std::int64_t offset = p.horizontal ? plan.ver_offset : plan.hor_offset;
    const std::int64_t along = p.horizontal ? plan.hor_offset : plan.ver_offset;
    const int cells = p.horizontal ? plan.view_height : plan.view_width;
    const int length = p.horizontal ? plan.view_width : plan.view_height;
    const double ratio = p.horizontal ? static_cast<double>(plan.final_height) / plan.canvas_height
                                      : static_cast<double>(plan.final_width) / plan.canvas_width;
    p.y = static_cast<int>(along) + length / 2;
    p.along0 = static_cast<int>(along);
    p.along1 = static_cast<int>(along) + length;
    p.x0 = static_cast<int>(std::ceil(offset * ratio)) + 2;
    p.x1 = static_cast<int>((offset + std::int64_t{cells} * plan.cs) * ratio) - 2;
    return p;
}

// Where one lens ends and the next begins: the views run from one end of
// the sequence to the other within a lens, so a jump from the last frame to
// the first (or back) is a lens boundary.
std::vector<int> lens_boundaries(const Image& image, const Picture& p) {
    std::vector<int> at;
    for (int x = p.x0 + 1; x < p.x1; ++x)
        if (std::abs(p.frame(image, x) - p.frame(image, x - 1)) == kFrames - 1) at.push_back(x);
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
        for (int x = p.x0; x < p.x1; ++x) impure += p.frame(image, x) < 0;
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
    for (int x = p.x0; x < p.x1; ++x) impure += p.frame(image, x) < 0;
    EXPECT_GT(impure, (p.x1 - p.x0) / 10);
}

// Horizontal lenses: the lens lines run along the rows, so a printed row of
// the picture belongs to one view row: the whole row is one frame's level,
// and the boundaries down the print keep the period vppi / lpic.
TEST_F(Sampling, HorizontalNearestKeepsEveryRowOneFramesLevelAtTheExactPitchDownThePrint) {
    const double period = 720 / 60.12;
    for (const Mode mode : {Mode::L, Mode::RGB}) {
        SCOPED_TRACE(mode == Mode::L ? "grey" : "RGB");
        const fs::path jobfile = horizontal_job(mode, "sampling:nearest\n");
        const Image image = print(jobfile, "nearest.tif");
        ASSERT_EQ(image.mode(), mode);
        const Picture p = picture_of(jobfile);
        ASSERT_TRUE(p.horizontal);
        ASSERT_GT(p.x1 - p.x0, 11000);  // 400 mm at 720 vppi, down the print
        ASSERT_LE(p.along1, image.width());
        int impure = 0, mixed = 0;
        for (int y = p.x0; y < p.x1; ++y) {
            const int k = frame_at(image, y, p.along0);
            impure += k < 0;
            for (int x = p.along0; x < p.along1; ++x) mixed += frame_at(image, y, x) != k;
        }
        EXPECT_EQ(impure, 0);
        EXPECT_EQ(mixed, 0);

        const std::vector<int> at = lens_boundaries(image, p);
        ASSERT_GT(at.size(), 900u);
        const auto [slope, intercept] = fit(at);
        EXPECT_NEAR(slope / period, 1.0, 1e-5) << slope;
        for (std::size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(at[i], intercept + slope * i, 1.0) << i;
    }
}

TEST_F(Sampling, HorizontalPhaseMovesTheLensBoundariesDownByItsShareOfALens) {
    const double period = 720 / 60.12;
    const fs::path at0 = horizontal_job(Mode::L, "sampling:nearest\n");
    const Picture p = picture_of(at0);
    const std::vector<int> b0 = lens_boundaries(print(at0, "p0.tif"), p);
    const std::vector<int> b5 =
        lens_boundaries(print(horizontal_job(Mode::L, "sampling:nearest\nphase:0.5\n"), "p5.tif"), p);
    ASSERT_GT(b0.size(), 900u);
    ASSERT_GT(b5.size(), 900u);
    for (const int b : b0) {
        const auto next = std::upper_bound(b5.begin(), b5.end(), b);
        if (next == b5.end()) continue;
        EXPECT_NEAR(*next - b, period / 2, 1.0) << b;
    }
    const double moved = std::fmod(fit(b5).second - fit(b0).second + 2 * period, period);
    EXPECT_NEAR(moved, period / 2, 0.2);
}

TEST_F(Sampling, HorizontalBicubicBlendsNeighbouringViewsDownThePrint) {
    const fs::path jobfile = horizontal_job(Mode::L, "");
    const Image image = print(jobfile, "bicubic.tif");
    const Picture p = picture_of(jobfile);
    int impure = 0;
    for (int y = p.x0; y < p.x1; ++y) impure += p.frame(image, y) < 0;
    EXPECT_GT(impure, (p.x1 - p.x0) / 10);
}

// A row of `image` is one value from column x0 to x1.
bool uniform(const Image& image, int y, int x0, int x1) {
    const std::size_t ch = static_cast<std::size_t>(image.channels());
    const std::uint8_t* row = image.row(y);
    for (int x = x0 + 1; x < x1; ++x)
        if (std::memcmp(row + x * ch, row + x0 * ch, ch) != 0) return false;
    return true;
}

// With horizontal lenses the hairline targets run along the top and the
// bottom edges, as wide as the print: each of their rows is one level from
// the left margin to the right one (the picture's rows are the frame's
// level between the margins' grating), with the centre marks at both ends.
TEST_F(Sampling, HorizontalTargetsLieAlongTheTopAndTheBottomEdges) {
    for (const char* sampling : {"bicubic", "nearest"}) {
        SCOPED_TRACE(sampling);
        const fs::path jobfile =
            horizontal_job(Mode::L, std::string("sampling:") + sampling + "\ntpos:ext\nnsteps:5\nmarginv:3\n");
        const Image image = print(jobfile, "targets.tif");
        const InterlaceJob job = read_interlace_job_file(jobfile);
        const InterlacePlan plan = plan_interlace(job, job.dir);
        ASSERT_EQ(image.width(), plan.final_width);
        ASSERT_EQ(image.height(), plan.final_height);
        const int w = image.width(), h = image.height();
        const int band = plan.tpatw - 2;  // a target's rows, to within the calibration
        const int cmh = plan.marginvp / 3;
        ASSERT_GT(cmh, 0);
        int black_ends = 0, black_rows = 0;
        for (int k = 0; k < band; ++k) {
            for (const int y : {k, h - 1 - k}) {
                EXPECT_TRUE(uniform(image, y, cmh, w - cmh)) << y;
                black_rows += image.row(y)[w / 2] == 0;
                // A centre mark: black at both ends where the target is not.
                const bool marked = image.row(y)[0] == 0 && image.row(y)[w - 1] == 0 && image.row(y)[w / 2] != 0;
                black_ends += marked;
            }
        }
        EXPECT_GT(black_rows, 0);
        EXPECT_GT(black_ends, 0);
        // The picture between them: the margins' grating beside the frame's
        // level (pure with "nearest"; blended levels can meet by chance).
        if (std::string(sampling) != "nearest") continue;
        const Picture p = picture_of(jobfile);
        int uniform_rows = 0;
        for (int y = p.x0; y < p.x1; ++y)
            if (std::abs(y - h / 2) > plan.tpatw) uniform_rows += uniform(image, y, cmh, w - cmh);
        EXPECT_EQ(uniform_rows, 0);
    }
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
        {"lens:Horizontal\n", "lens \"Horizontal\": must be"},
        {"lens:horizontal\nphase:0.5\n", "phase 0.5: a phase needs sampling nearest"},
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
