// The pitch-gradient warp: point sets, the transform, the sampling formula
// on hand-worked pixels, the row engine against the formula pixel by pixel,
// the crop to whole cells and the white triangles left where the canvas does
// not reach.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <random>
#include <vector>

#include "image/ops.h"
#include "pattern/warp_geometry.h"
#include "pattern/warp_row.h"
#include "support/staged_warp.h"

namespace lenvra {
namespace {

TEST(WarpPoints, EdgeWorkedExample) {
    const WarpPoints p = warp_points(11032, 276, 36, "edge");
    EXPECT_EQ(p.refpoints, (Quad{Point{0.5, -0.5}, Point{11068.5, -0.5}, Point{0.5, 275.5}, Point{10996.5, 275.5}}));
    EXPECT_EQ(p.mpoints, (Quad{Point{0.5, -0.5}, Point{11032.5, -0.5}, Point{0.5, 275.5}, Point{11032.5, 275.5}}));
}

TEST(WarpPoints, CenterWorkedExampleWithExactHalves) {
    const WarpPoints p = warp_points(11032, 276, 36, "center");
    EXPECT_EQ(p.refpoints, (Quad{Point{-17.5, -0.5}, Point{11050.5, -0.5}, Point{18.5, 275.5}, Point{11014.5, 275.5}}));
    EXPECT_EQ(p.mpoints, (Quad{Point{0.5, -0.5}, Point{11032.5, -0.5}, Point{0.5, 275.5}, Point{11032.5, 275.5}}));
    // An odd shift halves to .5 exactly.
    const WarpPoints odd = warp_points(100, 10, 7, "center");
    EXPECT_EQ(odd.refpoints[0], (Point{-3.0, -0.5}));
    EXPECT_EQ(odd.refpoints[3], (Point{97.0, 9.5}));
}

TEST(WarpPoints, UnknownModeIsAnError) {
    EXPECT_THROW(warp_points(100, 10, 4, "middle"), std::invalid_argument);
}

TEST(Homography, MapsEachReferencePointOntoItsCorner) {
    for (const char* mode : {"edge", "center"}) {
        const WarpPoints p = warp_points(11032, 276, 36, mode);
        const Homography T = estimate_homography(p.refpoints, p.mpoints);
        for (int i = 0; i < 4; ++i) {
            const Point q = T.map(p.refpoints[i].x, p.refpoints[i].y);
            EXPECT_NEAR(q.x, p.mpoints[i].x, 1e-7) << mode << " point " << i;
            EXPECT_NEAR(q.y, p.mpoints[i].y, 1e-7) << mode << " point " << i;
        }
        // Horizontal lines stay horizontal: the top edge maps to y = -0.5.
        EXPECT_NEAR(T.map(5000, -0.5).y, -0.5, 1e-9);
    }
}

TEST(Homography, ThreePointsOnALineAdmitNoTransform) {
    const Quad from{Point{0, 0}, Point{10, 0}, Point{20, 0}, Point{5, 5}};
    const Quad to{Point{0, 0}, Point{10, 0}, Point{0, 10}, Point{10, 10}};
    EXPECT_THROW(estimate_homography(from, to), std::invalid_argument);
}

struct CropCase {
    const char* mode;
    std::int64_t npw, nph, framewp;
    int cell_size;
    Box box;
};

TEST(WarpCropBox, WholeCellsInBothModes) {
    const CropCase cases[] = {
        {"edge", 11032, 276, 11024, 28, {0, 0, 11032, 276}},       // 8 - 8 = 0
        {"center", 11032, 276, 11024, 28, {0, 0, 11032, 276}},     // 4 - 4 = 0
        {"center", 4248, 2835, 4252, 18, {-18, 0, 4266, 2835}},    // -2 - 16 = -18
        {"edge", 4720, 100, 4724, 10, {0, 0, 4730, 100}},          // -4 - 6 = -10
        {"center", 999, 50, 1000, 10, {0, 0, 999, 50}},            // -1 / 2 truncates to 0
        {"edge", 999, 50, 1000, 10, {0, 0, 1009, 50}},             // -1 lowered to -10
    };
    for (const CropCase& c : cases)
        EXPECT_EQ(warp_crop_box(c.npw, c.nph, c.framewp, c.cell_size, c.mode), c.box)
            << c.mode << " " << c.npw << " " << c.framewp;
}

TEST(WarpPixel, SamplesTheCanvasBilinearlyAndTruncates) {
    // 4 x 3 canvas; 51 and 102 read as 0.2 and 0.4.
    const std::uint8_t bytes[3][4] = {{0, 255, 51, 255}, {255, 255, 102, 0}, {0, 0, 0, 0}};
    Image im(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) im.at(x, y) = bytes[y][x];
    const CanvasRows canvas = canvas_rows(im);
    struct Case {
        const char* what;
        Homography T;
        int c, r;
        std::uint8_t expected;
    };
    const Case cases[] = {
        // x = c + 0.5: halfway between 0 and 255 is 127.5, truncated.
        {"half a column", Homography{1, 0, 0.5, 0, 1, 0, 0, 0}, 0, 0, 127},
        // (1.25, 0.5): top 0.75 * 1 + 0.25 * 0.2, bottom 0.75 * 1 + 0.25 * 0.4,
        // their mean 0.825 gives 210.375.
        {"both fractions", Homography{1, 0, 0.25, 0, 1, 0.5, 0, 0}, 1, 0, 210},
        // (3.25, 0.5): column 4 lies outside and reads 1.0; top 1, bottom
        // 0.25, mean 0.625 gives 159.375.
        {"right of the canvas", Homography{1, 0, 0.25, 0, 1, 0.5, 0, 0}, 3, 0, 159},
        // (-0.5, 0): column -1 reads 1.0 beside black.
        {"left of the canvas", Homography{1, 0, -0.5, 0, 1, 0, 0, 0}, 0, 0, 127},
        // (0, 2.5): row 3 reads 1.0 below black.
        {"below the canvas", Homography{1, 0, 0, 0, 1, 0.5, 0, 0}, 0, 2, 127},
        // Beyond the int range every neighbour is outside: white.
        {"far right", Homography{1, 0, 3e9, 0, 1, 0, 0, 0}, 0, 2, 255},
        {"far down", Homography{1, 0, 0, 0, 1, -3e9, 0, 0}, 0, 2, 255},
    };
    for (const Case& k : cases) EXPECT_EQ(warp_pixel(canvas, k.T, k.c, k.r), k.expected) << k.what;
    // Whole positions read their byte back.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(warp_pixel(canvas, Homography{}, x, y), bytes[y][x]) << x << "," << y;
}

// Every byte says where it came from.
Image position_encoded(int w, int h) {
    Image im(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) im.at(x, y) = static_cast<std::uint8_t>((x * 7 + y * 31) % 256);
    return im;
}

struct SmallWarp {
    int npw, nph, shift, framewp, cell_size;
    const char* mode;
};

TEST(WarpImage, EqualsTheFormulaOnSmallCanvases) {
    const SmallWarp cases[] = {
        {120, 31, 9, 118, 6, "edge"},   {120, 31, 9, 118, 6, "center"},
        {97, 40, 12, 101, 7, "edge"},   {97, 40, 12, 101, 7, "center"},
        {56, 11, 5, 55, 4, "center"},   {200, 64, 24, 196, 8, "edge"},
    };
    for (const SmallWarp& c : cases) {
        const Image src = position_encoded(c.npw, c.nph);
        const WarpPoints p = warp_points(c.npw, c.nph, c.shift, c.mode);
        const Homography T = estimate_homography(p.refpoints, p.mpoints);
        const Box crop = warp_crop_box(c.npw, c.nph, c.framewp, c.cell_size, c.mode);
        const Image out = warp_image(src, T, crop);
        ASSERT_EQ(out.width(), crop.width());
        ASSERT_EQ(out.height(), c.nph);
        const CanvasRows rows = canvas_rows(src);
        int mismatches = 0;
        for (int r = 0; r < c.nph; ++r)
            for (std::int64_t x = crop.left; x < crop.right; ++x) {
                const std::uint8_t expected =
                    x >= 0 && x < c.npw ? warp_pixel(rows, T, x, r) : 0;
                if (out.at(static_cast<int>(x - crop.left), r) != expected) ++mismatches;
            }
        EXPECT_EQ(mismatches, 0) << c.mode << " " << c.npw << " x " << c.nph;
    }
}

// A vertical grating: `cell` wide cells with `line` pixels of `ink` from
// `offset` on, `paper` elsewhere.
Image grating(int w, int h, int cell, int offset, int line, std::uint8_t ink, std::uint8_t paper) {
    Image im(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int k = x % cell;
            im.at(x, y) = (k >= offset && k < offset + line) ? ink : paper;
        }
    return im;
}

// Black and white blocks with horizontal and vertical edges, a few grey
// pixels among them.
Image blocks(int w, int h, unsigned seed) {
    Image im(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned v = ((x / 13) * 7919u + (y / 9) * 104729u + seed) % 11u;
            im.at(x, y) = v < 5 ? 0 : v < 10 ? 255 : static_cast<std::uint8_t>(40 + (x * 3 + y) % 170);
        }
    return im;
}

// Compares every `row_step`-th row of the warp with the formula.
int mismatches(const Image& src, int shift, int framewp, int cell_size, const char* mode, int row_step = 1) {
    const WarpPoints p = warp_points(src.width(), src.height(), shift, mode);
    const Homography T = estimate_homography(p.refpoints, p.mpoints);
    const Box crop = warp_crop_box(src.width(), src.height(), framewp, cell_size, mode);
    const Image out = warp_image(src, T, crop);
    const CanvasRows rows = canvas_rows(src);
    int bad = 0;
    for (int r = 0; r < src.height(); r += row_step)
        for (std::int64_t x = crop.left; x < crop.right; ++x) {
            const std::uint8_t expected =
                x >= 0 && x < src.width() ? warp_pixel(rows, T, x, r) : 0;
            bad += out.at(static_cast<int>(x - crop.left), r) != expected;
        }
    return bad;
}

TEST(WarpImage, EqualsTheFormulaOnTheWorkedExampleGratings) {
    // Long runs of pure black and white are filled a run at a time; the
    // bytes must still be those of the formula, pixel for pixel.
    const Image bright = grating(11032, 276, 28, 13, 1, 0, 255);
    const Image dark = grating(11032, 276, 28, 12, 2, 255, 0);
    for (const char* mode : {"edge", "center"}) {
        EXPECT_EQ(mismatches(bright, 36, 11024, 28, mode), 0) << "bright " << mode;
        EXPECT_EQ(mismatches(dark, 36, 11024, 28, mode), 0) << "dark " << mode;
    }
}

TEST(WarpImage, EqualsTheFormulaOnTallAndBlockyCanvases) {
    // The second worked example's canvas (odd height, black strips from the crop).
    const Image tall = grating(4248, 2835, 18, 8, 1, 0, 255);
    EXPECT_EQ(mismatches(tall, 50, 4252, 18, "center", 13), 0);
    EXPECT_EQ(mismatches(tall, 50, 4252, 18, "edge", 17), 0);
    for (unsigned seed : {1u, 2u, 3u}) {
        const Image b = blocks(301 + seed * 17, 197, seed);
        EXPECT_EQ(mismatches(b, 23 + static_cast<int>(seed), b.width() + 3, 7, "center"), 0) << seed;
        EXPECT_EQ(mismatches(b, 40, b.width() - 2, 9, "edge"), 0) << seed;
    }
    // A strong gradient: large shifts bend the rows more.
    const Image g = grating(150, 90, 10, 3, 4, 0, 255);
    EXPECT_EQ(mismatches(g, 120, 148, 10, "center"), 0);
    EXPECT_EQ(mismatches(g, 90, 148, 10, "edge"), 0);
}

// Random runs of black and white with a few greys (some of them 1 and 254,
// next to the pure values); bands of rows share their runs, so the canvas has
// horizontal edges as well as vertical ones.
Image random_runs(std::mt19937& rng, int w, int h, int max_run) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const int grey_odds = pick(0, 3) == 0 ? 0 : pick(4, 40);
    Image im(w, h);
    for (int y = 0; y < h;) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(w));
        for (int x = 0; x < w;) {
            std::uint8_t v = pick(0, 1) ? 255 : 0;
            if (grey_odds && pick(0, grey_odds) == 0)
                v = static_cast<std::uint8_t>(pick(0, 2) == 0 ? (pick(0, 1) ? 1 : 254) : pick(1, 254));
            for (int n = pick(1, max_run); n > 0 && x < w; --n) row[static_cast<std::size_t>(x++)] = v;
        }
        for (int n = pick(1, std::max(1, h / 2)); n > 0 && y < h; --n, ++y)
            for (int x = 0; x < w; ++x) im.at(x, y) = row[static_cast<std::size_t>(x)];
    }
    return im;
}

