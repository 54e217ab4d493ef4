// Resize: hand-computed tables, a plain reference loop that follows the
// definition, and invariants (identity, constants, linear ramps, separability).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <omp.h>

#include "image/image.h"
#include "image/ops.h"

namespace lenvra {
namespace {

// Pseudo-random bytes, the same on every run.
Image noise(int width, int height, Mode mode, std::uint32_t seed) {
    Image img(width, height, mode);
    std::uint32_t s = seed;
    for (int y = 0; y < height; ++y)
        for (std::size_t i = 0; i < img.row_bytes(); ++i) {
            // Unsigned arithmetic wraps modulo 2^32 by definition, which this generator relies on.
            s = s * 1664525u + 1013904223u;
            // The top byte is used because the low bits of such a generator repeat after very few
            // steps; the lowest one merely alternates.
            img.row(y)[i] = static_cast<std::uint8_t>(s >> 24);
        }
    return img;
}

Image grey_rows(const std::vector<std::vector<int>>& rows) {
    // The width comes from the first row, so there must be at least one row and the others must be
    // no shorter.
    Image img(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.at(x, y) = static_cast<std::uint8_t>(rows[y][x]);
    return img;
}

std::vector<std::vector<int>> values(const Image& img) {
    // The inverse of grey_rows. Nested vectors let a failed comparison print the numbers.
    std::vector<std::vector<int>> rows(img.height(), std::vector<int>(img.width()));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) rows[y][x] = img.at(x, y);
    return rows;
}

// --- Reference: the definition written out plainly -------------------------

double keys_cubic(double x) {
    // With this a the kernel is 1 at 0 and 0 at distances 1 and 2. Between 1 and 2 it is negative,
    // for example -0.0625 at 1.5, which is why results can overshoot and need clamping.
    const double a = -0.5;
    x = std::fabs(x);
    if (x < 1) return (a + 2) * x * x * x - (a + 3) * x * x + 1;
    if (x < 2) return a * x * x * x - 5 * a * x * x + 8 * a * x - 4 * a;
    return 0;
}

// One line of `n` samples (stride `step`) resampled to `out` samples.
std::vector<std::uint8_t> reference_line(const std::vector<std::uint8_t>& in, int out) {
    const int n = static_cast<int>(in.size());
    // Source pixels per output pixel: above 1 when shrinking, below 1 when enlarging.
    const double scale = static_cast<double>(n) / out;
    // Shrinking widens the kernel by the same factor, so source pixels between two output centres
    // still count. Enlarging keeps its natural width of 2 pixels each side.
    const double stretch = scale > 1 ? scale : 1;
    std::vector<std::uint8_t> result(out);
    for (int x = 0; x < out; ++x) {
        // Pixel centres lie at half positions, hence both halves. From 2 to 4 samples the first
        // centre is 0.5 * 0.5 - 0.5 = -0.25, outside the first source index.
        const double centre = (x + 0.5) * scale - 0.5;  // in source pixel indices
        std::vector<double> w(n);
        double total = 0;
        for (int j = 0; j < n; ++j) {  // every source pixel; outside the support the weight is 0
            w[j] = keys_cubic((j - centre) / stretch);
            total += w[j];
        }
        double v = 0;
        // Dividing by the total makes up for the part of the kernel cut off at an edge. For {0,
        // 255} to 4 samples, output 1 has centre 0.25 and weights 0.8671875 and 0.2265625;
        // 0.2265625 / 1.09375 * 255 is about 52.8, so 53.
        for (int j = 0; j < n; ++j) v += w[j] / total * in[j];
        const double r = std::floor(v + 0.5);
        // The clamp has to come before the cast, since converting an out-of-range double to a byte
        // is undefined.
        result[x] = static_cast<std::uint8_t>(r < 0 ? 0 : r > 255 ? 255 : r);
    }
    return result;
}

Image reference_resize(const Image& src, int width, int height) {
    const int ch = src.channels();
    // Stays a plain copy when the width does not change, so that pass adds no rounding of its own.
    Image wide = src;
    if (width != src.width()) {
        // Width goes first, and its result is stored as bytes. Swapping the passes or keeping
        // fractions between them would give slightly different pixels, and the tests compare
        // exactly.
        wide = Image(width, src.height(), src.mode());
        for (int y = 0; y < src.height(); ++y)
            for (int c = 0; c < ch; ++c) {
                std::vector<std::uint8_t> line(src.width());
                for (int x = 0; x < src.width(); ++x) line[x] = src.at(x, y, c);
                const auto out = reference_line(line, width);
                for (int x = 0; x < width; ++x) wide.at(x, y, c) = out[x];
            }
    }
    if (height == src.height()) return wide;
    Image out(width, height, src.mode());
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < ch; ++c) {
            std::vector<std::uint8_t> line(src.height());
            // Reads the widened image, not src, so the height pass works on values already rounded
            // and clamped.
            for (int y = 0; y < src.height(); ++y) line[y] = wide.at(x, y, c);
            const auto col = reference_line(line, height);
            for (int y = 0; y < height; ++y) out.at(x, y, c) = col[y];
        }
    return out;
}

// --- Bicubic ------------------------------------------------------------------

struct HandCase {
    std::vector<std::vector<int>> in;
    int width, height;
    std::vector<std::vector<int>> expected;
};

// Worked by hand in exact fractions: weights from the kernel, cut at the
// edges and renormalised, the width pass rounded and clamped to bytes before
// the height pass.
TEST(BicubicResize, MatchesHandComputedTables) {
    // A middle entry can be checked by eye: for five samples to three, output 1 is centred on 1.5
    // * 5 / 3 - 0.5 = 2, and symmetric weights on an even ramp give exactly 90.
    const std::vector<HandCase> cases = {
        // Enlarging: centres at -0.25, 0.25, 0.75, 1.25; the outer two overshoot and clamp.
        {{{0, 255}}, 4, 1, {{0, 53, 202, 255}}},
        // Halving: the kernel stretched to 4 pixels each side.
        {{{0, 100, 200, 255}}, 2, 1, {{60, 221}}},
        {{{10, 50, 90, 130, 170}}, 3, 1, {{24, 90, 156}}},
        {{{0, 0, 255, 255, 0, 0}}, 4, 1, {{0, 180, 180, 0}}},
        {{{0, 0, 255, 255, 0, 0}}, 9, 1, {{0, 0, 31, 224, 255, 224, 31, 0, 0}}},
        {{{0}, {255}}, 1, 4, {{0}, {53}, {202}, {255}}},
        // Both directions; the clamped intermediate row shows in the result.
        {{{0, 255, 40}, {255, 0, 90}, {17, 200, 255}},
         5,
         2,
         {{99, 124, 158, 91, 43}, {101, 111, 120, 172, 203}}},
    };
    for (const HandCase& c : cases) {
        const Image out = resize(grey_rows(c.in), c.width, c.height, Filter::Bicubic);
        EXPECT_EQ(values(out), c.expected) << "to " << c.width << " x " << c.height;
    }
}

TEST(BicubicResize, MatchesReferenceOnOddSizesAndModes) {
    struct Case {
        int w, h, ow, oh;
        Mode mode;
    };
    // The list mixes shrinking and enlarging, sides of one pixel, an exact halving, and sizes one
    // apart such as 200 to 199, where the scale is barely above 1. Cases with one equal side
    // exercise a single pass.
    const Case cases[] = {
        {121, 127, 37, 200, Mode::L}, {37, 200, 121, 127, Mode::L}, {7, 5, 3, 9, Mode::L},
        {20, 1, 7, 1, Mode::L},       {1, 20, 1, 7, Mode::L},       {64, 9, 32, 9, Mode::L},
        {9, 64, 9, 21, Mode::L},      {10, 10, 31, 3, Mode::RGB},   {13, 8, 5, 17, Mode::RGBA},
        {200, 3, 199, 3, Mode::L},    {3, 300, 3, 301, Mode::L},
    };
    std::uint32_t seed = 1;
    for (const Case& c : cases) {
        const Image src = noise(c.w, c.h, c.mode, seed++);
        const Image out = resize(src, c.ow, c.oh, Filter::Bicubic);
        // Size and mode are fatal checks, so a wrong shape is reported as such and not as
        // differing pixels.
        ASSERT_EQ(out.width(), c.ow);
        ASSERT_EQ(out.height(), c.oh);
        ASSERT_EQ(out.mode(), c.mode);
        EXPECT_TRUE(out == reference_resize(src, c.ow, c.oh))
            << c.w << " x " << c.h << " -> " << c.ow << " x " << c.oh << " " << mode_name(c.mode);
    }
}

TEST(BicubicResize, LargeImageIsTheSameForAnyNumberOfThreads) {
    // Big enough for the parallel loops to start.
    const Image src = noise(700, 300, Mode::L, 99);
    const Image expected = reference_resize(src, 517, 451);
    // The thread count is a setting that outlives this test, so it is saved here and put back at
    // the end.
    const int threads = omp_get_max_threads();
    for (int n : {1, 2, 3}) {
        omp_set_num_threads(n);
        // A non-fatal check on purpose of order: after a mismatch the loop goes on and the
        // restoring call below is still reached, which a fatal check would skip.
        EXPECT_TRUE(resize(src, 517, 451, Filter::Bicubic) == expected) << n << " threads";
    }
    omp_set_num_threads(threads);
}

TEST(Resize, SameSizeReturnsTheImageUnchanged) {
    for (Mode mode : {Mode::L, Mode::RGB, Mode::RGBA}) {
        const Image src = noise(17, 11, mode, 5);
        // Equality is exact here, so an equal size must not cost even one step of rounding,
        // whichever filter is asked for.
        EXPECT_TRUE(resize(src, 17, 11, Filter::Bicubic) == src);
        EXPECT_TRUE(resize(src, 17, 11, Filter::Nearest) == src);
    }
}

TEST(BicubicResize, ConstantImageStaysConstant) {
    const int sizes[][4] = {{121, 127, 37, 200}, {37, 200, 121, 127}, {1, 1, 9, 4},
                            {50, 3, 7, 1},       {2, 2, 301, 5},      {1000, 7, 13, 7}};
    for (const auto& s : sizes) {
        for (std::uint8_t v : {0, 1, 128, 254, 255}) {
            // The channels hold v, 255 - v and 77, so each run has different levels side by side.
            // At 0 and 255 an error in the weights' sum could be hidden by the clamp; 1, 128 and
            // 254 leave room to see it in both directions.
            const Image src(s[0], s[1], Mode::RGB, Color::rgb(v, 255 - v, 77));
            const Image out = resize(src, s[2], s[3], Filter::Bicubic);
            EXPECT_TRUE(out == Image(s[2], s[3], Mode::RGB, Color::rgb(v, 255 - v, 77)))
                << s[0] << " x " << s[1] << " -> " << s[2] << " x " << s[3] << " value " << int(v);
        }
    }
}

TEST(BicubicResize, EnlargingAnInteriorRampFollowsThePixelCentres) {
    // The cubic reproduces a linear ramp, so each interior output pixel shows
    // the source position it is centred on: (x + 0.5) * scale - 0.5. A centre
    // shifted by half a pixel (x * scale, say) gives other values.
    Image src(60, 1);
    // Runs from 10 to 10 + 3 * 59 = 187, so no sample wraps and the interior never reaches the
    // clamp.
    for (int x = 0; x < 60; ++x) src.at(x, 0) = static_cast<std::uint8_t>(10 + 3 * x);
    const Image out = resize(src, 150, 1, Filter::Bicubic);
    const double scale = 60.0 / 150.0;
    int checked = 0;
    for (int x = 0; x < 150; ++x) {
        const double centre = (x + 0.5) * scale - 0.5;
        if (centre < 1 || centre > 57) continue;  // the window is cut near the edges
        // For x = 10 the centre is 10.5 * 0.4 - 0.5 = 3.7, giving 21.1 and so 21. Using x * scale
        // would give position 4 and the value 22.
        EXPECT_EQ(out.at(x, 0), static_cast<int>(std::floor(10 + 3 * centre + 0.5))) << "x = " << x;
        ++checked;
    }
    // Guards against the edge test above skipping nearly everything: x from 4 to 143 qualifies,
    // which is 140 pixels.
    EXPECT_GT(checked, 130);
}

TEST(BicubicResize, OnlyTheChangedDirectionIsResampled) {
    // A hard horizontal edge survives a change of width untouched, and a
    // vertical edge a change of height.
    Image stripes(40, 10);
    // The edge lies between rows 4 and 5. Any pass over the height would overshoot or blur around
    // it, so an exact match shows that none changed the pixels.
    fill(stripes, Box{0, 5, 40, 10}, kWhite);
    const Image wider = resize(stripes, 97, 10, Filter::Bicubic);
    Image expected(97, 10);
    fill(expected, Box{0, 5, 97, 10}, kWhite);
    EXPECT_TRUE(wider == expected);

    // Each row resampled alone gives the same row: no mixing between rows.
    const Image src = noise(33, 6, Mode::L, 7);
    const Image out = resize(src, 14, 6, Filter::Bicubic);
    for (int y = 0; y < 6; ++y) {
        // A strip one row high has no neighbours to mix with, so it serves as the expected value
        // for that row of the full result.
        const Image row = resize(crop(src, Box{0, y, 33, y + 1}), 14, 1, Filter::Bicubic);
        EXPECT_TRUE(crop(out, Box{0, y, 14, y + 1}) == row) << "row " << y;
    }
    // Likewise columns when only the height changes.
    const Image taller = resize(src, 33, 19, Filter::Bicubic);
    for (int x = 0; x < 33; ++x) {
        // The strip keeps all six rows, because the height pass needs the whole column.
        const Image col = resize(crop(src, Box{x, 0, x + 1, 6}), 1, 19, Filter::Bicubic);
        EXPECT_TRUE(crop(taller, Box{x, 0, x + 1, 19}) == col) << "column " << x;
    }
}

TEST(BicubicResize, ChannelsAreResampledIndependently) {
    for (Mode mode : {Mode::RGB, Mode::RGBA}) {
        const int ch = channels(mode);
        const Image src = noise(23, 17, mode, 11);
        // Shrinks the width and enlarges the height at once, so both passes must keep the channels
        // apart.
        const Image out = resize(src, 9, 40, Filter::Bicubic);
        for (int c = 0; c < ch; ++c) {
            // Each channel is lifted into a grey image and resized alone. For RGBA this also pins
            // that alpha is treated like any other channel and does not weight the colours.
            Image plane(23, 17);
            for (int y = 0; y < 17; ++y)
                for (int x = 0; x < 23; ++x) plane.at(x, y) = src.at(x, y, c);
            const Image expected = resize(plane, 9, 40, Filter::Bicubic);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 9; ++x)
                    ASSERT_EQ(out.at(x, y, c), expected.at(x, y)) << mode_name(mode) << " channel " << c;
        }
    }
}

