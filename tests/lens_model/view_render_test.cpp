// The view through a sheet: flat frames, moiré and a pitch-test grating.
#include "lens_model/view_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <functional>
#include <vector>

#include "image/row_source.h"

namespace lenvra {
namespace {

constexpr double kDensity = 600;  // 50 lpi is then a 12-pixel lens

// A print whose column x holds view floor(frac(x / pitch) * views): flat
// frames interlaced at `pitch` print pixels a lens, one level per view.
// Channel ch of view k holds level(k, ch).
Image interlaced(int width, int height, Mode mode, double pitch, int views,
                 const std::function<std::uint8_t(int, int)>& level) {
    Image print(width, height, mode);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double in_lens = (x + 0.5) / pitch - std::floor((x + 0.5) / pitch);
            const int k = std::min(views - 1, static_cast<int>(in_lens * views));
            for (int ch = 0; ch < print.channels(); ++ch) print.at(x, y, ch) = level(k, ch);
        }
    return print;
}

Image transposed(const Image& image) {
    Image out(image.height(), image.width(), image.mode());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            for (int ch = 0; ch < image.channels(); ++ch) out.at(y, x, ch) = image.at(x, y, ch);
    return out;
}

// An image read as a row source that checks the renderer's bands: in order
// from the top, never more than `largest` rows at once.
class CheckedRows : public RowSource {
public:
    CheckedRows(const Image& image, int largest) : image_(image), largest_(largest) {}
    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    Mode mode() const override { return image_.mode(); }
    void draw_rows(int y0, int y1, std::uint8_t* out, std::size_t stride,
                   const std::function<void()>&) const override {
        EXPECT_GE(y0, next_) << "rows read again or out of order";
        EXPECT_LE(y1 - y0, largest_);
        next_ = y1;
        for (int y = y0; y < y1; ++y) std::copy_n(image_.row(y), image_.row_bytes(), out + (y - y0) * stride);
    }
    int rows_read() const { return next_; }

private:
    const Image& image_;
    int largest_;
    mutable int next_ = 0;
};

struct Stats {
    double mean = 0, spread = 0;  // spread: the largest distance from the mean
};
Stats stats_of(const Image& image, int ch, int y0 = 0, int y1 = -1) {
    if (y1 < 0) y1 = image.height();
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < image.width(); ++x, ++n) sum += image.at(x, y, ch);
    Stats s{sum / n, 0};
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < image.width(); ++x) s.spread = std::max(s.spread, std::abs(image.at(x, y, ch) - s.mean));
    return s;
}

std::uint8_t frame_level(int k, int ch) { return static_cast<std::uint8_t>(std::abs(40 + 60 * k - 80 * ch)); }

TEST(ViewRender, EachViewShowsItsOwnFrameEverywhere) {
    const LensSheet vertical{.lpi = 50};
    const LensSheet horizontal{.lpi = 50, .direction = LensDirection::Horizontal};
    const struct {
        Mode mode;
        bool horizontal;
        bool banded;  // read through a row source in small bands
        int width;
    } cases[] = {
        {Mode::L, false, false, 300},   {Mode::RGB, false, true, 300}, {Mode::RGBA, false, false, 300},
        {Mode::L, true, true, 20},      {Mode::RGB, true, false, 20},  {Mode::L, false, true, 1201},
        {Mode::L, false, false, 37},
    };
    for (const auto& c : cases) {
        const Image flat = interlaced(1200, 96, c.mode, 12, 4, frame_level);
        const Image print = c.horizontal ? transposed(flat) : flat;
        const LensSheet& sheet = c.horizontal ? horizontal : vertical;
        for (int k = 0; k < 4; ++k) {
            const Viewer viewer{.angle_deg = view_angle_deg(sheet, k, 4)};
            Image seen;
            if (c.banded) {
                // About 40 print rows a band.
                CheckedRows rows(print, c.horizontal ? 1200 : 64);
                seen = render_view(PrintPixels{rows, kDensity, kDensity, print.row_bytes() * 40}, sheet, viewer,
                                   c.width);
                EXPECT_EQ(rows.rows_read(), print.height());
            } else {
                seen = render_view(print, kDensity, kDensity, sheet, viewer, c.width);
            }
            ASSERT_EQ(seen.mode(), c.mode);
            ASSERT_EQ(seen.width(), c.width);
            ASSERT_EQ(seen.height(), std::lround(c.width * double(print.height()) / print.width()));
            for (int ch = 0; ch < seen.channels(); ++ch) {
                const Stats s = stats_of(seen, ch);
                EXPECT_NEAR(s.mean, frame_level(k, ch), 2.0) << "view " << k << " channel " << ch;
                EXPECT_LE(s.spread, 3.0) << "view " << k << " channel " << ch;
            }
        }
    }
}

TEST(ViewRender, PictureKeepsThePrintsPhysicalAspect) {
    const Image print(600, 300, Mode::L, kWhite);
    const LensSheet sheet{.lpi = 50};
    // 600 x 300 pixels at 600 x 300 ppi: 1 inch square.
    EXPECT_EQ(render_view(print, 600, 300, sheet, Viewer{}, 100).height(), 100);
    EXPECT_EQ(render_view(print, 600, 600, sheet, Viewer{}, 100).height(), 50);
    EXPECT_EQ(render_view(print, 600, 600, sheet, Viewer{}, 1).height(), 1);
    EXPECT_THROW(render_view(print, 600, 600, sheet, Viewer{}, 0), std::invalid_argument);
    EXPECT_THROW(render_view(print, 0, 600, sheet, Viewer{}, 10), std::invalid_argument);
}