TEST(WarpImage, EqualsTheFormulaOnRandomCanvasesShiftsAndSizes) {
    // Runs of pure black or white are filled at once from approximated
    // positions; every pixel must still be the formula's, also at the ends of
    // runs, next to greys, at the canvas edges and under the steepest
    // gradients a job can have (a shift just below the canvas width).
    std::mt19937 rng(20240305);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int n = 0; n < 800; ++n) {
        const bool wide = n % 8 == 0;
        const int w = wide ? pick(300, 2500) : pick(2, 70);
        const int h = wide ? pick(1, 8) : pick(1, 40);
        const Image src = random_runs(rng, w, h, pick(0, 3) == 0 ? 3 : wide ? 400 : 30);
        const int band = std::max(1, w / 8);
        const int kind = pick(0, 2);
        const int shift = kind == 0 ? pick(1, band) : kind == 1 ? std::max(1, w - pick(1, band)) : pick(1, w - 1);
        const char* mode = n % 2 ? "edge" : "center";
        const int cell = pick(1, 12);
        const int framewp = w + pick(1 - cell, cell - 1);
        ASSERT_EQ(mismatches(src, shift, framewp, cell, mode), 0)
            << "case " << n << ": " << w << " x " << h << ", shift " << shift << ", " << mode;
    }
}