TEST(HeightResampler, EachRowIsTheHeightPassRow) {
    // Enlarging (the windows meet the edges), shrinking by a little and by
    // much, in every mode; rows wider than one block of sums.
    struct Case {
        int width, in_h, out_h;
        Mode mode;
    };
    const Case cases[] = {{5, 7, 23, Mode::L}, {947, 12, 170, Mode::RGB}, {31, 40, 37, Mode::RGBA},
                          {800, 90, 11, Mode::L}, {3, 1, 4, Mode::RGB}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.in_h) + " -> " + std::to_string(c.out_h));
        const Image src = noise(c.width, c.in_h, c.mode, 11);
        // The width is unchanged, so this result is the height pass alone and can be compared with
        // single rows.
        const Image whole = resize(src, c.width, c.out_h, Filter::Bicubic);
        // Built once for a pair of heights and then used for every output row, so the weights do
        // not depend on the image's width or mode.
        const HeightResampler height(c.in_h, c.out_h);
        ASSERT_EQ(height.out_height(), c.out_h);
        // Rows keep their width here, so the source's row_bytes() is also the size of an output
        // row. The resampler gets only a pointer and cannot check the room behind it.
        std::vector<std::uint8_t> row(src.row_bytes());
        // Working space owned by the caller and passed to each call; kept outside the loop, it
        // also shows that leftovers from one row do not leak into the next.
        std::vector<double> acc;
        for (int y = 0; y < c.out_h; ++y) {
            height.row(src, y, row.data(), acc);
            ASSERT_EQ(0, std::memcmp(row.data(), whole.row(y), row.size())) << "row " << y;
        }
    }
    const HeightResampler planned(12, 30);
    std::vector<double> acc;
    std::vector<std::uint8_t> row(5);
    // Planned for 12 source rows and given 13: the weights would address the wrong rows, so the
    // mismatch has to throw.
    EXPECT_THROW(planned.row(Image(5, 13), 0, row.data(), acc), std::invalid_argument);
}

