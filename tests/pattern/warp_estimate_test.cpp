// The warp's transform estimate on strips far wider than they are high,
// where the direct solve is ill-conditioned, and the recorded bits of the
// transform of jobs the direct solve has always served.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "pattern/pattern_geometry.h"
#include "pattern/stage_sizes.h"
#include "pattern/warp_geometry.h"
#include "pattern_test_support.h"

namespace lenvra {
namespace {

// Each reference point lands on its corner, to within `tolerance` pixels,
// and rows stay rows: the top and bottom edges map to themselves.
void expect_exact_for_its_points(const WarpPoints& p, const Homography& T, double tolerance,
                                 const std::string& what) {
    for (int i = 0; i < 4; ++i) {
        const Point q = T.map(p.refpoints[i].x, p.refpoints[i].y);
        EXPECT_NEAR(q.x, p.mpoints[i].x, tolerance) << what << ", point " << i;
        EXPECT_NEAR(q.y, p.mpoints[i].y, tolerance) << what << ", point " << i;
    }
    const double middle = (p.refpoints[0].x + p.refpoints[1].x) / 2;
    EXPECT_NEAR(T.map(middle, p.refpoints[0].y).y, p.mpoints[0].y, tolerance) << what << ", top edge";
    EXPECT_NEAR(T.map(middle, p.refpoints[2].y).y, p.mpoints[2].y, tolerance) << what << ", bottom edge";
}

struct StripCase {
    std::int64_t npw, nph, shift;
};

// Widths of one to a thousand metres at 700 ppi, a few rows to a few
// thousand high: the direct 8 x 8 solve finds these singular.
const StripCase kLongStrips[] = {
    {1000000, 100, 500000}, {3000000, 10, 3000},   {3000000, 1000, 300000},
    {10000000, 100, 10000}, {10000000, 10000, 1000000}, {30000000, 10, 30000},
    {30000000, 1000000, 300000},
};

TEST(WarpEstimate, LongStripsHaveTheirExactTransform) {
    for (const StripCase& c : kLongStrips)
        for (const char* mode : {"edge", "center"}) {
            const std::string what = std::to_string(c.npw) + " x " + std::to_string(c.nph) + " shift " +
                                     std::to_string(c.shift) + " " + mode;
            const WarpPoints p = warp_points(c.npw, c.nph, c.shift, mode);
            Homography T;
            ASSERT_NO_THROW(T = estimate_homography(p.refpoints, p.mpoints)) << what;
            // A few ulps of the largest coordinate.
            expect_exact_for_its_points(p, T, 1e-15 * 8 * static_cast<double>(c.npw + c.shift), what);
        }
}

TEST(WarpEstimate, AOneKilometreStripJobHasItsWarp) {
    test::JobInput in;  // the example job, 1 km wide
    in.fw = 1000000;
    PatternJob job = derive_geometry(test::job_record(in));
    const ImageSize canvas = canvas_size(job);
    job.canvas_width = canvas.width;
    job.nph = canvas.height;
    WarpPlan plan;
    ASSERT_NO_THROW(plan = warp_plan(job));
    expect_exact_for_its_points(warp_points(job.canvas_width, job.nph, job.shift, job.pattern_mode), plan.T, 1e-6,
                                "1 km strip");
}

TEST(WarpEstimate, PointsOnOneLineAreStillRefusedAtAnyScale) {
    for (const double size : {10.0, 1e7}) {
        const Quad from{Point{0, 0}, Point{size, 0}, Point{2 * size, 0}, Point{size / 2, 1}};
        const Quad to{Point{0, 0}, Point{size, 0}, Point{0, 1}, Point{size, 1}};
        EXPECT_THROW(estimate_homography(from, to), std::invalid_argument) << size;
        // Two points at one place: the bottom corners of a trapezoid that
        // narrows to nothing.
        const Quad met{Point{0, 0}, Point{2 * size, 0}, Point{size, 1}, Point{size, 1}};
        EXPECT_THROW(estimate_homography(met, to), std::invalid_argument) << size;
    }
}

// The transform's eight doubles, bit for bit, as every earlier output was
// warped with them: each pixel of the warp depends on every bit.
struct RecordedTransform {
    std::int64_t npw, nph, shift;
    const char* mode;
    std::uint64_t bits[8];  // a to h
};

const RecordedTransform kRecorded[] = {
    {11032, 276, 36, "edge",
     {0x3FEFE57365494D92, 0xBEE8B70551A34CF8, 0x3F5A8C9AB6B26D68, 0x3BC7AF0CAFA3AB95, 0x3FEFCAE6CA929B27, 0xBF6A98F6395B3DB2, 0xBBE481EFF40F5A20, 0xBEF8B70551A34D22}},
    {11032, 276, 36, "center",
     {0x3FEFE57365494D98, 0xBFC0A49F10ED9B8E, 0x4031E0D6DF2F3E19, 0xBBC7B8ECF216AE0D, 0x3FEFCAE6CA929B2C, 0xBF6A98F6395B3CC2, 0x3BE8F4FDD64E9B8B, 0xBEF8B70551A34D2A}},
    {4248, 2835, 50, "center",
     {0x3FEFA0BBAB76275E, 0xBF91DAA917599270, 0x4038B4D47C8FB2E2, 0xBBE700CF07474181, 0x3FEF417756EC4EB8, 0xBF87D22883B5AF1A, 0x3BE6001F36D0EBA8, 0xBEE13613F8626582}},
    {4302, 2836, 50, "edge",
     {0x3FEFA1EA47D4AEA1, 0xBED0FDDF578ED4D1, 0x3F77856E0AD457DA, 0x0000000000000000, 0x3FEF43D48FA95D43, 0xBF87867DE8C9D0A1, 0xBBDEAAF3CCEA9B6B, 0xBEE0FDDF578ED4C0}},
    {100, 10, 7, "center",
     {0x3FEE1A7DB64E8287, 0xBFE5487D3B00B8F5, 0x4007F18CE260D014, 0x0000000000000000, 0x3FEC34FB6C9D050E, 0xBFB003DA6E4C9553, 0x3C25297128443034, 0xBF8AF90418153160}},
    {200000, 50000, 900, "edge",
     {0x3FEFDB4D47B717F3, 0xBE780D0BF7CED5AF, 0x3F62595C2474070A, 0x3B84E0A5155159D1, 0x3FEFB69A8F6E2FE8, 0xBF7259682AFA01FB, 0xBB8B5CBDA807A145, 0xBE880D0BF7CED591}},
};

TEST(WarpEstimate, TransformsOfEarlierJobsKeepTheirBits) {
    for (const RecordedTransform& r : kRecorded) {
        const WarpPoints p = warp_points(r.npw, r.nph, r.shift, r.mode);
        const Homography T = estimate_homography(p.refpoints, p.mpoints);
        const double got[8] = {T.a, T.b, T.c, T.d, T.e, T.f, T.g, T.h};
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(got[k]), r.bits[k])
                << r.npw << " x " << r.nph << " " << r.mode << ", coefficient " << "abcdefgh"[k] << " = "
                << got[k];
    }
}

}  // namespace
}  // namespace lenvra
