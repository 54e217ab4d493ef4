// Parts of the annotation stage that need no font: the dashed line, the
// sizes of the ruler, label column and centre column, the texts, and the
// refusals that come before anything is drawn.
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotate/pattern_jobs.h"
#include "job/job_refused.h"
#include "pattern/annotation_layout.h"
#include "pattern/annotation_sizes.h"
#include "pattern/dashed_line.h"
#include "pattern/header_text.h"
#include "pattern/label_font.h"
#include "support/staged_annotation.h"

namespace lenvra {
namespace {

using testing::derive_job;
using testing::FormValues;
using testing::job_with_canvas;
using testing::worked_example;
using toolkit::ScriptedToolkit;

// One letter per pixel of row y. A grey pixel becomes '?', which no expected string contains, so a
// dash with blurred edges fails the comparison instead of passing as black or white.
std::string row_pattern(const Image& im, int y) {
    std::string s;
    for (int x = 0; x < im.width(); ++x) s += im.at(x, y) == 255 ? 'W' : im.at(x, y) == 0 ? 'B' : '?';
    return s;
}

// The cases cover a cut after a full white half (10 over 4), an odd period, and widths shorter
// than one period. With 11 over 5, periods start at columns 0, 5 and 10, so the last one keeps a
// single white column.
TEST(DashedLine, EachPeriodStartsWithItsWhiteHalfAndTheLastIsCut) {
    const struct {
        int W, period;
        const char* row;
    } cases[] = {
        {10, 4, "WWBBWWBBWW"},
        {11, 5, "WWBBBWWBBBW"},  // half of 5 is 2
        {3, 4, "WWB"},
        {1, 4, "W"},
    };
    for (const auto& c : cases) {
        const Image line = dashed_line(c.W, c.period, 4);
        ASSERT_EQ(line.width(), c.W);
        ASSERT_EQ(line.height(), 4);
        for (int y = 0; y < 4; ++y) EXPECT_EQ(row_pattern(line, y), c.row) << c.W << "/" << c.period;
    }
}

// 551 / 2 is cut to 275, so a period has 275 white columns and then 276 black ones. Twenty periods
// end at column 11019, which leaves columns 11020 to 11031 for the white start of a cut one.
// Column 5487 is 528 into its period, hence black.
TEST(DashedLine, WorkedExamplePeriodIs551WithWhiteHalvesOf275) {
    const PatternJob job = derive_job(worked_example());
    const std::int64_t seg_lengthp = mm2pix(PatternJob::seg_length, job.gamma);
    ASSERT_EQ(seg_lengthp, 551);
    const Image line = dashed_line(11032, seg_lengthp, PatternJob::l_width);
    const std::vector<std::pair<int, std::uint8_t>> probes = {
        {0, 255},    {274, 255},  {275, 0},     {550, 0},     {551, 255},   {825, 255},
        {826, 0},    {11019, 0},  {11020, 255}, {11031, 255}, {5487, 0},    {5510, 255}};
    for (const auto& [x, v] : probes) EXPECT_EQ(line.at(x, 3), v) << x;
}

TEST(AnnotationSizes, WorkedExampleRulerTicksFontsAndHeader) {
    const PatternJob job = derive_job(worked_example());
    // 6 mm is 165 px here: 5 whole cells of 28 make 140, and one more makes 168, so the 165 px
    // bold tick still fits on the ruler.
    EXPECT_EQ(tick_ruler_width(job.printden, job.cell_size), 168);
    EXPECT_EQ(mm2pix(PatternJob::tickMargin - 2, job.gamma), 110);
    EXPECT_EQ(mm2pix(PatternJob::tickMargin, job.gamma), 165);
    const std::int64_t lines_gapp = mm2pix(PatternJob::lines_gap, job.ver_printden);
    EXPECT_EQ(lines_gapp, 413);
    EXPECT_EQ(label_font_size(job.cell_size, lines_gapp), 247);  // trunc(247.8) < 280
    EXPECT_EQ(label_font_size(20, lines_gapp), 200);            // 10 cells are smaller
    EXPECT_EQ(mm2pix(PatternJob::headerh, job.ver_printden), 138);
    // The ruler is whole cells: 6 mm at 720 ppi is 170 px, 9 cells of 18 plus one.
    EXPECT_EQ(tick_ruler_width(720, 18), 180);
}

// Only the right edge of each box counts. The widest, 250, is cut to 8 cells (224) before two
// cells are added, so the column is still wider than the label. A width that is already whole
// cells, 252, loses nothing, and no labels at all leave just the two cells.
TEST(AnnotationSizes, LabelColumnIsTheWidestLabelInWholeCellsPlusTwo) {
    const std::vector<Box> boxes = {{3, 30, 100, 220}, {0, 30, 250, 221}, {0, 28, 180, 220}};
    EXPECT_EQ(comp_lpicolumn_width(boxes, 28), 224 + 56);
    const std::vector<Box> whole = {{0, 0, 252, 10}};
    EXPECT_EQ(comp_lpicolumn_width(whole, 28), 252 + 56);
    EXPECT_EQ(comp_lpicolumn_width({}, 28), 56);
}

// The left edge is W / 2 - cell cut to a whole number, and the width gains one column when W -
// cell is odd. For 11031 that is trunc(5487.5) = 5487 and 29 columns, up to 5515.
TEST(CentreColumn, CoversTheCellJustLeftOfTheMiddle) {
    const struct {
        std::int64_t W;
        int cell;
        std::int64_t left, width;
    } cases[] = {
        {11032, 28, 5488, 28},  // W - 28 even: columns 5488 .. 5515, W / 2 = 5516
        {11033, 28, 5488, 29},  // odd: one column more; trunc(5516.5 - 28)
        {11031, 28, 5487, 29},
        {4284, 18, 2124, 18},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(centre_column_left(c.W, c.cell), c.left) << c.W;
        EXPECT_EQ(centre_column_width(c.W, c.cell), c.width) << c.W;
    }
}

// The capital letter matters on file systems that tell upper case from lower case.
TEST(LabelFont, FileNameByPlatform) {
    EXPECT_EQ(label_font_name("Windo"), "arial.ttf");
    EXPECT_EQ(label_font_name("macOS"), "Arial.ttf");
    EXPECT_EQ(label_font_name("Linux"), "Arial.ttf");
}

// Without a comment the text ends at the number, with no unit. The date is passed in, so the
// expected texts don't depend on the day of the run.
TEST(HeaderText, DensityIsFollowedByPpiAndTheCommentOnlyWhenThereIsOne) {
    PatternJob job = derive_job(worked_example());
    EXPECT_EQ(header_text(job, "05/03/2024"), " 05/03/2024, printing density: 700.0");
    job.comment = "sheet B, 2nd try";
    EXPECT_EQ(header_text(job, "05/03/2024"),
              " 05/03/2024, printing density: 700.0ppi, sheet B, 2nd try");
    job.printden = 719.5;
    EXPECT_EQ(header_text(job, "31/12/2025"),
              " 31/12/2025, printing density: 719.5ppi, sheet B, 2nd try");
}

// Only the shape can be checked, because the value changes with the day.
TEST(HeaderText, LocalDateIsDayMonthYear) {
    EXPECT_TRUE(std::regex_match(local_date_text(), std::regex(R"(\d\d/\d\d/\d\d\d\d)")))
        << local_date_text();
}

// Refusals come before the font is loaded or anything is drawn.
TEST(AnnotateStage, RefusedStepOrJobShowsTheBoxThenThrowsAndDrawsNothing) {
    const struct {
        FormValues form;
        // Applied after the job is built, so the form itself can hold an ordinary scale.
        double form_scale_override;  // 0: keep
        std::string text;
    } cases[] = {
        {worked_example(0.1), 0.0009, "Scale is too small"},
        {worked_example(0.1), 1.0, "Scale is too big"},
        {FormValues{300, 100, 25, 1, 0.996}, 0,
         "The lpi scale is too large for this center lpi value: the lpi values marked above the "
         "center would reach 0. Use a smaller lpi scale or a larger center lpi value."},
    };
    for (const auto& c : cases) {
        ScriptedToolkit tk;
        PatternJob job = job_with_canvas(c.form, tk);
        // The labelled step is scale times lines_gap, so dividing here makes the step exactly the
        // value in the table.
        if (c.form_scale_override > 0) job.scale = c.form_scale_override / PatternJob::lines_gap;
        const Image before = job.inter->im;
        try {
            annotate(job, tk);
            // Reached only if annotate returns. An exception of another type isn't caught here and
            // fails the test too.
            ADD_FAILURE() << "no refusal: " << c.text;
        } catch (const JobRefused& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
        const auto boxes = tk.of_kind(ScriptedToolkit::Kind::Error);
        // An ASSERT, because boxes[0] is read next.
        ASSERT_EQ(boxes.size(), 1u) << c.text;
        EXPECT_EQ(boxes[0].title, "Error");
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].icon, toolkit::Icon::Error);
        EXPECT_TRUE(job.inter->im == before) << c.text;
        // A finished annotation sets ncells, so an empty one shows that the stage stopped early.
        EXPECT_FALSE(job.inter->ncells) << c.text;
    }
}

// In this job the ticks below the centre would never end, so the plan carries a refusal. Measuring
// it throws std::invalid_argument rather than JobRefused, and no toolkit is involved to show a
// box.
TEST(AnnotationLayout, RefusedJobHasNoLayout) {
    const PatternJob job = derive_job(FormValues{600, 100, 200, 10, 0.9});
    EXPECT_THROW(measure_annotation(job, job.canvas_width, plan_passes(job)), std::invalid_argument);
}

}  // namespace
}  // namespace lenvra