TEST(WarpImage, EqualsTheFormulaForSkewedTransforms) {
    // Transforms whose rows are not horizontal in the canvas and whose
    // denominator changes along a row (g and d not zero): the bounds of the
    // run filling must hold for them too.
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto jitter = [&](double span) { return std::uniform_real_distribution<double>(-span, span)(rng); };
    for (int n = 0; n < 300; ++n) {
        const bool wide = n % 6 == 0;
        const int w = wide ? pick(300, 1500) : pick(4, 70);
        const int h = wide ? pick(2, 10) : pick(2, 40);
        const Image src = random_runs(rng, w, h, wide ? 300 : 20);
        const WarpPoints p = warp_points(w, h, pick(1, w - 1), n % 2 ? "edge" : "center");
        Quad from = p.refpoints;
        for (Point& q : from) {
            q.x += jitter(0.3 * w);
            q.y += jitter(0.3 * h);
        }
        Homography T;
        try {
            T = estimate_homography(from, p.mpoints);
        } catch (const std::invalid_argument&) {
            continue;  // three points fell on one line
        }
        const Image out = warp_image(src, T, Box{0, 0, w, h});
        const CanvasRows rows = canvas_rows(src);
        int bad = 0;
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c) bad += out.at(c, r) != warp_pixel(rows, T, c, r);
        ASSERT_EQ(bad, 0) << "case " << n << ": " << w << " x " << h;
    }
}

