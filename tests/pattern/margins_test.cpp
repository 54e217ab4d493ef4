// The alignment margins: stripe cells, the margin target, the three target
// positions and the placement of the annotated image.
#include <gtest/gtest.h>
#include <omp.h>

#include "image/ops.h"
#include "numbers/rounding.h"
#include "pattern/margin_stripes.h"
#include "pattern/margin_target.h"
#include "support/staged_margins.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra {
namespace {

TEST(StripeCell, WhiteBlackWhiteTable) {
    const int table[][3] = {{2, 0, 2},  {3, 1, 1},  {4, 1, 2},   {6, 2, 2},
                            {10, 2, 6}, {14, 4, 6}, {18, 4, 10}, {28, 7, 14}};
    for (const auto& row : table) {
        const StripeCell s = stripe_cell(row[0]);
        EXPECT_EQ(s.nw, row[1]) << "cs " << row[0];
        EXPECT_EQ(s.nb, row[2]) << "cs " << row[0];
    }
}

// The target as described, drawn at full height and pasted image by image.
Image reference_target(int height, int cmh, int cell_size, int nsteps, Mode mode) {
    const int width = cell_size * nsteps;
    Image out(width, height, mode, kWhite);
    const int delta = cell_size, lwidth = 2 * nsteps, draw_cell_size = nsteps * delta,
              half_lwidth = lwidth / 2;
    const Image full_line(lwidth, height, mode, kBlack);
    const Image half_line(half_lwidth, height, mode, kBlack);
    for (int i = 0; i < nsteps; ++i) {
        Image cell(draw_cell_size, height, mode, kWhite);
        if (i == 0)
            paste(cell, half_line, 0, 0);
        else if (i == nsteps - 1)
            paste(cell, half_line, draw_cell_size - half_lwidth, 0);
        else
            paste(cell, full_line, i * delta - half_lwidth, 0);
        paste(out, resize(cell, cell_size, height, Filter::Bicubic), i * cell_size, 0);
    }
    const int mark_w = cell_size + ((width - cell_size) % 2 != 0 ? 1 : 0);
    const int mark_h = cmh < 0 ? height : cmh;
    const int col = (width - mark_w) / 2;
    const Image mark(mark_w, mark_h, mode, kBlack);
    paste(out, mark, Box{col, 0, col + mark_w, mark_h});
    paste(out, mark, Box{col, height - mark_h, col + mark_w, height});
    return out;
}

TEST(Target, EqualsTheFullHeightDrawing) {
    struct Case {
        int height, cmh, cell_size, nsteps;
        Mode mode;
    };
    const Case cases[] = {{60, 12, 28, 15, Mode::L},  {33, -1, 5, 4, Mode::L}, {20, 0, 18, 9, Mode::RGB},
                          {17, 5, 6, 7, Mode::RGBA},  {9, 3, 2, 15, Mode::L},  {12, 4, 10, 1, Mode::L},
                          {40, 10, 36, 19, Mode::L},
                          // Wide drawings (long lines of weights, windows
                          // meeting the line in several cells), an even step
                          // count and colour modes.
                          {3, 1, 140, 71, Mode::L},   {5, -1, 50, 26, Mode::L}, {4, 2, 30, 21, Mode::RGBA},
                          {3, 1, 3, 40, Mode::RGB}};
    for (const Case& c : cases) {
        const Image got = target(c.height, c.cmh, c.cell_size, c.nsteps, c.mode);
        ASSERT_EQ(got.width(), c.cell_size * c.nsteps);
        ASSERT_EQ(got.height(), c.height);
        EXPECT_TRUE(got == reference_target(c.height, c.cmh, c.cell_size, c.nsteps, c.mode))
            << "cs " << c.cell_size << " nsteps " << c.nsteps << " mode " << mode_name(c.mode);
    }
}

TEST(Target, WorkedExampleLinesAndCentreMarks) {
    const Image t = target(676, 69, 28, 15, Mode::L);
    ASSERT_EQ(t.width(), 420);
    ASSERT_EQ(t.height(), 676);
    // Centre marks 28 x 69 at x 196: rows 0 to 68 and 607 to 675.
    for (int x = 196; x < 224; ++x) {
        EXPECT_EQ(t.at(x, 0), 0);
        EXPECT_EQ(t.at(x, 68), 0);
        EXPECT_EQ(t.at(x, 607), 0);
        EXPECT_EQ(t.at(x, 675), 0);
    }
    EXPECT_NE(t.at(195, 0), 0);
    EXPECT_NE(t.at(224, 0), 0);
    // Below the marks the middle cell shows its line like every cell: the
    // darkest column of cell i lies about i * 28 / 15 pixels from its left edge.
    for (int i = 0; i < 15; ++i) {
        int darkest = 0;
        for (int x = 1; x < 28; ++x)
            if (t.at(i * 28 + x, 300) < t.at(i * 28 + darkest, 300)) darkest = x;
        EXPECT_NEAR(darkest, i * 28.0 / 15, 1.0) << "cell " << i;
        EXPECT_LT(t.at(i * 28 + darkest, 300), 128) << "cell " << i;
    }
    // Every row outside the marks is the same.
    for (int x = 0; x < 420; ++x) EXPECT_EQ(t.at(x, 69), t.at(x, 606));
}

TEST(Target, OddWidthMinusCellGivesWiderMarks) {
    // width 20, 20 - 5 odd: marks 6 wide at column 7, over rows 0 to 2 and 7 to 9.
    const Image t = target(10, 3, 5, 4, Mode::L);
    const Image unmarked = target(10, 0, 5, 4, Mode::L);
    for (int y : {0, 2, 7, 9})
        for (int x = 0; x < 20; ++x) {
            if (x >= 7 && x < 13)
                EXPECT_EQ(t.at(x, y), 0) << x << "," << y;
            else
                EXPECT_EQ(t.at(x, y), unmarked.at(x, y)) << x << "," << y;
        }
    for (int x = 0; x < 20; ++x) EXPECT_EQ(t.at(x, 5), unmarked.at(x, 5));
    // The full height when cmh is negative.
    const Image full = target(10, -1, 5, 4, Mode::L);
    for (int y = 0; y < 10; ++y) EXPECT_EQ(full.at(7, y) + full.at(12, y), 0);
}

TEST(Target, SingleStepCarriesOnlyAHalfLine) {
    const Image t = target(8, 0, 10, 1, Mode::L);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(t.at(0, y), 0);
        for (int x = 1; x < 10; ++x) EXPECT_EQ(t.at(x, y), 255);
    }
}