// Where a profile crosses `level` going down, and going up.
struct Crossings {
    std::vector<int> down, up;
};
Crossings crossings(const std::vector<int>& profile, int level) {
    Crossings c;
    for (std::size_t i = 1; i < profile.size(); ++i) {
        if (profile[i - 1] >= level && profile[i] < level) c.down.push_back(static_cast<int>(i));
        if (profile[i - 1] < level && profile[i] >= level) c.up.push_back(static_cast<int>(i));
    }
    return c;
}

void expect_period(const std::vector<int>& at, double period, double tolerance, int at_least) {
    ASSERT_GE(static_cast<int>(at.size()), at_least);
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], period, tolerance);
}

const auto ramp = [](int k, int) { return static_cast<std::uint8_t>(10 + 70 * k); };

TEST(ViewRender, CoarserSheetCyclesThroughTheFramesAtTheMoirePeriod) {
    // Print lenses of 12 pixels (0.508 mm), a sheet 2 % coarser: the frames
    // repeat every 1 / |1/0.508 - 1/0.51816| mm = 25.908 mm = 612 pixels,
    // the seen point moving a fiftieth of a lens from one lens to the next.
    const Image print = interlaced(2448 + 300, 8, Mode::L, 12, 4, ramp);
    const Image seen = render_view(print, kDensity, kDensity, LensSheet{.lpi = 50 / 1.02}, Viewer{}, print.width());
    std::vector<int> profile(seen.width());
    for (int x = 0; x < seen.width(); ++x) profile[x] = seen.at(x, 0);
    const Crossings c = crossings(profile, 115);
    const double lens_px = 12 * 1.02;
    expect_period(c.down, 612, lens_px, 4);
    expect_period(c.up, 612, lens_px, 4);
    // Within one period every frame is seen on its own, in order.
    std::vector<int> plateaus;  // levels held over 2 lenses or more
    for (int x = c.down[0], run = 0; x < c.down[0] + 612; ++x) {
        run = x > c.down[0] && profile[x] == profile[x - 1] ? run + 1 : 0;
        if (run == static_cast<int>(2 * lens_px) && (plateaus.empty() || plateaus.back() != profile[x]))
            plateaus.push_back(profile[x]);
    }
    EXPECT_EQ(plateaus, (std::vector<int>{10, 80, 150, 220}));
}

TEST(ViewRender, PitchTestIsMostUniformAtTheSheetsPitch) {
    // A grating of one dark quarter-lens line per lens, its pitch 46 to 54
    // lpi, 20 rows a pitch, 3 inches wide: a row whose pitch is 1 lpi off the
    // sheet's shows 3 moiré periods.
    const int labels = 9, band = 20, first_lpi = 46;
    Image print(1800, labels * band, Mode::L);
    for (int y = 0; y < print.height(); ++y) {
        const double pitch = kDensity / (first_lpi + y / band);
        for (int x = 0; x < print.width(); ++x) {
            const double in_lens = (x + 0.5) / pitch - std::floor((x + 0.5) / pitch);
            print.at(x, y) = in_lens < 0.25 ? 0 : 255;
        }
    }
    for (double sheet_lpi : {47.0, 50.0, 53.0}) {
        const Image seen = render_view(print, kDensity, kDensity, LensSheet{.lpi = sheet_lpi}, Viewer{}, 900);
        ASSERT_EQ(seen.height(), labels * band / 2);
        int most_uniform = -1;
        double least = 1e9;
        for (int b = 0; b < labels; ++b) {
            const Stats s = stats_of(seen, 0, b * band / 2 + 2, (b + 1) * band / 2 - 2);
            if (s.spread < least) least = s.spread, most_uniform = first_lpi + b;
        }
        EXPECT_NEAR(most_uniform, sheet_lpi, 1.0) << "sheet of " << sheet_lpi << " lpi";
    }
}

TEST(ViewRender, TurnedSheetTiltsTheMoire) {
    // A sheet at the print's pitch turned by 1°: the lens over a column moves
    // by a lens every 1 / tan 1° = 57.3 lenses down the print, so the frames
    // seen down one column cycle every 687.5 rows.
    const Image print = interlaced(240, 2400, Mode::L, 12, 4, ramp);
    const Image seen =
        render_view(print, kDensity, kDensity, LensSheet{.lpi = 50, .angle_deg = 1}, Viewer{}, print.width());
    std::vector<int> profile(seen.height());
    for (int y = 0; y < seen.height(); ++y) profile[y] = seen.at(120, y);
    const Crossings c = crossings(profile, 115);
    expect_period(c.down, 12 / std::tan(std::numbers::pi / 180), 14, 3);
    expect_period(c.up, 12 / std::tan(std::numbers::pi / 180), 14, 3);
}

}  // namespace
}  // namespace lenvra