TEST(BicubicWeights, AreNormalisedAndCutAtTheEdges) {
    for (auto [in, out] : {std::pair{10, 3}, {3, 10}, {1000, 999}, {5, 5}, {7, 1}}) {
        const ResampleWeights rw = bicubic_weights(in, out);
        ASSERT_EQ(rw.start.size(), static_cast<std::size_t>(out));
        for (int i = 0; i < out; ++i) {
            // This and the next check keep each window inside the source, from start up to but not
            // including start + count, so samples can be read without a bounds test.
            EXPECT_GE(rw.start[i], 0);
            EXPECT_LE(rw.start[i] + rw.count[i], in);
            EXPECT_LE(rw.count[i], rw.taps);
            double sum = 0;
            // The weights form one flat table with taps slots per output pixel. With 4 taps,
            // output 2 begins at slot 8; slots beyond its count are not part of the window.
            for (int k = 0; k < rw.count[i]; ++k) sum += rw.weight[i * rw.taps + k];
            // The tolerance allows for rounding in the sum but is far too small to shift a byte
            // value.
            EXPECT_NEAR(sum, 1.0, 1e-12) << in << " -> " << out << " at " << i;
        }
    }
}

TEST(ClampToByte, RoundsHalvesUpAndClamps) {
    // The value just below 0.5 must give 0 although adding 0.5 to it in doubles rounds to 1, so
    // floor(v + 0.5) alone is not enough. 2.5 to 3 rules out rounding halves to even, and NaN
    // needs a defined answer because casting it is undefined.
    const struct {
        double in;
        int out;
    } cases[] = {{std::nextafter(0.5, 0.0), 0}, {0.5, 1}, {std::nextafter(1.5, 0.0), 1}, {1.5, 2},
                 {2.5, 3}, {127.49999999999999, 127}, {std::nextafter(254.5, 0.0), 254}, {254.5, 255},
                 {-0.4, 0}, {-7, 0}, {255.4, 255}, {1e9, 255}, {std::nan(""), 0}};
    for (const auto& c : cases) EXPECT_EQ(clamp_to_byte(c.in), c.out) << c.in;
}