TEST(CanvasRows, RowsEqualToTheRowAboveShareItsBytes) {
    Image im(5, 6);
    const std::uint8_t rows[6][5] = {{0, 255, 0, 255, 0}, {0, 255, 0, 255, 0}, {0, 255, 0, 255, 7},
                                     {0, 255, 0, 255, 0}, {0, 255, 0, 255, 0}, {0, 255, 0, 255, 0}};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 5; ++x) im.at(x, y) = rows[y][x];
    const CanvasRows c = canvas_rows(im);
    ASSERT_EQ(c.rows.size(), 6u);
    EXPECT_EQ(c.rows[1], c.rows[0]);
    EXPECT_NE(c.rows[2], c.rows[1]);
    EXPECT_NE(c.rows[3], c.rows[2]);
    EXPECT_EQ(c.rows[4], c.rows[3]);
    EXPECT_EQ(c.rows[5], c.rows[3]);
    for (int y = 0; y < 6; ++y) EXPECT_TRUE(std::equal(c.rows[y], c.rows[y] + 5, rows[y])) << y;
}

// A grating row with a band of another row laid across it (greys among its
// lines), as a pattern's canvas is: output rows whose neighbours all lie in
// one band read a single row; those that reach the band's edges, the
// canvas's top or bottom, or the outside, read several.
TEST(WarpImage, EqualsTheFormulaOnCanvasesOfRepeatedRows) {
    struct Case {
        int w, h, band_top, band_rows, shift;
        const char* mode;
    };
    const Case cases[] = {
        {1500, 60, 20, 25, 40, "edge"},   {1500, 60, 20, 25, 40, "center"}, {997, 33, 0, 33, 500, "edge"},
        {997, 33, 0, 1, 996, "center"},   {640, 41, 40, 1, 7, "edge"},      {640, 41, 5, 0, 639, "center"},
    };
    for (const Case& c : cases) {
        Image src = grating(c.w, c.h, 24, 11, 13, 255, 0);
        for (int y = c.band_top; y < c.band_top + c.band_rows; ++y)
            for (int x = 0; x < c.w; ++x)
                if (x % 24 < 11) src.at(x, y) = static_cast<std::uint8_t>(x % 7 == 0 ? 128 : x % 5 == 0 ? 255 : 0);
        EXPECT_EQ(mismatches(src, c.shift, c.w, 24, c.mode), 0)
            << c.w << " x " << c.h << ", band " << c.band_top << "+" << c.band_rows << ", " << c.mode;
    }
}

