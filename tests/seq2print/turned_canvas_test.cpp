// The library's row forms for a canvas turned a quarter (lens lines along
// its rows): each equals the whole-image step on the transposed image,
// transposed back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "image/codecs.h"
#include "image/ops.h"
#include "seq2print/calibrate.h"
#include "seq2print/hairline_targets.h"
#include "seq2print/interlace.h"
#include "seq2print/turned_view_rows.h"
#include "test_images.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra {
namespace {

namespace fs = std::filesystem;
using toolkit::ScriptedToolkit;

Image transposed(const Image& image) {
    Image out(image.height(), image.width(), image.mode());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            for (int c = 0; c < image.channels(); ++c) out.at(y, x, c) = image.at(x, y, c);
    return out;
}

// The rows of `image` resampled down its columns, a row at a time.
Image resampled_down(const Image& image, const CenteredColumnResampler& cal) {
    Image out(image.width(), cal.out_height(), image.mode());
    const std::vector<std::uint8_t> white(image.row_bytes(), 255);
    std::vector<double> acc;
    for (int y = 0; y < out.height(); ++y) {
        const CenteredColumnResampler::Taps t = cal.taps(y);
        std::vector<const std::uint8_t*> rows;
        for (int k = 0; k < t.count; ++k)
            rows.push_back(t.rows[k] == CenteredColumnResampler::kWhiteRow ? white.data() : image.row(t.rows[k]));
        cal.blend(y, rows.data(), image.row_bytes(), out.row(y), acc);
    }
    return out;
}

TEST(CenteredColumnResampler, IsTheCalibrationOfTheTransposedImage) {
    // The calibration's edge cases down the columns: shrinks and widenings
    // with their rounded halves, an odd height, a ratio of exactly 1 (even:
    // unchanged; odd: the last row dropped), a shrink to half with many
    // taps, colour and alpha.
    const struct {
        int height;
        double ratio;
        Mode mode;
    } cases[] = {{10, 0.75, Mode::L},    {10, 0.5, Mode::L},   {14, 0.5, Mode::RGB}, {8, 1.25, Mode::L},
                 {11, 0.75, Mode::RGB},  {40, 1.0, Mode::L},   {41, 1.0, Mode::RGBA}, {301, 0.998, Mode::RGB},
                 {200, 0.51, Mode::L},   {97, 1.49, Mode::RGBA}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " rows at " + std::to_string(c.ratio) + " " + mode_name(c.mode));
        const Image image = testing::noise(23, c.height, c.mode, static_cast<unsigned>(c.height));
        const CenteredColumnResampler cal(c.height, 100, 100 * c.ratio);
        const Calibrated whole = calim_centered(transposed(image), 100, 100 * c.ratio);
        EXPECT_EQ(cal.rfactor(), whole.rfactor);
        EXPECT_EQ(cal.identity(), c.ratio == 1.0 && c.height % 2 == 0);
        ASSERT_EQ(cal.out_height(), whole.image.width());
        EXPECT_TRUE(resampled_down(image, cal) == transposed(whole.image));
    }
    EXPECT_THROW(CenteredColumnResampler(1, 100, 100), std::invalid_argument);
    EXPECT_THROW(CenteredColumnResampler(10, 100, 0), std::invalid_argument);
}