TEST(BicubicWeights, EmptySidesGiveNoWeights) {
    EXPECT_TRUE(bicubic_weights(5, 0).start.empty());
    const ResampleWeights from_nothing = bicubic_weights(0, 3);
    // An empty source still gets one count per output, each 0, so a loop over the windows reads
    // nothing and there is no zero sum to divide by.
    EXPECT_EQ(from_nothing.count, std::vector<int>(3, 0));
}

TEST(Resize, EmptyAndInvalidSizes) {
    const Image src = noise(5, 4, Mode::L, 3);
    // A target side of 0 is a legal request and gives an empty image.
    EXPECT_EQ(resize(src, 0, 4, Filter::Bicubic).width(), 0);
    EXPECT_EQ(resize(src, 7, 0, Filter::Nearest).height(), 0);
    EXPECT_THROW(resize(src, -1, 4, Filter::Bicubic), std::invalid_argument);
    // An empty source cannot fill a target that has pixels, so this throws where an empty target
    // does not.
    EXPECT_THROW(resize(Image(0, 4), 3, 3, Filter::Bicubic), std::invalid_argument);
}

// --- Nearest ------------------------------------------------------------------

TEST(NearestResize, TakesTheSourcePixelUnderEachCentre) {
    // Source pixel (x, y) holds x + 10 y, so each output names its source.
    Image src(10, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x) src.at(x, y) = static_cast<std::uint8_t>(x + 10 * y);
    // Includes the unchanged size and 1 x 1, where the single centre falls on column floor(5.0) =
    // 5 and row floor(3.5) = 3, so the pixel is 35.
    const int sizes[][2] = {{23, 4}, {3, 19}, {10, 7}, {1, 1}, {7, 10}, {40, 28}};
    for (const auto& s : sizes) {
        const Image out = resize(src, s[0], s[1], Filter::Nearest);
        for (int y = 0; y < s[1]; ++y)
            for (int x = 0; x < s[0]; ++x) {
                // Multiplying before dividing matters: (x + 0.5) * 10 is exact in doubles, leaving
                // the division as the one rounded step.
                const int sx = static_cast<int>(std::floor((x + 0.5) * 10 / s[0]));
                const int sy = static_cast<int>(std::floor((y + 0.5) * 7 / s[1]));
                ASSERT_EQ(out.at(x, y), sx + 10 * sy) << "(" << x << ", " << y << ") in " << s[0] << " x " << s[1];
            }
    }
}