// A canvas of one row repeated: runs of black and white from one to 40
// columns, with a few greys, 1 and 254 among them.
Image repeated_row(std::mt19937& rng, int w, int h) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w));
    for (int x = 0; x < w;) {
        std::uint8_t v = pick(0, 1) ? 255 : 0;
        if (pick(0, 9) == 0) v = static_cast<std::uint8_t>(pick(0, 1) ? pick(1, 254) : pick(0, 1) ? 1 : 254);
        for (int n = pick(0, 3) == 0 ? pick(1, 3) : pick(1, 40); n > 0 && x < w; --n) row[static_cast<std::size_t>(x++)] = v;
    }
    Image im(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) im.at(x, y) = row[static_cast<std::size_t>(x)];
    return im;
}

// Rows whose every pixel reads one canvas row are filled from the canvas's
// runs, their edge pixels computed two at a time, and, where the terms of the
// column cannot move the row's y, with y taken once for the row. Every byte
// must still be the formula's, for any range of columns, and nothing outside
// the range may be written.
TEST(WarpRow, EqualsTheFormulaOnRowsThatReadOneCanvasRow) {
    struct Case {
        const char* what;
        Homography T;
    };
    const int w = 1201, h = 12;
    const WarpPoints p = warp_points(w, h, 40, "edge");
    const WarpPoints pc = warp_points(w, h, 31, "center");
    const Case cases[] = {
        {"edge job", estimate_homography(p.refpoints, p.mpoints)},
        {"center job", estimate_homography(pc.refpoints, pc.mpoints)},
        // x = c + 0.3: the same y for the whole row, no terms of c at all.
        {"shifted", Homography{1, 0, 0.3, 0, 1, 0.25, 0, 0}},
        // About 2.7 pixels a canvas column, from left of the canvas on.
        {"stretched", Homography{0.37, 0.01, -5.5, 0, 1, 0.5, 0, 1e-4}},
        // About 2.9 canvas columns a pixel, leaving the canvas at the right.
        {"squeezed", Homography{2.9, 0, 3.25, 0, 1, 0.125, 0, 0}},
        // Slanted rows: y changes along the row, the top rows leave the canvas.
        {"slanted", Homography{1.01, 0, 0.5, 0.004, 1, -1.5, 0, 0}},
        // The denominator changes along the row.
        {"perspective", Homography{1, 0, 0.7, 0, 1, 0.3, 2e-5, 1e-5}},
        // Terms of c that move y in the first rows only, as in a real job.
        {"nearly flat", Homography{0.995, -1e-6, 0.003, -5e-21, 0.99, -0.005, -2e-22, -2e-6}},
        // Past column 715 x is beyond what an int counts: white.
        {"far", Homography{3e6, 0, 0.5, 0, 1, 0.5, 0, 0}},
    };
    std::mt19937 rng(11);
    const Image src = repeated_row(rng, w, h);
    const CanvasRows rows = canvas_rows(src);
    constexpr int kGuard = 96;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(w + 2 * kGuard));
    for (const Case& k : cases) {
        // The whole row, then ranges of columns starting and ending anywhere,
        // some of them a column or two wide.
        std::vector<std::pair<int, int>> ranges = {{0, w}, {1, 2}, {w - 2, w}, {17, 18}};
        for (int n = 0; n < 12; ++n) {
            const int a = std::uniform_int_distribution<int>(0, w - 1)(rng);
            ranges.emplace_back(a, std::uniform_int_distribution<int>(a + 1, n % 3 ? w : std::min(w, a + 3))(rng));
        }
        int bad = 0, guards = 0;
        for (int r = 0; r < h; ++r)
            for (const auto& [begin, end] : ranges) {
                std::fill(buffer.begin(), buffer.end(), std::uint8_t{77});
                warp_row(rows, k.T, r, begin, end, buffer.data() + kGuard);
                for (int c = begin; c < end; ++c)
                    bad += buffer[static_cast<std::size_t>(kGuard + c - begin)] != warp_pixel(rows, k.T, c, r);
                for (int i = 0; i < kGuard; ++i) {
                    guards += buffer[static_cast<std::size_t>(i)] != 77;
                    guards += buffer[static_cast<std::size_t>(kGuard + end - begin + i)] != 77;
                }
            }
        EXPECT_EQ(bad, 0) << k.what;
        EXPECT_EQ(guards, 0) << k.what << ": bytes written outside the columns asked for";
    }
}