TEST(TargetRows, ALineAlongTheLensesIsTheTransposedCanvasColumn) {
    // Marks in wide and narrow margins, fractional steps, colour, a canvas
    // narrower than a target (clipped, the centre target pasted last).
    struct Case {
        Mode mode;
        int nim, cpw, cells, marginvp, nsteps;
        double a, d;
    };
    const Case cases[] = {{Mode::L, 4, 2, 30, 9, 7, 1, 1}, {Mode::RGB, 3, 1, 40, 12, 5, 1.5, 0.5},
                          {Mode::RGBA, 2, 3, 25, 2, 4, 2, 0.15}, {Mode::L, 4, 2, 5, 7, 7, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(mode_name(c.mode) + ", " + std::to_string(c.cells) + " cells");
        ScriptedToolkit tk;
        Interlace inter(50, c.nim, c.mode, 2.54, c.cells * 25.4 / 50, c.marginvp * 25.4 / 400, 50.0 * c.nim * c.cpw,
                        400, "int", c.nsteps, tk);
        // Lines of the turned canvas: its columns.
        const Image turned = transposed(inter.im);
        const TargetRows rows(inter, inter.im.width(), inter.im.height(), c.nsteps, c.a, c.d);
        inter.paste_targets(c.nsteps, c.a, c.d);
        const Image want = transposed(inter.im);
        int crossed = 0;
        for (int r = 0; r < turned.height(); ++r) {
            std::vector<std::uint8_t> line(turned.row(r), turned.row(r) + turned.row_bytes());
            rows.paste_along(line.data(), r);
            crossed += std::memcmp(line.data(), turned.row(r), line.size()) != 0;
            ASSERT_EQ(0, std::memcmp(line.data(), want.row(r), line.size())) << "line " << r;
        }
        EXPECT_GT(crossed, 0);
    }
}

TEST(WidthResampler, IsTheWidthPassOfAResize) {
    for (const Mode mode : {Mode::L, Mode::RGB, Mode::RGBA}) {
        for (const auto& [from, to] : {std::pair{30, 211}, std::pair{211, 30}, std::pair{7, 8}}) {
            const Image image = testing::noise(from, 5, mode, static_cast<unsigned>(from + to));
            const Image want = resize(image, to, 5, Filter::Bicubic);
            const WidthResampler widen(from, to);
            std::vector<std::uint8_t> row(want.row_bytes());
            for (int y = 0; y < 5; ++y) {
                widen.row(image.row(y), row.data(), image.channels());
                EXPECT_EQ(0, std::memcmp(row.data(), want.row(y), row.size())) << mode_name(mode) << " " << from;
            }
        }
    }
}

TEST(TurnedViewRows, EachViewIsTheTransposedFileResizedAsTheReaderDoes) {
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("lenvra_turned_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
    // Views of 236 x 126: file 1 narrower (kept resized down, widened row by
    // row), file 2 wider (kept resized), file 3 as wide (resized down only),
    // file 4 narrower of another width and mode.
    const Image files[] = {testing::noise(120, 300, Mode::RGB, 1), testing::noise(300, 90, Mode::L, 2),
                           testing::noise(236, 150, Mode::RGBA, 3), testing::noise(31, 236, Mode::L, 4)};
    SequenceFiles found{.files = {}, .width = 236, .height = 126};
    for (int i = 0; i < 4; ++i) {
        found.files.push_back(dir / (std::to_string(i + 1) + ".png"));
        write_png(files[i], found.files.back());
    }
    for (int readers : {1, 3}) {
        const TurnedViewRows kept(found, readers);
        ASSERT_EQ(kept.count(), 4);
        std::uint64_t whole = 0;
        for (int j = 0; j < 4; ++j) {
            SCOPED_TRACE("view " + std::to_string(j) + ", readers " + std::to_string(readers));
            const Image want = transposed(resize(transposed(files[j]), 126, 236, Filter::Bicubic));
            whole += want.size_bytes();
            ASSERT_EQ(kept.mode(j), want.mode());
            TurnedViewRows::Scratch scratch;
            for (int r = 0; r < kept.height(); ++r)
                ASSERT_EQ(0, std::memcmp(kept.row(j, r, scratch), want.row(r), want.row_bytes())) << "row " << r;
        }
        EXPECT_LT(kept.kept_bytes(), whole);
        EXPECT_EQ(kept.kept_bytes(), TurnedViewRows::kept_bytes(236, 126, 120, 3) +
                                         TurnedViewRows::kept_bytes(236, 126, 300, 1) +
                                         TurnedViewRows::kept_bytes(236, 126, 236, 4) +
                                         TurnedViewRows::kept_bytes(236, 126, 31, 1));
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace lenvra