// A recognisable annotated image on an Interlace whose cell size is whole.
Interlace canvas_with(const Image& im, int ncells, toolkit::ScriptedToolkit& tk) {
    // 700 ppi, 25 lpi, 28 views: cells of 28 pixels.
    Interlace inter(25, 28, im.mode(), 10, 20, 0, 700, 700, "int", 15, tk);
    inter.im = im;
    inter.ncells = ncells;
    return inter;
}

TEST(AddMargins, WorkedExampleSizesAndPositions) {
    toolkit::ScriptedToolkit tk;
    const Image annotated(11200, 400, Mode::L, Color::grey(100));
    Interlace inter = canvas_with(annotated, 400, tk);
    add_margins(inter, 138, 15, 69, 15);
    const Image& b = inter.im;
    ASSERT_EQ(b.width(), 12040);
    ASSERT_EQ(b.height(), 676);
    EXPECT_EQ(inter.ncells, 430);

    // The annotated image in the box (420, 138, 11620, 538).
    EXPECT_EQ(b.at(420, 138), 100);
    EXPECT_EQ(b.at(11619, 537), 100);
    EXPECT_NE(b.at(419, 138), 100);
    EXPECT_NE(b.at(11620, 138), 100);
    EXPECT_NE(b.at(420, 137), 100);
    EXPECT_NE(b.at(420, 538), 100);

    // Targets at x 0, 11620 and 5796 (5810 lowered to whole cells).
    const Image t = target(676, 69, 28, 15, Mode::L);
    for (int x0 : {0, 11620, 5796})
        for (int y : {0, 100, 137, 538, 675})
            for (int x = 0; x < 420; ++x) ASSERT_EQ(b.at(x0 + x, y), t.at(x, y)) << x0 << " " << x << "," << y;

    // Stripes elsewhere: 7 white, 14 black, 7 white per cell, from x 420 on.
    for (int y : {0, 137, 538, 675})
        for (int x = 420; x < 5796; ++x) {
            const int k = x % 28;
            ASSERT_EQ(b.at(x, y), (k < 7 || k >= 21) ? 255 : 0) << x << "," << y;
        }
}

