// The calibration's sizes worked out without an image, against worked values
// and against the images calim_centered really makes.
#include "seq2print/calibrated_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "seq2print/calibrate.h"
#include "seq2print/test_images.h"

namespace lenvra {
namespace {

using testing::noise;

struct SizeCase {
    std::int64_t width;
    double interden, printden;
    std::int64_t half, p1, p2, kept, out_width;
    double rfactor;
    bool unchanged;
};

// Worked by hand: half = width / 2, p1 = 2 * half, p2 = round(p1 * ratio),
// kept = round(half * ratio), both half to even.
const SizeCase kCases[] = {
    {10, 4, 3, 5, 10, 8, 4, 8, 0.8, false},         // 7.5 -> 8, 3.75 -> 4
    {10, 2, 1, 5, 10, 5, 2, 4, 0.5, false},         // 2.5 -> 2
    {14, 2, 1, 7, 14, 7, 4, 8, 0.5, false},         // 3.5 -> 4
    {8, 4, 5, 4, 8, 10, 5, 10, 1.25, false},
    {11060, 25.3 * 28, 700, 5530, 11060, 10929, 5464, 10928, 0.9881555153707052, false},
    {11061, 25.3 * 28, 700, 5530, 11060, 10929, 5464, 10928, 0.9881555153707052, false},  // last column dropped
    {11060, 700, 700, 5530, 11060, 11060, 5530, 11060, 1.0, true},
    {11061, 700, 700, 5530, 11060, 11060, 5530, 11060, 1.0, false},  // one column fewer: not as it was
    // Not quite at the density, but 100.4 rounds to 100: kept as it is.
    {100, 1, 1.004, 50, 100, 100, 50, 100, 1.0, true},
    {2, 3, 3, 1, 2, 2, 1, 2, 1.0, true},
};

TEST(CalibratedSize, WorkedSizes) {
    for (const SizeCase& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.width << " at " << c.printden << " / " << c.interden);
        const CalibratedSize s = calibrated_size(c.width, c.interden, c.printden);
        EXPECT_EQ(s.half.w, c.half);
        EXPECT_EQ(s.half.p1, c.p1);
        EXPECT_EQ(s.half.p2, c.p2);
        EXPECT_EQ(s.half.kept, c.kept);
        EXPECT_EQ(s.width, c.out_width);
        EXPECT_EQ(s.half.rfactor, c.rfactor);
        EXPECT_EQ(s.unchanged, c.unchanged);
    }
}

TEST(CalibratedSize, ForetellsTheImagesTheCalibrationMakes) {
    for (const SizeCase& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.width << " at " << c.printden << " / " << c.interden);
        const Image in = noise(static_cast<int>(c.width), 3, Mode::RGB, 7);
        const CalibratedSize s = calibrated_size(c.width, c.interden, c.printden);
        const Calibrated out = calim_centered(in, c.interden, c.printden);
        EXPECT_EQ(out.image.width(), s.width);
        EXPECT_EQ(out.rfactor, s.half.rfactor);
        if (s.unchanged) {
            EXPECT_TRUE(out.image == in);
        }

        const CalibratedHalf half = calibrated_half(c.half, c.interden, c.printden);
        const Calibrated one_side = calim(noise(static_cast<int>(c.half), 3, Mode::L, 3), c.interden, c.printden);
        EXPECT_EQ(one_side.image.width(), half.kept);
        EXPECT_EQ(one_side.rfactor, half.rfactor);
    }
}

TEST(CalibratedSize, RejectsImagesWithoutHalvesAndMeaninglessRatios) {
    EXPECT_THROW(calibrated_size(1, 1, 1), std::invalid_argument);
    EXPECT_THROW(calibrated_size(0, 1, 1), std::invalid_argument);
    EXPECT_THROW(calibrated_half(0, 1, 1), std::invalid_argument);
    for (const double printden : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(calibrated_size(10, 1, printden), std::invalid_argument) << printden;
        EXPECT_THROW(calibrated_half(5, 1, printden), std::invalid_argument) << printden;
    }
}

TEST(CalibratedSize, SizesBeyondAnImageSideAreLeftToTheCaller) {
    // A margins image of 2^40 pixels at twice the density: no bound here.
    const CalibratedSize s = calibrated_size(std::int64_t{1} << 40, 1, 2);
    EXPECT_EQ(s.width, std::int64_t{1} << 41);
    EXPECT_EQ(s.half.rfactor, 2.0);
}

}  // namespace
}  // namespace lenvra