TEST(WarpImage, PositionsAtTheEndOfTheIntRangeReadWhite) {
    // Every position maps to x = c + 2147483646.3: far right of the canvas, up
    // to the last column an int can count, so the picture is white.
    Homography T;
    T.c = 2147483646.3;
    const Image out = warp_image(Image(8, 3, Mode::L, kBlack), T, Box{0, 0, 8, 3});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 8; ++c) EXPECT_EQ(out.at(c, r), 255) << c << "," << r;
}

TEST(WarpImage, NegativeMarginAddsBlackColumns) {
    // "center", npw - framewp = -4 with cells of 5: margin -2 lowered to -5.
    const Image src(40, 12, Mode::L, kWhite);
    const WarpPoints p = warp_points(40, 12, 6, "center");
    const Box crop = warp_crop_box(40, 12, 44, 5, "center");
    ASSERT_EQ(crop, (Box{-5, 0, 45, 12}));
    const Image out = warp_image(src, estimate_homography(p.refpoints, p.mpoints), crop);
    ASSERT_EQ(out.width(), 50);
    for (int r = 0; r < 12; ++r) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(out.at(x, r), 0);
            EXPECT_EQ(out.at(49 - x, r), 0);
        }
        EXPECT_EQ(out.at(5, r), 255);  // a white canvas stays white where the picture is
    }
}

