// The reader's geometry of a pattern against the pattern the job prints: its
// ruler ticks must lie where the printed ticks are, in both modes.
#include "pattern_readpitch_cli/reader_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "image/image.h"
#include "support/photo/pitch_photo.h"

namespace lenvra::test {
namespace {

struct GeometryCase {
    double ppi, lpic, scale;
    const char* mode;
    const char* theme;
};

class ReaderGeometry : public ::testing::TestWithParam<GeometryCase> {};

std::uint8_t grey_at(const Image& image, double x, double y) {
    return image.row(static_cast<int>(std::floor(y)))[static_cast<int>(std::floor(x))];
}

// Every normal tick's middle row is black across the middle of its length,
// and the rows halfway to the next tick are white there.
TEST_P(ReaderGeometry, RulerTicksLieOnThePrintedTicks) {
    const GeometryCase c = GetParam();
    PrintJob job;
    job.ppi = c.ppi, job.lpic = c.lpic, job.scale = c.scale, job.mode = c.mode, job.theme = c.theme;
    job.fw = 100, job.fh = 70;
    const PatternPrint print = make_print(job);
    const pitch::PitchTestGeometry& g = print.geometry;
    ASSERT_EQ(print.image.mode(), Mode::L);
    ASSERT_GE(g.ticks.size(), 3u);
    const double x0 = g.ruler_left + 0.15 * g.normal_tick_length, x1 = g.ruler_left + 0.85 * g.normal_tick_length;
    ASSERT_GE(x0, 0);
    ASSERT_LT(x1, print.image.width());
    // The ticks come as the passes make them, upward and downward from the
    // centre row: taken from top to bottom.
    std::vector<pitch::RulerTick> ticks = g.ticks;
    std::sort(ticks.begin(), ticks.end(), [](const auto& a, const auto& b) { return a.row < b.row; });
    int checked = 0;
    for (std::size_t i = 0; i + 1 < ticks.size(); ++i) {
        const pitch::RulerTick& t = ticks[i];
        if (t.bold || ticks[i + 1].bold) continue;
        const double middle = t.row + (g.line_thickness - 1) / 2.0;
        const double between = 0.5 * (t.row + ticks[i + 1].row) + (g.line_thickness - 1) / 2.0;
        if (ticks[i + 1].row - t.row < 2 * g.line_thickness) continue;
        for (double x = x0; x <= x1; x += (x1 - x0) / 8) {
            EXPECT_LT(grey_at(print.image, x, middle), 64) << "tick at row " << t.row << ", column " << x;
            EXPECT_GT(grey_at(print.image, x, between), 192) << "between ticks at row " << between << ", column " << x;
        }
        ++checked;
    }
    EXPECT_GE(checked, 3);
}

// Across every label line's middle row, the columns the geometry puts
// mid-white and mid-black in its dashes differ as white from black (but
// where a centre column blanks them).
TEST_P(ReaderGeometry, LabelLinesAndTheirDashesLieOnThePrintedOnes) {
    const GeometryCase c = GetParam();
    PrintJob job;
    job.ppi = c.ppi, job.lpic = c.lpic, job.scale = c.scale, job.mode = c.mode, job.theme = c.theme;
    job.fw = 100, job.fh = 70;
    const PatternPrint print = make_print(job);
    const pitch::PitchTestGeometry& g = print.geometry;
    ASSERT_GE(g.label_lines.size(), 3u);
    ASSERT_GT(g.dash_white, 2);
    ASSERT_GT(g.dash_period - g.dash_white, 2);
    int dashes = 0, told = 0;
    for (const pitch::LabelLine& l : g.label_lines) {
        const double middle = l.row + (g.line_thickness - 1) / 2.0;
        for (double X = g.pattern_left; X + g.dash_period <= g.pattern_right; X += g.dash_period) {
            const int white = grey_at(print.image, X + g.dash_white / 2, middle);
            const int black = grey_at(print.image, X + (g.dash_white + g.dash_period) / 2, middle);
            ++dashes;
            told += white - black > 128;
        }
    }
    ASSERT_GT(dashes, 0);
    EXPECT_GE(told * 10, dashes * 8) << told << " of " << dashes << " dashes where the geometry puts them";
}

INSTANTIATE_TEST_SUITE_P(Jobs, ReaderGeometry,
                         ::testing::Values(GeometryCase{300, 60, 0.3, "edge", "bright"},
                                           GeometryCase{300, 40, 0.3, "center", "dark"},
                                           GeometryCase{720, 60, 0.2, "center", "bright"},
                                           GeometryCase{1440, 30, 0.4, "center", "bright"},
                                           GeometryCase{1440, 60, 0.2, "edge", "dark"}),
                         [](const auto& info) {
                             const GeometryCase& c = info.param;
                             return std::to_string(static_cast<int>(c.ppi)) + "ppi_" + c.mode + "_" + c.theme;
                         });

}  // namespace
}  // namespace lenvra::test
