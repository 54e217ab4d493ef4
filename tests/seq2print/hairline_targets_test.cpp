#include "seq2print/hairline_targets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "image/ops.h"
#include "seq2print/calibrate.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra {
namespace {

using toolkit::ScriptedToolkit;

// A canvas of `cells` cells of nim * cpw pixels (lpic 50), 40 rows of frame
// at 400 pixels per inch and `marginvp` rows of margin above and below.
struct Canvas {
    ScriptedToolkit tk;
    Interlace inter;
    Canvas(int nim, int cpw, int cells, int marginvp)
        : inter(50, nim, Mode::L, 2.54, cells * 25.4 / 50, marginvp * 25.4 / 400, 50.0 * nim * cpw, 400, "int", 7,
                tk) {}
};

// The target as interlaced and calibrated, with black centre marks of
// mark_w x mark_h at mark_x, top and bottom.
Image marked_target(const Interlace& inter, int nsteps, double a, double d, std::int64_t mark_x, std::int64_t mark_w,
                    std::int64_t mark_h) {
    const Sequence views = target_seq(inter, nsteps, a, d);
    const int pat_cs = inter.cpw * nsteps;
    Image pattern(pat_cs * views.front().width(), inter.im.height(), inter.mode, kWhite);
    interlace(pattern, views, inter.cpw, 0, 0);
    Image out = calim_centered(pattern, pat_cs, inter.cs).image;
    fill(out, Box{mark_x, 0, mark_x + mark_w, mark_h}, kBlack);
    fill(out, Box{mark_x, out.height() - mark_h, mark_x + mark_w, out.height()}, kBlack);
    return out;
}

TEST(TargetFraction, NearestFractionWithDenominatorUpToTen) {
    const struct {
        double d;
        long long num, den;
    } cases[] = {
        {1, 1, 1},      {2, 2, 1},     {0.5, 1, 2},      {0.25, 1, 4},    {0.1, 1, 10},
        {0.3333, 1, 3}, {0.15, 1, 7},  {1.25, 5, 4},     {0.05, 0, 1},    {0.95, 1, 1},
        {0.051, 1, 10}, {0.45, 4, 9},  {3.14159, 22, 7}, {-0.15, -1, 7},  {-0.5, -1, 2},
        {0, 0, 1},      {1e-05, 0, 1}, {2.55, 23, 9},    {123.456, 1111, 9}, {7, 7, 1},
    };
    for (const auto& c : cases) {
        const TargetFraction f = target_fraction(c.d);
        EXPECT_EQ(f.scaled_d, c.num) << c.d;
        EXPECT_EQ(f.fac, c.den) << c.d;
    }
    EXPECT_THROW(target_fraction(std::numeric_limits<double>::infinity()), std::invalid_argument);
}

TEST(HairlineTarget, SevenStepsOfOneColumnOnCellsOfEight) {
    Canvas canvas(4, 2, 30, 9);
    const Interlace& inter = canvas.inter;
    ASSERT_EQ(inter.cs, 8.0);
    const int h = inter.im.height();
    ASSERT_EQ(h, 58);

    // View i: 7 columns, black in column i only.
    const Sequence views = target_seq(inter, 7, 1, 1);
    ASSERT_EQ(views.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        Image want(7, h, Mode::L, kWhite);
        fill(want, Box{i, 0, i + 1, h}, kBlack);
        EXPECT_EQ(views[i], want) << "view " << i;
    }

    // Interlaced: cell k (14 pixels) black in its k-th view column (2 pixels).
    Image pattern(98, h, Mode::L, kWhite);
    interlace(pattern, views, 2, 0, 0);
    for (int x = 0; x < 98; ++x) {
        const int k = x / 14;
        EXPECT_EQ(pattern.at(x, 5), (x % 14) / 2 == k ? 0 : 255) << x;
    }

    const HairlineTarget t = target(inter, 7, 1, 1);
    EXPECT_EQ(t.image.width(), 56);
    EXPECT_EQ(t.image.height(), h);
    EXPECT_EQ(t.rfactor, 56.0 / 98.0);
    EXPECT_EQ(t.image, marked_target(inter, 7, 1, 1, 24, 8, 3));
}

TEST(HairlineTarget, CentreMarksWidenToSitInTheMiddle) {
    // Cells of 3: the 49-pixel target becomes 20 wide; 20 - 3 is odd, so the
    // marks are 4 wide at x = 8.
    Canvas canvas(3, 1, 30, 9);
    ASSERT_EQ(canvas.inter.cs, 3.0);
    const HairlineTarget t = target(canvas.inter, 7, 1, 1);
    ASSERT_EQ(t.image.width(), 20);
    EXPECT_EQ(t.image, marked_target(canvas.inter, 7, 1, 1, 8, 4, 3));
}

TEST(HairlineTarget, NoCentreMarksWithoutThreeMarginRows) {
    for (int marginvp : {0, 2}) {
        Canvas canvas(4, 2, 30, marginvp);
        ASSERT_EQ(canvas.inter.marginvp, marginvp);
        EXPECT_EQ(target(canvas.inter, 7, 1, 1).image, marked_target(canvas.inter, 7, 1, 1, 0, 0, 0));
    }
}

TEST(HairlineTarget, StepBelowAHalfTenthStaysInColumnZero) {
    // 0.05 is 0/1: width 1 + 20 * 0.05 = 2 columns, hairline in column 0 throughout.
    Canvas canvas(4, 2, 30, 0);
    const int h = canvas.inter.im.height();
    Image want(2, h, Mode::L, kWhite);
    fill(want, Box{0, 0, 1, h}, kBlack);
    const Sequence views = target_seq(canvas.inter, 21, 1, 0.05);
    ASSERT_EQ(views.size(), 21u);
    for (const Image& v : views) EXPECT_EQ(v, want);
}

TEST(HairlineTarget, FractionalStepIsDrawnLargerAndShrunk) {
    Canvas canvas(4, 2, 30, 0);
    const int h = canvas.inter.im.height();
    // 0.15 is 1/7: drawn 7 times larger, 13 columns (7 x 1.9) with a hairline
    // of 7 moving by 1, shrunk to 1 column (width 1 + 6 x 0.15).
    const Sequence views = target_seq(canvas.inter, 7, 1, 0.15);
    ASSERT_EQ(views.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        Image drawn(13, h, Mode::L, kWhite);
        fill(drawn, Box{i, 0, i + 7, h}, kBlack);
        EXPECT_EQ(views[i], resize(drawn, 1, h, Filter::Bicubic)) << "view " << i;
    }

    // 0.5 is 1/2: the hairline moves by half a column per view, as grey levels.
    const Sequence half = target_seq(canvas.inter, 3, 1, 0.5);
    ASSERT_EQ(half.size(), 3u);
    for (const Image& v : half) ASSERT_EQ(v.width(), 2);
    EXPECT_LT(half[0].at(0, 0), half[0].at(1, 0));
    EXPECT_EQ(half[2], mirror(half[0]));
    EXPECT_EQ(half[1].at(0, 0), half[1].at(1, 0));
    EXPECT_GT(half[1].at(0, 0), 0);
    EXPECT_LT(half[1].at(0, 0), 255);
}

struct PasteCase {
    int cells;  // canvas width in cells of 8 pixels
    std::int64_t right, centre;
};

TEST(PasteTargets, LeftRightAndCentreOnWholeCells) {
    // Target 56 wide. 30 cells: right at 184, centre trunc(92 / 8) * 8 = 88.
    // 5 cells: right at -16, centre -8. 6 cells: right at -8, centre
    // trunc(-0.5) * 8 = 0 (toward zero, not down).
    const PasteCase cases[] = {{30, 184, 88}, {5, -16, -8}, {6, -8, 0}, {7, 0, 0}};
    for (const auto& c : cases) {
        Canvas canvas(4, 2, c.cells, 9);
        Interlace& inter = canvas.inter;
        const Image t = target(inter, 7, 1, 1).image;
        ASSERT_EQ(t.width(), 56);
        Image want = inter.im;
        paste(want, t, 0, 0);
        paste(want, t, c.right, 0);
        paste(want, t, c.centre, 0);
        inter.paste_targets(7, 1, 1);
        EXPECT_EQ(inter.im, want) << c.cells << " cells";
        EXPECT_EQ(inter.im.width(), c.cells * 8);
    }
}

TEST(TargetRows, EveryCanvasRowIsThePastedCanvasRow) {
    // Marks in wide and narrow margins, fractional steps, colour, a canvas
    // narrower than a target (clipped, the centre target pasted last).
    struct Case {
        Mode mode;
        int nim, cpw, cells, marginvp, nsteps;
        double a, d;
    };
    const Case cases[] = {{Mode::L, 4, 2, 30, 9, 7, 1, 1},      {Mode::RGB, 3, 1, 40, 12, 5, 1.5, 0.5},
                          {Mode::RGBA, 2, 3, 25, 2, 4, 2, 0.15}, {Mode::L, 4, 2, 5, 7, 7, 1, 1},
                          {Mode::RGB, 6, 1, 9, 0, 9, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(mode_name(c.mode) + ", " + std::to_string(c.cells) + " cells, margin " +
                     std::to_string(c.marginvp));
        ScriptedToolkit tk;
        Interlace inter(50, c.nim, c.mode, 2.54, c.cells * 25.4 / 50, c.marginvp * 25.4 / 400, 50.0 * c.nim * c.cpw,
                        400, "int", c.nsteps, tk);
        const Image background = inter.im;
        inter.paste_targets(c.nsteps, c.a, c.d);
        const TargetRows rows(inter, inter.im.width(), inter.im.height(), c.nsteps, c.a, c.d);
        for (int y = 0; y < inter.im.height(); ++y) {
            std::vector<std::uint8_t> row(background.row(y), background.row(y) + background.row_bytes());
            rows.paste(row.data(), y);
            ASSERT_EQ(0, std::memcmp(row.data(), inter.im.row(y), row.size())) << "row " << y;
        }
    }
}

TEST(PasteTargets, NeedsAWholeCellSize) {
    Canvas canvas(4, 2, 30, 9);
    canvas.inter.calibrate(50.3, 400);
    EXPECT_THROW(canvas.inter.paste_targets(7, 1, 1), std::logic_error);
}

}  // namespace
}  // namespace lenvra
