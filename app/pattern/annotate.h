// The lpi scale annotation: the stage that follows the warp.
//
// The warp makes the width of the pattern's rows change linearly from top to
// bottom, so the row whose line pitch is l lenses per inch lies analytically
// at the offset y(l) above the centre row (see row_offset). On the warped
// pattern the stage draws a dashed line across each row whose pitch is a
// labelled lpi value (from the centre pitch upward and downward in steps of
// the lpi scale), labels those rows in a label column, marks finer steps in a
// tick ruler, blanks a white centre column ("center" with "bright"), and puts
// a header strip (date, printing density, comment) on top:
//
//   "edge":    header                         "center":  header
//              pattern | ruler | labels                  labels | ruler' | pattern | ruler | labels
//
// (ruler' is the ruler mirrored, so that both rulers' ticks touch the
// pattern). The assembled image replaces inter->im; inter->ncells becomes its
// width in cells.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/image.h"
#include "pattern/annotation_passes.h"
#include "pattern/pattern_job.h"
#include "pattern/shared_rows.h"
#include "toolkit/toolkit.h"

namespace lenvra {

// Sizes of the annotated image, in pixels.
struct AnnotationLayout {
    std::int64_t ruler_width;       // one tick ruler
    std::int64_t lpi_column_width;  // one label column
    std::int64_t headerhp;          // header rows
    std::int64_t width;             // the assembled image
    std::int64_t height;
};

// The sizes of the annotated image for a warped image `warped_width` wide and
// job.nph rows high, without making any full-size image (label widths come
// from the label font's text boxes). Throws std::invalid_argument with the
// refusal text for a job that annotation_refusal refuses.
AnnotationLayout annotation_layout(const PatternJob& job, std::int64_t warped_width);

// Why the stage cannot annotate this job, or std::nullopt when it can: the
// lpi step lies outside 0.001 (inclusive) to 1 (exclusive), a labelled or tick
// value would reach 0 lpi or below, a pass or a run of ticks would never end,
// or the annotation would need more than max_labelled_rows rows, max_ticks
// ticks or max_tick_steps steps of the tick walk. Needs only the geometry
// fields of the job (npw, nph, eta, lpic, scale); the stage annotates with
// exactly the rows and ticks this check walks through, so the two always
// agree.
std::optional<std::string> annotation_refusal(const PatternJob& job);

// The stage. Draws on job.inter->im (the warped pattern, nph rows high),
// replaces it by the assembled image and sets job.inter->ncells. An lpi step
// outside 0.001 to 1 or a refused job shows an error box titled "Error" and
// then throws JobRefused with the same text. A label font that cannot be
// found throws std::runtime_error without a box.
void annotate(PatternJob& job, toolkit::Toolkit& tk);

// Everything the stage draws beside and over the warped pattern, made once:
// the assembled image is these parts around the pattern, row by row.
struct AnnotationParts {
    AnnotationLayout layout;
    std::int64_t pattern_width = 0;  // W, the warped pattern's width
    std::int64_t pattern_left = 0;   // its left edge in the assembled image
    // The tops of the dashed lines, each l_width rows of `dashed` across the
    // whole pattern; repeats dropped.
    std::vector<std::int64_t> line_tops;
    Image dashed;  // one row of the dashed line, W wide
    // The white centre column ("center" with "bright"), drawn over the lines.
    std::optional<Box> centre_column;
    // Pattern-high images beside the pattern: rulers and label columns,
    // white but for their ticks and labels, so held as their distinct rows.
    struct Side {
        SharedRows rows;
        std::int64_t left = 0;
    };
    std::vector<Side> sides;
    // The header rows: white with the header's text, at most the assembled
    // width wide (white beyond).
    SharedRows header;
};

// The parts for the warped pattern `W` wide; refuses like annotate() (the
// error box, then JobRefused). Labels and the header use the label font.
AnnotationParts annotation_parts(const PatternJob& job, std::int64_t W, toolkit::Toolkit& tk);

// Whether row r of the warped pattern lies on a dashed line.
bool is_line_row(const AnnotationParts& parts, std::int64_t r);

// ---- Parts of the stage ----------------------------------------------------

// The label font's file name: "arial.ttf" on Windows ("Windo"), "Arial.ttf"
// elsewhere (file names are case-sensitive there).
std::string label_font_name(const std::string& OS);

// Label font size in pixels: the smaller of 10 * cell_size and
// trunc(lines_gapp * 0.6).
int label_font_size(int cell_size, std::int64_t lines_gapp);

// The label column's width: the largest right edge X of the labels' text
// boxes, rounded down to whole cells, plus two cells. No labels count as X = 0.
std::int64_t comp_lpicolumn_width(std::span<const Box> label_boxes, int cell_size);

// One tick ruler's width: mm2pix(tickMargin, printden) rounded down to whole
// cells, plus one cell.
std::int64_t tick_ruler_width(double printden, int cell_size);

// Width of the white centre column: cell_size when W - cell_size is even,
// else cell_size + 1. It starts at column trunc(W / 2 - cell_size).
std::int64_t centre_column_width(std::int64_t W, int cell_size);
std::int64_t centre_column_left(std::int64_t W, int cell_size);

// The dashed line, W x l_width: black, with a white segment of
// trunc(seg_lengthp / 2) columns at the start of every period of seg_lengthp.
Image dashed_line(std::int64_t W, std::int64_t seg_lengthp, int l_width);

// The header's text: " " + date + ", printing density: " + the number text of
// printden, then "ppi, " + comment when the comment is not empty.
std::string header_text(const PatternJob& job, const std::string& date);

// The local date as "%d/%m/%Y" ("05/03/2024"), used when job.date is empty.
std::string local_date_text();

}  // namespace lenvra
