/*
 * Checks the calibration of interlaced canvases: each half of an image is rescaled from its own
 * density to the print density, outward from the centre line. The expected pixels come from a slow
 * reference that literally pads, resizes, crops and joins, and the results of calim,
 * calim_centered and Interlace::calibrate are compared with it exactly, without tolerances. Inputs
 * are noise images with fixed seeds or plain black ones. Further tests pin down the rounding of
 * widths and factors, the independence of the halves, the thread count and the rejected arguments.
 */
#include "seq2print/calibrate.h"

#include <omp.h>

#include <gtest/gtest.h>

#include "image/ops.h"
#include "numbers/rounding.h"
#include "seq2print/interlace.h"
#include "seq2print/test_images.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra {
namespace {

using testing::noise;
using toolkit::ScriptedToolkit;

// Calibration done literally with the image library: pad with white to twice
// the width, resize, crop; split, mirror, resample and join.
Calibrated calim_by_padding(const Image& half, double interden, double printden) {
    const double ratio = printden / interden;
    const std::int64_t p1 = 2 * static_cast<std::int64_t>(half.width());
    // Rounding is done on the doubled width, so the factor returned below is p2 / p1 and not the
    // ratio asked for. A half of 5 columns at 0.75 gives p1 = 10, p2 = round(7.5) = 8 and a factor
    // of 0.8.
    const std::int64_t p2 = round_to_int(static_cast<double>(p1) * ratio);
    Image padded(static_cast<int>(p1), half.height(), half.mode(), kWhite);
    paste(padded, half, 0, 0);
    const Image resized = resize(padded, static_cast<int>(p2), half.height(), Filter::Bicubic);
    // Rounded separately from p2, so it need not be p2 / 2: a half of 5530 at 700 / 708.4 has p2 =
    // 10929 but keeps 5464 columns.
    const std::int64_t kept = round_to_int(half.width() * ratio);
    return {crop(resized, Box{0, 0, kept, half.height()}), static_cast<double>(p2) / static_cast<double>(p1)};
}

// The left half is mirrored before and after scaling, so that in both halves the centre line is
// column 0 and the white padding lies beyond the outer edge. Padding at the centre instead would
// bleed white into the join.
Calibrated calim_centered_by_padding(const Image& inter, double interden, double printden) {
    const int w = inter.width() - inter.width() % 2;
    const int h = inter.height();
    const int center = w / 2;
    const Calibrated left = calim_by_padding(mirror(crop(inter, Box{0, 0, center, h})), interden, printden);
    const Calibrated right = calim_by_padding(crop(inter, Box{center, 0, w, h}), interden, printden);
    Image joined(left.image.width() + right.image.width(), h, inter.mode(), kWhite);
    paste(joined, mirror(left.image), 0, 0);
    paste(joined, right.image, left.image.width(), 0);
    // Both halves have w / 2 columns and so the same factor; either could be returned.
    return {joined, right.rfactor};
}

TEST(Calibrate, WorkedExampleToFullPrecision) {
    // The canvas density is lpic * 28. For 25.3 that is 708.4, the factor is 10929 / 11060, cs
    // becomes 28 times that factor and lpic becomes 700 / cs. The 11061 row must match the 11060
    // row, since the odd column is dropped first.
    const struct {
        double lpic;
        int canvas_w;
        int result_w;
        double rfactor;
        double cs;
        double new_lpic;
    } cases[] = {
        {25.0, 11060, 11060, 1.0, 28.0, 25.0},
        {25.3, 11060, 10928, 0.9881555153707052, 27.668354430379747, 25.299661451184917},
        {25.3, 11061, 10928, 0.9881555153707052, 27.668354430379747, 25.299661451184917},
    };
    for (const auto& c : cases) {
        ScriptedToolkit tk;
        Interlace it(c.lpic, 28, Mode::L, 1, 10, 0, 700, 700, "int", 0, tk);
        ASSERT_EQ(it.cs, 28.0);
        it.im = noise(c.canvas_w, 283, Mode::L, 3);
        // A copy is needed because calibrate replaces it.im.
        const Image before = it.im;
        EXPECT_EQ(calim_centered(before, c.lpic * 28, 700).rfactor, c.rfactor);

        it.calibrate(c.lpic, 700);
        EXPECT_EQ(it.im.width(), c.result_w);
        EXPECT_EQ(it.im.height(), 283);
        EXPECT_EQ(it.cs, c.cs);
        EXPECT_EQ(it.lpic, c.new_lpic);
        EXPECT_EQ(it.print_den, 700.0);
        EXPECT_EQ(it.canvas_ncells, 10);  // unchanged, though no longer describing the image
        if (c.rfactor == 1.0) {
            EXPECT_EQ(it.im, before);
        } else {
            EXPECT_EQ(it.im, calim_centered_by_padding(before, c.lpic * 28, 700).image);
        }
    }
}

TEST(Calibrate, OddWidthDropsTheLastColumn) {
    const Image odd = noise(11061, 5, Mode::L, 9);
    const Image even = crop(odd, Box{0, 0, 11060, 5});
    EXPECT_EQ(calim_centered(odd, 708.4, 700).image, calim_centered(even, 708.4, 700).image);
    // The densities 1 and ratio make the quotient the ratio itself. 1.0 is included because the
    // odd column goes even when nothing is scaled.
    for (double ratio : {0.5, 0.75, 1.25, 1.0}) {
        const Image small = noise(13, 4, Mode::RGB, 5);
        EXPECT_EQ(calim_centered(small, 1, ratio).image, calim_centered(crop(small, Box{0, 0, 12, 4}), 1, ratio).image)
            << ratio;
    }
}

TEST(Calibrate, HalfWidthsAndFactorsOfSmallImages) {
    // Ties round to the even number: width 10 at 0.5 keeps round(2.5) = 2 columns per half, while
    // width 14 keeps round(3.5) = 4.
    const struct {
        int width;
        double ratio;
        double rfactor;
        int half_w;
        int result_w;
    } cases[] = {
        {10, 0.75, 0.8, 4, 8},
        {10, 0.5, 0.5, 2, 4},
        {14, 0.5, 0.5, 4, 8},
        {8, 1.25, 1.25, 5, 10},
        {11060, 700 / 708.4, 0.9881555153707052, 5464, 10928},
    };
    for (const auto& c : cases) {
        const Image im = noise(c.width, 3, Mode::L, 1);
        const Calibrated half = calim(crop(im, Box{0, 0, c.width / 2, 3}), 1, c.ratio);
        EXPECT_EQ(half.image.width(), c.half_w) << c.width << " at " << c.ratio;
        EXPECT_EQ(half.rfactor, c.rfactor);
        const Calibrated whole = calim_centered(im, 1, c.ratio);
        EXPECT_EQ(whole.image.width(), c.result_w) << c.width << " at " << c.ratio;
        EXPECT_EQ(whole.image.height(), 3);
        EXPECT_EQ(whole.rfactor, c.rfactor);
    }
}

TEST(Calibrate, RatioOneChangesNothing) {
    const Image im = noise(40, 6, Mode::RGBA, 4);
    const Calibrated c = calim_centered(im, 700, 700);
    EXPECT_EQ(c.image, im);
    EXPECT_EQ(c.rfactor, 1.0);
}

// Ratios so close to 1 that p2 == p1 leave the canvas as it is (the canvas is
// then kept, not copied); an odd width still loses its last column.
TEST(Calibrate, CanvasAtThePrintDensityComesOutAsTheLiteralAlgorithmGives) {
    // All five rows round back to p2 == p1 = 40, even 25.3, where 40 * 700 / 708.4 = 39.53.
    const struct {
        int width;
        double lpic;  // canvas density lpic * 28 against 700
    } cases[] = {{40, 25.0}, {40, 25.0 * 0.999}, {41, 25.0}, {41, 25.0 * 1.001}, {40, 25.3}};
    for (const auto& c : cases) {
        ScriptedToolkit tk;
        Interlace it(c.lpic, 28, Mode::L, 1, 10, 0, 700, 700, "int", 0, tk);
        it.im = noise(c.width, 7, Mode::L, 11);
        const Calibrated expected = calim_centered_by_padding(it.im, c.lpic * 28, 700);
        it.calibrate(c.lpic, 700);
        EXPECT_EQ(it.im, expected.image) << c.width << " at " << c.lpic;
        EXPECT_EQ(it.cs, 28.0 * expected.rfactor) << c.width << " at " << c.lpic;
        // Written as a reciprocal times 700 because the comparison is exact, and 700 / cs could
        // differ in the last bit.
        EXPECT_EQ(it.lpic, (1 / it.cs) * 700) << c.width << " at " << c.lpic;
    }
}

// The literal algorithm on small odd sizes, several ratios, every mode.
TEST(Calibrate, EqualsPaddingResizingCroppingAndJoining) {
    // The extremes matter: width 2 at 0.3 has halves of one column and keeps round(0.3) = 0 of it.
    const double ratios[] = {0.3, 0.5, 0.75, 0.9881422924901186, 1.0, 1.013, 1.25, 2.0, 3.7};
    const int widths[] = {2, 3, 5, 7, 11, 21, 33, 64};
    int n = 0;
    for (Mode mode : {Mode::L, Mode::RGB, Mode::RGBA})
        for (int w : widths)
            for (double r : ratios) {
                const Image im = noise(w, 3, mode, static_cast<unsigned>(++n));
                const Calibrated got = calim_centered(im, 1, r);
                const Calibrated want = calim_centered_by_padding(im, 1, r);
                EXPECT_EQ(got.image, want.image) << mode_name(mode) << " " << w << " at " << r;
                EXPECT_EQ(got.rfactor, want.rfactor);
                // Here the whole image serves as one half, so odd widths reach calim undiminished.
                const Calibrated half = calim(im, 3, 3 * r);
                const Calibrated half_want = calim_by_padding(im, 3, 3 * r);
                EXPECT_EQ(half.image, half_want.image) << "one side " << mode_name(mode) << " " << w << " at " << r;
                EXPECT_EQ(half.rfactor, half_want.rfactor);
            }
}

TEST(Calibrate, OnlyTheOuterEdgesTakeInWhite) {
    const Calibrated c = calim_centered(Image(40, 2, Mode::L, kBlack), 1, 0.8);
    ASSERT_EQ(c.image.width(), 32);
    EXPECT_GT(c.image.at(0, 0), 0);
    EXPECT_GT(c.image.at(31, 0), 0);
    // The range spans the join between columns 15 and 16, where any white taken in from padding at
    // the centre would show.
    for (int x = 3; x < 29; ++x) EXPECT_EQ(c.image.at(x, 1), 0) << x;
}

TEST(Calibrate, HalvesDoNotInfluenceEachOther) {
    const Image im = noise(50, 4, Mode::RGB, 11);
    const Calibrated base = calim_centered(im, 1, 0.83);
    // Each half of 25 columns keeps round(20.75) = 21, so the join lies at column 21 of 42.
    const int kept = base.image.width() / 2;

    Image left_changed = im;
    fill(left_changed, Box{0, 0, 25, 4}, kWhite);
    Image right_changed = im;
    fill(right_changed, Box{25, 0, 50, 4}, kBlack);
    const Image a = calim_centered(left_changed, 1, 0.83).image;
    const Image b = calim_centered(right_changed, 1, 0.83).image;

    const Box left{0, 0, kept, 4}, right{kept, 0, 2 * kept, 4};
    EXPECT_EQ(crop(a, right), crop(base.image, right));
    // Guards against an empty test: the change must show in its own half for the unchanged other
    // half to mean anything.
    EXPECT_NE(crop(a, left), crop(base.image, left));
    EXPECT_EQ(crop(b, left), crop(base.image, left));
    EXPECT_NE(crop(b, right), crop(base.image, right));
}

TEST(Calibrate, SameBytesForAnyThreadCount) {
    const Image im = noise(3001, 400, Mode::L, 2);
    // The thread setting is process-wide, so it is saved here and put back before the checks,
    // leaving later tests unaffected.
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const Calibrated one = calim_centered(im, 708.4, 700);
    omp_set_num_threads(4);
    const Calibrated many = calim_centered(im, 708.4, 700);
    omp_set_num_threads(threads);
    EXPECT_EQ(one.image, many.image);
    // Equal results from one and four threads could still both be wrong, hence the reference too.
    EXPECT_EQ(one.image, calim_centered_by_padding(im, 708.4, 700).image);
}

// Width 1 is refused like width 0, because dropping the odd column leaves nothing to halve. A zero
// canvas density would divide by zero, and a negative ratio would ask for a negative width.
TEST(Calibrate, RejectsImagesWithoutHalvesAndMeaninglessRatios) {
    EXPECT_THROW(calim_centered(Image(1, 5), 1, 1), std::invalid_argument);
    EXPECT_THROW(calim_centered(Image(0, 5), 1, 1), std::invalid_argument);
    EXPECT_THROW(calim_centered(Image(10, 5), 0, 1), std::invalid_argument);
    EXPECT_THROW(calim_centered(Image(10, 5), 1, -1), std::invalid_argument);
}

}  // namespace
}  // namespace lenvra