TEST(WarpImage, PureWhiteAndPureBlackStayExact) {
    const int w = 300, h = 60;
    const WarpPoints p = warp_points(w, h, 20, "edge");
    const Homography T = estimate_homography(p.refpoints, p.mpoints);
    const Image white = warp_image(Image(w, h, Mode::L, kWhite), T, Box{0, 0, w, h});
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) ASSERT_EQ(white.at(c, r), 255) << c << "," << r;

    const Image black = warp_image(Image(w, h, Mode::L, kBlack), T, Box{0, 0, w, h});
    int inside = 0;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const Point q = T.map(c, r);
            if (std::floor(q.x) >= 0 && std::ceil(q.x) < w && std::floor(q.y) >= 0 && std::ceil(q.y) < h) {
                ASSERT_EQ(black.at(c, r), 0) << c << "," << r;
                ++inside;
            }
        }
    EXPECT_GT(inside, w * h / 2);
}

// Columns reached by white at the left and right ends of a row of a warped
// black canvas: where the canvas does not reach, the constant 1.0 shows (the
// column at the triangle's slanted side is grey, partly covered).
std::pair<int, int> white_ends(const Image& im, int r) {
    int left = 0, right = 0;
    while (left < im.width() && im.at(left, r) != 0) ++left;
    while (right < im.width() && im.at(im.width() - 1 - right, r) != 0) ++right;
    return {left, right};
}

TEST(WarpImage, WhiteTrianglesOnTheWorkedExampleCanvas) {
    const Image canvas(11032, 276, Mode::L, kBlack);
    for (const char* mode : {"edge", "center"}) {
        const WarpPoints p = warp_points(11032, 276, 36, mode);
        const Image out = warp_image(canvas, estimate_homography(p.refpoints, p.mpoints), Box{0, 0, 11032, 276});
        const auto [left, right] = white_ends(out, 275);
        if (std::string(mode) == "edge") {
            EXPECT_EQ(left, 0);  // the left edge stays vertical
            EXPECT_EQ(right, 36);
        } else {
            EXPECT_EQ(left, 18);
            EXPECT_EQ(right, 18);
        }
        EXPECT_EQ(out.at(11031, 275), 255);
        // The top is filled from inside the canvas; the triangle's apex lies at
        // half height, so the white narrows row by row toward the middle.
        EXPECT_EQ(white_ends(out, 0), (std::pair<int, int>{0, 0}));
        EXPECT_LT(white_ends(out, 200).second, right);
        EXPECT_GT(white_ends(out, 200).second, 0);
        EXPECT_EQ(white_ends(out, 130).second, 0);
    }
}

TEST(WarpImage, TriangleBaseFollowsTheShift) {
    const Image canvas(280, 40, Mode::L, kBlack);
    for (int shift : {10, 20, 30}) {
        for (const char* mode : {"edge", "center"}) {
            const WarpPoints p = warp_points(280, 40, shift, mode);
            const Image out = warp_image(canvas, estimate_homography(p.refpoints, p.mpoints), Box{0, 0, 280, 40});
            const auto [left, right] = white_ends(out, 39);
            if (std::string(mode) == "edge") {
                EXPECT_EQ(right, shift) << shift;
            } else {
                EXPECT_EQ(left, shift / 2) << shift;
                EXPECT_EQ(right, shift / 2) << shift;
            }
        }
    }
}

TEST(WarpImage, SameBytesForOneAndTwoThreads) {
    const Image src = position_encoded(509, 203);
    const WarpPoints p = warp_points(509, 203, 31, "center");
    const Homography T = estimate_homography(p.refpoints, p.mpoints);
    const Box crop = warp_crop_box(509, 203, 507, 9, "center");
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const Image one = warp_image(src, T, crop);
    omp_set_num_threads(2);
    const Image two = warp_image(src, T, crop);
    omp_set_num_threads(threads);
    EXPECT_TRUE(one == two);
}

TEST(WarpImage, OnlyGreyCanvases) {
    const Image rgb(10, 10, Mode::RGB);
    EXPECT_THROW(warp_image(rgb, Homography{}, Box{0, 0, 10, 10}), std::invalid_argument);
}

}  // namespace
}  // namespace lenvra
