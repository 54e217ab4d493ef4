// The planned, drawn-once pattern against the staged one (view sequence,
// interlaced canvas, warp, annotation, margins, calibration, each a full-size
// image): the same size and bytes for every kind of job, whatever the bands
// and the number of threads, in memory and streamed to a file.
#include "pattern/final_image_plan.h"

#include <gtest/gtest.h>
#include <omp.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "image/codecs.h"
#include "image/tiff_band_stream.h"
#include "pattern/pattern_preflight.h"
#include "pattern/view_sequence.h"
#include "pattern_test_support.h"
#include "support/staged_annotation.h"
#include "support/staged_canvas.h"
#include "support/staged_margins.h"
#include "support/staged_warp.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra {
namespace {

namespace fs = std::filesystem;
using test::job_record;
using test::JobInput;

struct PlanCase {
    const char* name;
    JobInput in;
};

// Both modes and themes, calibration ratio 1 (the cell is a whole number of
// print pixels) and not, odd widths and heights, an odd cell (an odd
// margins width, whose last column the calibration drops), margin 0, a
// comment in the header.
const PlanCase kCases[] = {
    {"EdgeBrightRatioOne", {700, 400, 10, 5, 25, 0.1, "", "edge", "bright"}},
    {"CenterBrightOddSizes", {700, 123.4, 17.3, 5, 25, 0.1, "", "center", "bright"}},
    {"CenterDarkOddSizes", {700, 123.4, 17.3, 5, 25, 0.1, "", "center", "dark"}},
    {"EdgeDarkCommentRatioBelowOne", {720, 97.7, 13.1, 3, 41, 0.07, "Test comment \xc3\xbc", "edge", "dark"}},
    {"CenterBrightNoMarginRatioAboveOne", {600, 150, 20, 0, 33.3, 0.05, "", "center", "bright"}},
    {"EdgeBrightOddCell", {675, 88.3, 11, 2, 25, 0.1, "", "edge", "bright"}},
    {"CenterDarkLowDensity", {361, 201, 33, 4, 17.5, 0.2, "", "center", "dark"}},
};

PatternPreflight preflight(const JobInput& in) {
    return pattern_preflight(job_record(in), "Linux", "05/03/2024");
}

// The plan as run_pattern_job makes it from the preflight.
FinalImagePlan planned(PatternPreflight& p) {
    toolkit::ScriptedToolkit tk;
    p.job.inter = pattern_canvas(p.job, tk, Interlace::Canvas::GeometryOnly);
    return FinalImagePlan(p.job, std::move(p.annotation));
}

// The staged reference: every stage replaces a full-size image.
PatternJob staged(const JobInput& in) {
    toolkit::ScriptedToolkit tk;
    PatternJob job = std::move(preflight(in).job);
    lay_view_sequence(job, view_sequence(job), tk);
    warp(job);
    annotate(job, tk);
    add_margins(*job.inter, job.marginhp, job.nsteps, job.cmh, job.nsteps);
    job.inter->calibrate(job.lpic, job.printden);
    return job;
}

class FinalImagePlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(FinalImagePlanTest, DrawsTheStagedPatternsBytes) {
    const PatternJob reference = staged(GetParam().in);
    PatternPreflight p = preflight(GetParam().in);
    const FinalImagePlan plan = planned(p);
    const PatternJob& job = p.job;
    const Image drawn = draw_image(plan);
    ASSERT_EQ(drawn.width(), reference.inter->im.width());
    ASSERT_EQ(drawn.height(), reference.inter->im.height());
    EXPECT_TRUE(drawn == reference.inter->im);
    // The canvas's bookkeeping as the calibrated stages leave it.
    EXPECT_EQ(job.inter->cs, reference.inter->cs);
    EXPECT_EQ(job.inter->lpic, reference.inter->lpic);
    EXPECT_EQ(job.inter->ncells, reference.inter->ncells);
    EXPECT_EQ(job.inter->int_ncells, reference.inter->int_ncells);
    EXPECT_EQ(job.canvas_width, reference.canvas_width);
    EXPECT_EQ(job.nph, reference.nph);
    EXPECT_TRUE(job.inter->im.empty());  // no canvas pixels were made
    // The sizes the memory check plans with are the drawn ones.
    EXPECT_EQ(p.sizes.final_image.width, drawn.width());
    EXPECT_EQ(p.sizes.final_image.height, drawn.height());
}

TEST_P(FinalImagePlanTest, BandsAndThreadCountsDrawTheSameBytes) {
    PatternPreflight p = preflight(GetParam().in);
    const FinalImagePlan plan = planned(p);
    const Image whole = draw_image(plan);
    const int threads = omp_get_max_threads();
    for (int t : {1, 2, 3}) {
        omp_set_num_threads(t);
        // Bands of 7 rows and a last, shorter one, into a wider stride.
        const std::size_t stride = static_cast<std::size_t>(plan.width()) + 5;
        std::vector<std::uint8_t> band(7 * stride);
        for (int y = 0; y < plan.height(); y += 7) {
            const int rows = std::min(7, plan.height() - y);
            plan.draw_rows(y, y + rows, band.data(), stride, {});
            for (int k = 0; k < rows; ++k)
                ASSERT_TRUE(std::equal(whole.row(y + k), whole.row(y + k) + whole.width(), band.data() + k * stride))
                    << "row " << y + k << " with " << t << " threads";
        }
    }
    omp_set_num_threads(threads);
}

INSTANTIATE_TEST_SUITE_P(Jobs, FinalImagePlanTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The pixels of jobs as the program made them before it drew each pixel once
// (FNV-1a of the decoded rows, header date 05/03/2024): a guard independent
// of the building blocks the staged and the drawn job now share.
std::uint64_t fnv1a(const Image& im) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) h = (h ^ im.at(x, y)) * 0x100000001b3ull;
    return h;
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

TEST(FinalImagePlan, RecordedPixelsOfEarlierOutput) {
    struct Recorded {
        JobInput in;
        int width, height;
        std::uint64_t digest;
    };
    const Recorded cases[] = {
        {kCases[0].in, 12544, 690, 0x124e5a1b7aa023e9ull},
        {kCases[1].in, 5628, 891, 0x7dabc303b313f939ull},
        {kCases[2].in, 5628, 891, 0xde8c62c91cd7609eull},
        {kCases[3].in, 3722, 683, 0xe6c35992f92e590eull},
        {kCases[4].in, 5100, 590, 0xc8336d7b53acb9d6ull},
        {kCases[5].in, 3698, 531, 0x80bd456a7c41cf54ull},
        {kCases[6].in, 4126, 654, 0x8701a1e398ad60f7ull},
        {{1200, 51, 12, 2, 60, 0.02, "x", "edge", "bright"}, 3680, 991, 0xed9c3096447c2893ull},
        {{1440, 60, 25, 1.5, 47.3, 0.03, "long comment, with commas", "center", "bright"}, 6636, 1870,
         0x407da346aa2401efull},
        // A header measured wider than the image: cut at its edge.
        {{720, 60, 40, 2, 40, 0.1, repeated("wide-header-comment.", 30), "edge", "bright"}, 2592, 1390,
         0x06fa6a57a4d1e116ull},
        // A comment far wider than the pattern: drawn only as far as it shows.
        {{700, 123.4, 17.3, 5, 25, 0.1, repeated("long comment ", 400), "center", "bright"}, 5628, 891,
         0x5bd5e2762dfc421cull},
    };
    for (const Recorded& c : cases) {
        PatternPreflight p = preflight(c.in);
        const Image drawn = draw_image(planned(p));
        EXPECT_EQ(drawn.width(), c.width) << c.in.ppi << " " << c.in.fw;
        EXPECT_EQ(drawn.height(), c.height) << c.in.ppi << " " << c.in.fw;
        EXPECT_EQ(fnv1a(drawn), c.digest) << c.in.ppi << " " << c.in.fw;
    }
}

TEST(FinalImagePlan, RowsOutsideTheImageAreRefused) {
    PatternPreflight p = preflight(kCases[0].in);
    const FinalImagePlan plan = planned(p);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(plan.width()));
    EXPECT_THROW(plan.draw_rows(plan.height(), plan.height() + 1, row.data(), row.size(), {}), std::out_of_range);
    EXPECT_THROW(plan.draw_rows(-1, 0, row.data(), row.size(), {}), std::out_of_range);
}

