// The pattern job's geometry and its refusals, from the worked examples.
#include "pattern/pattern_geometry.h"

#include <gtest/gtest.h>

#include <limits>

#include "job/job_refused.h"
#include "pattern/pattern_form.h"
#include "pattern/stage_sizes.h"
#include "pattern/view_sequence.h"
#include "pattern_test_support.h"

namespace lenvra {
namespace {

using test::job_record;
using test::JobInput;

// One job as entered and the values it must yield. kGeometryCases fills these fields by position,
// so a field added or moved here means the same change in each row.
struct GeometryCase {
    const char* name;
    JobInput in;
    // A cell is nim views of cpw pixels each: 1 * 28 and 2 * 14 both give 28 in the table, 1 * 18
    // gives 18. The dark row has half the views of the bright one because its views are two pixels
    // wide.
    int cpw, nim, cell_size;
    // Equals lpic * cell_size in each row: 25 * 28 = 700 and 40 * 18 = 720.
    double gamma;
    // The pattern width in pixels: 400 mm / 25.4 * 700 ppi = 11023.6, expected as 11024.
    std::int64_t framewp;
    double dlpi;
    // Exclusive bounds around npw_float, which is not a whole number. For the first row it is
    // 11024 / (1 - 0.1 / 15 * 10 / (2 * 25)) = 11038.718...
    double npw_float_low, npw_float_high;
    // npw is n_cells * cell_size, and shift is what npw has beyond framewp: 395 * 28 = 11060 and
    // 11060 - 11024 = 36; in the last row 239 * 18 = 4302 and 4302 - 4252 = 50.
    std::int64_t n_cells, npw, shift, framehp;
    int second_view;
    int nsteps;
    // The canvas is a whole number of cells wide, so it differs from both npw and framewp: 394 *
    // 28 = 11032 and 236 * 18 = 4248.
    std::int64_t canvas_w, canvas_h;
    // The margin height in pixels and half of it: 5 mm at 700 ppi is 137.8, expected as 138, and
    // cmh is 69.
    std::int64_t marginhp, cmh;
};

const GeometryCase kGeometryCases[] = {
    {"bright_edge", {700, 400, 10, 5, 25, 0.1, "", "edge", "bright"},
     1, 28, 28, 700.0, 11024, 0.1, 11038.718, 11038.719, 395, 11060, 36, 276, 13, 15, 11032, 276, 138, 69},
    {"dark_center", {700, 400, 10, 5, 25, 0.1, "", "center", "dark"},
     2, 14, 28, 700.0, 11024, 0.1, 11038.718, 11038.719, 395, 11060, 36, 276, 6, 15, 11032, 276, 138, 69},
    {"second_example", {720, 150, 100, 5, 40, 0.1, "", "edge", "bright"},
     1, 18, 18, 720.0, 4252, 0.1, 4266, 4344, 239, 4302, 50, 2836, 8, 9, 4248, 2835, 142, 71},
};

// GoogleTest finds this overload through the namespace of GeometryCase and prints the row's name
// on a failure; without it the struct would be shown as raw bytes.
void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

class Geometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(Geometry, MatchesTheWorkedExample) {
    const GeometryCase& c = GetParam();
    const PatternJob job = derive_geometry(job_record(c.in));
    EXPECT_EQ(job.printden, c.in.ppi);
    EXPECT_EQ(job.ver_printden, c.in.ppi);
    // The entered scale is divided by 15 before it is stored, so 0.1 becomes 0.00666... The
    // comparison is exact and holds only while the job does this same single division.
    EXPECT_EQ(job.scale, c.in.scale / 15);
    EXPECT_EQ(job.pattern_mode, c.in.mode);
    EXPECT_EQ(job.theme, c.in.theme);
    EXPECT_EQ(job.cpw, c.cpw);
    EXPECT_EQ(job.nim, c.nim);
    EXPECT_EQ(job.cell_size, c.cell_size);
    EXPECT_EQ(job.gamma, c.gamma);
    EXPECT_EQ(job.framewp, c.framewp);
    EXPECT_DOUBLE_EQ(job.dlpi, c.dlpi);
    EXPECT_GT(job.npw_float, c.npw_float_low);
    EXPECT_LT(job.npw_float, c.npw_float_high);
    EXPECT_EQ(job.n_cells, c.n_cells);
    EXPECT_EQ(job.npw, c.npw);
    EXPECT_EQ(job.shift, c.shift);
    EXPECT_EQ(job.eta, c.shift);
    EXPECT_EQ(job.framehp, c.framehp);
    // The second colour's view is not read from the job but worked out from nim. The range is half
    // open, so with one such view iend is istart + 1.
    EXPECT_EQ(second_colour_views(job.nim, PatternJob::nb).istart, c.second_view);
    EXPECT_EQ(second_colour_views(job.nim, PatternJob::nb).iend, c.second_view + 1);
    EXPECT_EQ(job.nsteps, c.nsteps);
    EXPECT_EQ(job.marginhp, c.marginhp);
    EXPECT_EQ(job.cmh, c.cmh);
    const ImageSize canvas = canvas_size(job);
    EXPECT_EQ(canvas.width, c.canvas_w);
    EXPECT_EQ(canvas.height, c.canvas_h);
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores. These runs are listed under WorkedExamples/Geometry, apart from the
// plain Geometry tests below.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, Geometry, ::testing::ValuesIn(kGeometryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty JobInput is the 700 ppi, 400 mm, 25 lpi example. With its numbers both sides are about
// 14.7 pixels: 11038.718 * 0.00667 * 10 / 50.
TEST(Geometry, NpwFloatExceedsFramewpByTheGradient) {
    const PatternJob job = derive_geometry(job_record({}));
    // npw_float - framewp = npw_float * scale * frameh / (2 * lpic)
    EXPECT_NEAR(job.npw_float - job.framewp, job.npw_float * job.scale * job.frameh / (2 * job.lpic), 1e-9);
}

struct RefusalCase {
    const char* name;
    JobInput in;
    const char* text;
};

// The density limits are one above two views per lens: 2 * 80 + 1 = 161 for bright views of one
// pixel, 2 * 2 * 34 + 1 = 137 for dark views of two. The scale limit is 2 * lpic / fh * 15, at
// most 1: for 3 lpi and 100 mm that is 0.9, which floating point yields as 0.8999999999999999 and
// the text shows in full. Modes are case sensitive, so the button's label "Edge" is refused where
// its value "edge" is accepted.
const RefusalCase kRefusals[] = {
    {"too_few_views", {100, 400, 10, 5, 80, 0.1, "", "edge", "bright"},
     "Printing density must be at least 161 ppi"},
    {"too_few_views_dark", {100, 400, 10, 5, 34, 0.1, "", "edge", "dark"},
     "Printing density must be at least 137 ppi"},
    {"scale_at_the_form_maximum", {700, 400, 10, 5, 25, 1, "", "edge", "bright"},
     "Scale must be less than 1"},
    {"scale_too_large_for_the_height", {700, 400, 100, 5, 3, 0.95, "", "edge", "bright"},
     "Scale must be less than 0.8999999999999999"},
    {"no_positive_shift", {700, 36, 10, 5, 25, 0.1, "", "edge", "bright"},
     "Scale must be larger than 0.001"},
    {"step_below_a_thousandth", {700, 400, 10, 5, 25, 0.0005, "", "edge", "bright"},
     "Scale must be larger than 0.001"},
    {"unknown_theme", {700, 400, 10, 5, 25, 0.1, "", "edge", "grey"},
     "Unknown theme \"grey\": it must be \"bright\" or \"dark\""},
    {"unknown_mode", {700, 400, 10, 5, 25, 0.1, "", "Edge", "bright"},
     "Unknown mode \"Edge\": it must be \"edge\" or \"center\""},
    {"infinite_width", {700, std::numeric_limits<double>::infinity(), 10, 5, 25, 0.1, "", "edge", "bright"},
     "Value of Pattern width (mm) must be a finite number"},
    {"infinite_density", {std::numeric_limits<double>::infinity(), 400, 10, 5, 25, 0.1, "", "edge", "bright"},
     "Value of Printing density (pixels/inch) must be a finite number"},
    {"infinite_margin", {700, 400, 10, std::numeric_limits<double>::infinity(), 25, 0.1, "", "edge", "bright"},
     "Value of Margin height (mm) must be a finite number"},
    {"absurd_density", {1e300, 400, 10, 5, 1, 0.1, "", "edge", "bright"},
     "The pattern would be too large: the number of views per lens would be 1e+300"},
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, GivesItsText) {
    const RefusalCase& c = GetParam();
    try {
        derive_geometry(job_record(c.in));
        FAIL() << "not refused";
    } catch (const JobRefused& e) {
        EXPECT_EQ(std::string(e.what()), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, Refusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Geometry, ScaleLimitAboveOneIsWrittenAsTheWholeNumber) {
    // 2 * 25 / 10 * 15 = 75 > 1: the limit reads "1", not "1.0" nor "75.0".
    JobInput in;
    in.scale = 1;
    try {
        derive_geometry(job_record(in));
        FAIL();
    } catch (const JobRefused& e) {
        EXPECT_STREQ(e.what(), "Scale must be less than 1");
    }
}

// The form's own default for the margin is the integer 5, not text or a double, so the geometry
// has to take that alternative of the value as well.
TEST(Geometry, WholeNumberMarginDefaultIsAccepted) {
    JobRecord values = job_record({});
    for (auto& [key, value] : values)
        if (key == "marginh") value = std::int64_t{5};
    const PatternJob job = derive_geometry(values);
    EXPECT_EQ(job.marginh, 5.0);
    EXPECT_EQ(job.marginhp, 138);
}

// The start is (nim - nb) / 2 rounded down, so an uneven remainder puts the spare view after the
// second colour: 28 views give 27 / 2 = 13, and 7 views with nb = 2 give 5 / 2 = 2.
TEST(SecondColourViews, MiddleViewOfTheCell) {
    EXPECT_EQ(second_colour_views(28, 1).istart, 13);
    EXPECT_EQ(second_colour_views(14, 1).istart, 6);
    EXPECT_EQ(second_colour_views(2, 1).istart, 0);
    EXPECT_EQ(second_colour_views(5, 1).istart, 2);
    EXPECT_EQ(second_colour_views(5, 1).iend, 3);
    EXPECT_EQ(second_colour_views(6, 2).istart, 2);
    EXPECT_EQ(second_colour_views(6, 2).iend, 4);
    EXPECT_EQ(second_colour_views(7, 2).istart, 2);
    EXPECT_EQ(second_colour_views(7, 2).iend, 4);
}

// Each view is an image with one column per cell, n_cells wide, and holds a single colour; two
// opposite corners stand for the whole. The 20 mm width keeps the images small.
TEST(ViewSequence, OneSecondColourViewPerTheme) {
    for (const char* theme : {"bright", "dark"}) {
        JobInput in;
        in.theme = theme;
        in.fw = 20;
        const PatternJob job = derive_geometry(job_record(in));
        const Sequence seq = view_sequence(job);
        ASSERT_EQ(static_cast<int>(seq.size()), job.nim);
        const int second = second_colour_views(job.nim, 1).istart;
        const std::uint8_t main = std::string(theme) == "bright" ? 255 : 0;
        for (int i = 0; i < job.nim; ++i) {
            EXPECT_EQ(seq[i].width(), job.n_cells);
            EXPECT_EQ(seq[i].height(), job.framehp);
            const std::uint8_t expected = i == second ? 255 - main : main;
            EXPECT_EQ(seq[i].at(0, 0), expected) << theme << " view " << i;
            EXPECT_EQ(seq[i].at(seq[i].width() - 1, seq[i].height() - 1), expected);
        }
    }
}

TEST(PatternForm, FieldsAndGroupsAsTheFormShowsThem) {
    const FormDescription form = pattern_form();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* key;
        const char* label;
        JobValue def;
        const char* kind;
        double min, max;
    };
    const Row rows[] = {
        {"ppi", "Printing density (pixels/inch)", std::string(), "float", 100, inf},
        {"fw", "Pattern width (mm)", std::string(), "float", 10, inf},
        {"fh", "Pattern height (mm)", std::string(), "float", 10, inf},
        {"marginh", "Margin height (mm)", std::int64_t{5}, "float", 0, inf},
        {"lpic", "Center lpi value (1/inch)", std::string(), "float", 1, inf},
        {"scale", "lpi scale (1/inch/division)", std::string("0.1"), "float", 0.0001, 1},
        {"comment", "Comment", std::string(), "text", 0, 0},
    };
    // Asserted, not expected, because the loop indexes form.fields by the row number.
    ASSERT_EQ(form.fields.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Field& f = form.fields[i];
        EXPECT_EQ(f.key, rows[i].key);
        EXPECT_EQ(f.label, rows[i].label);
        EXPECT_EQ(f.def.index(), rows[i].def.index()) << f.key;  // 5 stays a whole number, "0.1" text
        EXPECT_EQ(f.def, rows[i].def) << f.key;
        EXPECT_EQ(f.kind, rows[i].kind);
        // A text field has no range, so the zeros in the comment row are not compared.
        if (!f.is_text()) {
            EXPECT_EQ(f.minimum, rows[i].min) << f.key;
            EXPECT_EQ(f.maximum, rows[i].max) << f.key;
        }
    }
    ASSERT_EQ(form.groups.size(), 2u);
    EXPECT_EQ(form.groups[0].name, "Mode");
    EXPECT_EQ(form.groups[0].buttons,
              (std::vector<std::pair<std::string, std::string>>{{"Edge", "edge"}, {"Center", "center"}}));
    EXPECT_EQ(form.groups[0].def, "edge");
    EXPECT_EQ(form.groups[1].name, "Theme");
    EXPECT_EQ(form.groups[1].buttons,
              (std::vector<std::pair<std::string, std::string>>{{"Bright", "bright"}, {"Dark", "dark"}}));
    EXPECT_EQ(form.groups[1].def, "bright");
}

}  // namespace
}  // namespace lenvra