TEST(NearestResize, ExactIntegerCentresTakeThatPixel) {
    // (x + 0.5) * in / out is a whole number here; in doubles the product
    // (x + 0.5) * (in / out) falls just below it, and floor took the pixel before.
    const struct {
        int in, out, x, source;
    } cases[] = {{2, 49, 24, 1}, {2, 103, 51, 1}, {4, 98, 24, 1}, {6, 47, 23, 3}, {8, 49, 24, 4}};
    for (const auto& c : cases) {
        // Doubling numerator and denominator states the centre in integers. For 2 to 49 at x = 24
        // it is 49 * 2 / 98 = 1 with no remainder, so pixel 1 must be taken.
        ASSERT_EQ((2 * c.x + 1) * c.in % (2 * c.out), 0) << "not an exact case";
        Image src(c.in, 1);
        for (int x = 0; x < c.in; ++x) src.at(x, 0) = static_cast<std::uint8_t>(x);
        EXPECT_EQ(resize(src, c.out, 1, Filter::Nearest).at(c.x, 0), c.source)
            << c.in << " -> " << c.out << " at " << c.x;
        // The same numbers turned on their side, since rows are chosen as well as columns and need
        // the same exactness.
        Image column(1, c.in);
        for (int y = 0; y < c.in; ++y) column.at(0, y) = static_cast<std::uint8_t>(y);
        EXPECT_EQ(resize(column, 1, c.out, Filter::Nearest).at(0, c.x), c.source) << "height";
    }
}

TEST(NearestResize, WideningOnePixelColumnRepeatsIt) {
    Image column(1, 5, Mode::RGB);
    // Rows are 40 apart and channels 1 apart, up to 162, so a mixed-up row or channel shows in the
    // value.
    for (int y = 0; y < 5; ++y)
        for (int c = 0; c < 3; ++c) column.at(0, y, c) = static_cast<std::uint8_t>(40 * y + c);
    // All six centres fall in source column 0, the last at 5.5 / 6, about 0.92, so nothing may be
    // read from beyond the only column.
    const Image out = resize(column, 6, 5, Filter::Nearest);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(out.at(x, y, c), 40 * y + c);
}

}  // namespace
}  // namespace lenvra