TEST(FinalImagePlan, WorkAlongsideTheDrawingRunsOnceAndItsFailureIsThrownAfterIt) {
    PatternPreflight p = preflight(kCases[3].in);
    const FinalImagePlan plan = planned(p);
    const Image whole = draw_image(plan);
    const int threads = omp_get_max_threads();
    const std::size_t stride = static_cast<std::size_t>(plan.width());
    for (int t : {1, 2, 3}) {
        omp_set_num_threads(t);
        for (const bool fails : {false, true}) {
            std::vector<std::uint8_t> rows(static_cast<std::size_t>(plan.height()) * stride);
            std::atomic<int> runs{0};
            auto alongside = [&] {
                ++runs;
                if (fails) throw std::runtime_error("cannot write");
            };
            if (fails)
                EXPECT_THROW(plan.draw_rows(0, plan.height(), rows.data(), stride, alongside), std::runtime_error);
            else
                plan.draw_rows(0, plan.height(), rows.data(), stride, alongside);
            EXPECT_EQ(runs.load(), 1) << t << " threads";
            // Every row is drawn, also when the work alongside failed.
            EXPECT_TRUE(std::equal(rows.begin(), rows.end(), whole.data())) << t << " threads, fails " << fails;
        }
    }
    omp_set_num_threads(threads);
}