TEST(AddMargins, NoMarginHeightHidesTheCentreTarget) {
    toolkit::ScriptedToolkit tk;
    const Image annotated(28 * 40, 30, Mode::L, Color::grey(77));
    Interlace inter = canvas_with(annotated, 40, tk);
    add_margins(inter, 0, 15, 0, 15);
    const Image& b = inter.im;
    ASSERT_EQ(b.width(), 28 * 70);
    ASSERT_EQ(b.height(), 30);
    EXPECT_EQ(inter.ncells, 70);
    const Image t = target(30, 0, 28, 15, Mode::L);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 420; ++x) {
            ASSERT_EQ(b.at(x, y), t.at(x, y));
            ASSERT_EQ(b.at(b.width() - 420 + x, y), t.at(x, y));
        }
        for (int x = 420; x < b.width() - 420; ++x) ASSERT_EQ(b.at(x, y), 77);
    }
}

TEST(AddMargins, ColourModesRepeatTheStripeInEveryChannel) {
    for (Mode mode : {Mode::RGB, Mode::RGBA}) {
        toolkit::ScriptedToolkit tk;
        const Image annotated(28 * 20, 10, mode, Color::rgb(10, 20, 30, 40));
        Interlace inter = canvas_with(annotated, 20, tk);
        add_margins(inter, 5, 15, 2, 15);
        const Image& b = inter.im;
        ASSERT_EQ(b.mode(), mode);
        ASSERT_EQ(b.width(), 28 * 50);
        ASSERT_EQ(b.height(), 20);
        // Between the side and centre targets, above the image: stripes.
        const int x_white = 420 + 28 * 1 + 3, x_black = 420 + 28 * 1 + 10;
        for (int c = 0; c < b.channels(); ++c) {
            EXPECT_EQ(b.at(x_white, 0, c), 255) << mode_name(mode) << " channel " << c;
            EXPECT_EQ(b.at(x_black, 0, c), 0) << mode_name(mode) << " channel " << c;
            EXPECT_EQ(b.at(500, 5, c), annotated.at(0, 0, c));
        }
    }
}

TEST(PasteTargets, CentreSitsHalfACellLeftWhenTheCellCountIsOdd) {
    // W - w = 30 - 6 = 24 = 8 cells of 3: centre at 12. W - w = 33 - 6 = 27
    // = 9 cells: 13.5 truncates to 13, lowered to 12.
    const Image t(6, 4, Mode::L, Color::grey(9));
    for (const auto& [W, centre] : {std::pair{30, 12}, std::pair{33, 12}}) {
        Image back(W, 4, Mode::L, kWhite);
        paste_targets(back, t, 3);
        EXPECT_EQ(back.at(0, 0), 9);
        EXPECT_EQ(back.at(W - 1, 0), 9);
        EXPECT_EQ(back.at(centre, 0), 9);
        EXPECT_EQ(back.at(centre + 5, 0), 9);
        EXPECT_EQ(back.at(centre - 1, 0), 255);
        EXPECT_EQ(back.at(centre + 6, 0), 255);
    }
}

TEST(AddMargins, SameBytesForOneAndTwoThreads) {
    toolkit::ScriptedToolkit tk;
    Image annotated(28 * 300, 900, Mode::L);
    for (int y = 0; y < annotated.height(); ++y)
        for (int x = 0; x < annotated.width(); ++x) annotated.at(x, y) = static_cast<std::uint8_t>(x ^ y);
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    Interlace one = canvas_with(annotated, 300, tk);
    add_margins(one, 70, 15, 35, 15);
    omp_set_num_threads(2);
    Interlace two = canvas_with(annotated, 300, tk);
    add_margins(two, 70, 15, 35, 15);
    omp_set_num_threads(threads);
    EXPECT_TRUE(one.im == two.im);
}

TEST(AddMargins, NeedsTheAnnotatedCellCount) {
    toolkit::ScriptedToolkit tk;
    Interlace inter(25, 28, Mode::L, 10, 20, 0, 700, 700, "int", 15, tk);
    EXPECT_THROW(add_margins(inter, 10, 15, 5, 15), std::logic_error);
}

}  // namespace
}  // namespace lenvra
