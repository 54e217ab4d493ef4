// The annotation stage on white stand-ins for the warped canvas, so that
// everything it draws shows: lines, centre column, ticks, labels, header and
// the assembly in both modes. Label sizes come from "Arial.ttf" as found by
// the font lookup (Liberation Sans on Linux).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotate/pattern_jobs.h"
#include "image/font.h"
#include "image/ops.h"
#include "pattern/annotation_layout.h"
#include "pattern/annotation_sizes.h"
#include "pattern/dashed_line.h"
#include "support/staged_annotation.h"

namespace lenvra {
namespace {

using testing::FormValues;
using testing::job_with_canvas;
using testing::worked_example;
using toolkit::ScriptedToolkit;

constexpr int kHeader = 138;  // 5 mm at 700 ppi
const std::string kDateHeader = " 05/03/2024, printing density: 700.0";

// Width of the worked example's label column: only "25.0" is labelled.
std::int64_t centre_label_column_width() {
    const Box box = Font::load("Arial.ttf", 247).text_box("25.0");
    return box.right - box.right % 28 + 56;
}

Image region(const Image& im, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
    return crop(im, Box{x, y, x + w, y + h});
}

// The pattern as the stage should leave it: white, with the dashed line at
// each given row.
Image white_with_lines(int W, int nph, const std::vector<int>& lineps) {
    Image expected(W, nph, Mode::L, kWhite);
    const Image line = dashed_line(W, 551, 4);
    for (int linep : lineps) paste(expected, line, 0, linep);
    return expected;
}

// A white ruler with bold ticks (165 x 8 from row - 1) and normal ones (110 x 4).
Image ruler_with(int nph, const std::vector<int>& bold_rows, const std::vector<int>& rows) {
    Image ruler(168, nph, Mode::L, kWhite);
    for (int r : bold_rows) fill(ruler, Box{0, r - 1, 165, r + 7}, kBlack);
    for (int r : rows) fill(ruler, Box{0, r, 110, r + 4}, kBlack);
    return ruler;
}

// The header strip: the text in the header font at (0, 0) on white.
Image header_strip(int width, const std::string& text) {
    Image header(width, kHeader, Mode::L, kWhite);
    Font::load("Arial.ttf", 110).draw(header, 0, 0, text, kBlack);
    return header;
}

TEST(AnnotateStage, WorkedExampleEdge) {
    ScriptedToolkit tk;
    PatternJob job = job_with_canvas(worked_example(), tk);
    const std::int64_t lcw = centre_label_column_width();
    const AnnotationLayout layout = measure_annotation(job, 11032, plan_passes(job)).layout;
    EXPECT_EQ(layout.ruler_width, 168);
    EXPECT_EQ(layout.lpi_column_width, lcw);
    EXPECT_EQ(layout.headerhp, kHeader);
    EXPECT_EQ(layout.width, 11032 + 168 + lcw);
    EXPECT_EQ(layout.height, 276 + kHeader);

    annotate(job, tk);
    const Image& im = job.inter->im;
    ASSERT_EQ(im.width(), layout.width);
    ASSERT_EQ(im.height(), layout.height);
    ASSERT_TRUE(job.inter->ncells);
    EXPECT_EQ(*job.inter->ncells, layout.width / 28);
    EXPECT_TRUE(tk.events.empty());

    // The dashed line on rows 137 to 140, nothing else on the pattern.
    EXPECT_TRUE(region(im, 0, kHeader, 11032, 276) == white_with_lines(11032, 276, {137}));
    // Upward ticks 137 (bold), 103, 69, 36, 2; downward 137 (bold), 171, 204,
    // 238, 271; 305 is below the ruler.
    EXPECT_TRUE(region(im, 11032, kHeader, 168, 276) ==
                ruler_with(276, {137}, {103, 69, 36, 2, 171, 204, 238, 271}));
    // "25.0" centred on row 137: its box is 226 rows high, so its top is at
    // 137 - 113; the density is the same both ways, so it is not resized.
    Image column(static_cast<int>(lcw), 276, Mode::L, kWhite);
    Font::load("Arial.ttf", 247).draw(column, 0, 137 - 113, "25.0", kBlack);
    EXPECT_TRUE(region(im, 11032 + 168, kHeader, lcw, 276) == column);
    EXPECT_TRUE(region(im, 0, 0, layout.width, kHeader) ==
                header_strip(static_cast<int>(layout.width), kDateHeader));
}

TEST(AnnotateStage, CenterModeMirrorsTheLeftRulerAndBlanksTheCentreColumn) {
    for (const std::string theme : {"bright", "dark"}) {
        ScriptedToolkit tk;
        PatternJob job = job_with_canvas(worked_example(0.1, "center", theme), tk);
        job.comment = "ruler test";
        annotate(job, tk);
        const Image& im = job.inter->im;
        const std::int64_t lcw = centre_label_column_width();
        const std::int64_t width = 11032 + 2 * lcw + 2 * 168;
        ASSERT_EQ(im.width(), width) << theme;
        ASSERT_EQ(im.height(), 276 + kHeader) << theme;
        EXPECT_EQ(*job.inter->ncells, width / 28) << theme;
        EXPECT_EQ(measure_annotation(job, 11032, plan_passes(job)).layout.width, width) << theme;

        const Image left_column = region(im, 0, kHeader, lcw, 276);
        const Image left_ruler = region(im, lcw, kHeader, 168, 276);
        const Image pattern = region(im, lcw + 168, kHeader, 11032, 276);
        const Image right_ruler = region(im, lcw + 168 + 11032, kHeader, 168, 276);
        const Image right_column = region(im, lcw + 2 * 168 + 11032, kHeader, lcw, 276);

        const Image ruler = ruler_with(276, {137}, {103, 69, 36, 2, 171, 204, 238, 271});
        EXPECT_TRUE(right_ruler == ruler) << theme;
        EXPECT_TRUE(left_ruler == mirror(ruler)) << theme;  // ticks touch the pattern
        EXPECT_EQ(left_ruler.at(167, 137), 0) << theme;
        EXPECT_EQ(left_ruler.at(0, 137), 255) << theme;
        EXPECT_TRUE(left_column == right_column) << theme;  // both read the same way
        EXPECT_FALSE(left_column == Image(static_cast<int>(lcw), 276, Mode::L, kWhite)) << theme;

        Image expected = white_with_lines(11032, 276, {137});
        if (theme == "bright") fill(expected, Box{5488, 0, 5516, 276}, kWhite);
        EXPECT_TRUE(pattern == expected) << theme;
        // Columns 5488 .. 5509 lie in a black dash: blanked only with "bright".
        EXPECT_EQ(pattern.at(5487, 137), 0) << theme;
        EXPECT_EQ(pattern.at(5488, 137), theme == "bright" ? 255 : 0) << theme;
        EXPECT_EQ(pattern.at(5509, 140), theme == "bright" ? 255 : 0) << theme;

        EXPECT_TRUE(region(im, 0, 0, width, kHeader) ==
                    header_strip(static_cast<int>(width), kDateHeader + "ppi, ruler test"))
            << theme;
    }
}

// Scale 0.07: besides the centre, 24.93 lpi lies on row 19 and 25.07 lpi on
// row 255, both within half a label height (113 rows) of an edge.
TEST(AnnotateStage, RowsNearTheEdgesKeepLinesAndTicksButGetNoLabel) {
    ScriptedToolkit tk;
    PatternJob job = job_with_canvas(worked_example(0.07), tk);
    const AnnotationPasses passes = plan_passes(job);
    ASSERT_EQ(passes.rows.size(), 4u);
    ASSERT_EQ(passes.rows[1].linep, 19);
    ASSERT_EQ(passes.rows[3].linep, 255);
    annotate(job, tk);
    const Image& im = job.inter->im;
    const std::int64_t lcw = centre_label_column_width();

    EXPECT_TRUE(region(im, 0, kHeader, 11032, 276) == white_with_lines(11032, 276, {137, 19, 255}));
    // Only bold ticks reach column 150: the three labelled rows.
    for (int r = 0; r < 276; ++r) {
        const bool bold = (r >= 136 && r < 144) || (r >= 18 && r < 26) || (r >= 254 && r < 262);
        EXPECT_EQ(im.at(11032 + 150, kHeader + r), bold ? 0 : 255) << r;
    }
    Image column(static_cast<int>(lcw), 276, Mode::L, kWhite);
    Font::load("Arial.ttf", 247).draw(column, 0, 137 - 113, "25.0", kBlack);
    EXPECT_TRUE(region(im, 11032 + 168, kHeader, lcw, 276) == column);
}

// Scale 0.001: 164 labels less than two rows apart, each covering the ones
// pasted before it, the centre again after the upward pass.
TEST(AnnotateStage, OverlappingLabelsArePastedInPassOrder) {
    ScriptedToolkit tk;
    PatternJob job = job_with_canvas(worked_example(0.001), tk);
    const AnnotationPasses passes = plan_passes(job);
    ASSERT_EQ(passes.rows.size(), 164u);

    const Font font = Font::load("Arial.ttf", 247);
    std::int64_t X = 0;
    for (const LabelledRow& row : passes.rows)
        X = std::max(X, font.text_box(label_text(row.l, 4)).right);
    const std::int64_t lcw = X - X % 28 + 56;
    Image column(static_cast<int>(lcw), 276, Mode::L, kWhite);
    int labelled = 0;
    for (const LabelledRow& row : passes.rows) {
        const std::string text = label_text(row.l, 4);
        const Box box = font.text_box(text);
        if (!(row.linep > box.bottom / 2.0 && row.linep + box.bottom / 2.0 < 276)) continue;
        Image label(static_cast<int>(box.right), static_cast<int>(box.bottom), Mode::L, kWhite);
        font.draw(label, 0, 0, text, kBlack);
        paste(column, label, 0, row.linep - round_to_int(box.bottom / 2.0));
        ++labelled;
    }
    ASSERT_GT(labelled, 0);
    ASSERT_LT(labelled, 164);  // the rows near the edges get none

    annotate(job, tk);
    EXPECT_TRUE(region(job.inter->im, 11032 + 168, kHeader, lcw, 276) == column);
}

// 600 ppi at 35 lpi: 17 pixels per cell, 595 pixels per inch across, so the
// labels are stretched to trunc(bottom * 600 / 595) rows with the bicubic
// filter. A step of 0.4 labels only the centre.
TEST(AnnotateStage, LabelsAreResizedToTheVerticalDensity) {
    ScriptedToolkit tk;
    const FormValues form{600, 100, 10, 35, 0.4};
    PatternJob job = job_with_canvas(form, tk);
    ASSERT_EQ(job.cell_size, 17);
    ASSERT_EQ(job.gamma, 595.0);
    const AnnotationPasses passes = plan_passes(job);
    ASSERT_EQ(passes.rows.size(), 2u);
    const std::int64_t linep = passes.rows[0].linep;

    const Font font = Font::load("Arial.ttf", 170);  // min(170, trunc(354 * 0.6) = 212)
    const Box box = font.text_box("35.0");
    const int scaled = static_cast<int>(box.bottom * 600 / 595);
    ASSERT_GT(scaled, box.bottom);
    Image label(static_cast<int>(box.right), static_cast<int>(box.bottom), Mode::L, kWhite);
    font.draw(label, 0, 0, "35.0", kBlack);
    const std::int64_t lcw = box.right - box.right % 17 + 34;
    Image column(static_cast<int>(lcw), static_cast<int>(job.nph), Mode::L, kWhite);
    paste(column, resize(label, label.width(), scaled, Filter::Bicubic), 0,
          linep - round_to_int(scaled / 2.0));

    annotate(job, tk);
    const std::int64_t W = job.canvas_width;
    const std::int64_t headerhp = mm2pix(5, 600);
    EXPECT_TRUE(region(job.inter->im, W + tick_ruler_width(600, 17), headerhp, lcw, job.nph) ==
                column);
}

// The warp may leave the pattern one cell wider than the canvas: the lines,
// the ruler and the columns follow the warped width, the rows follow the
// canvas's width.
TEST(AnnotateStage, FollowsTheWarpedWidth) {
    ScriptedToolkit tk;
    PatternJob job = job_with_canvas(worked_example(0.1, "center"), tk, 11032 + 2 * 28);
    annotate(job, tk);
    const std::int64_t lcw = centre_label_column_width();
    const std::int64_t W = 11088;
    ASSERT_EQ(job.inter->im.width(), W + 2 * lcw + 2 * 168);
    Image expected = white_with_lines(static_cast<int>(W), 276, {137});
    fill(expected, Box{5516, 0, 5544, 276}, kWhite);
    EXPECT_TRUE(region(job.inter->im, lcw + 168, kHeader, W, 276) == expected);
}

}  // namespace
}  // namespace lenvra