class TempFolder {
public:
    TempFolder() : path_(fs::temp_directory_path() / ("lenvra-plan-test-" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string file_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FinalImageStream, TheStreamedFileIsTheSavedImagesFileAndCompressedStripsHoldTheSamePixels) {
    // Ratio 1 and not, each at least a few strips high.
    for (const PlanCase& c : {kCases[1], kCases[3]}) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        PatternPreflight p = preflight(c.in);
        const FinalImagePlan plan = planned(p);
        const PatternJob& job = p.job;
        const Image whole = draw_image(plan);
        write_tiff(whole, dir.path() / "saved.tif", job.printden, job.ver_printden);
        // Bands of one strip, of a few strips, and one band for the whole image.
        for (std::size_t band_bytes : {std::size_t{1}, std::size_t{3} << 19, kBandBytes}) {
            stream_tiff_bands(plan, dir.path() / "streamed.tif", job.printden, job.ver_printden,
                              TiffCompression::None, band_bytes);
            EXPECT_EQ(file_bytes(dir.path() / "streamed.tif"), file_bytes(dir.path() / "saved.tif")) << band_bytes;
        }
        for (TiffCompression compression : {TiffCompression::Deflate, TiffCompression::Lzw}) {
            const fs::path packed = dir.path() / "packed.tif";
            stream_tiff_bands(plan, packed, job.printden, job.ver_printden, compression, std::size_t{1} << 20);
            EXPECT_TRUE(open_image(packed) == whole);
            EXPECT_LT(fs::file_size(packed), fs::file_size(dir.path() / "saved.tif") / 4);
            // The same file whatever the bands and the number of threads.
            const std::string first = file_bytes(packed);
            const int threads = omp_get_max_threads();
            for (int t : {1, 2, 3})
                for (std::size_t band_bytes : {std::size_t{1}, kBandBytes}) {
                    omp_set_num_threads(t);
                    stream_tiff_bands(plan, packed, job.printden, job.ver_printden, compression, band_bytes);
                    EXPECT_TRUE(file_bytes(packed) == first) << t << " threads, bands of " << band_bytes;
                }
            omp_set_num_threads(threads);
        }
    }
}

}  // namespace
}  // namespace lenvra
