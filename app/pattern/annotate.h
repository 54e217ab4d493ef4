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
// pattern). The parts are made once; the assembled image is these parts
// around the warped pattern, row by row (final_image_plan.h).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "image/image.h"
#include "pattern/annotation_layout.h"
#include "pattern/pattern_job.h"
#include "pattern/shared_rows.h"

namespace lenvra {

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

// The parts drawn from the job's measured annotation, for the warped pattern
// plan.pattern_width wide; the plan is used up. Labels use the plan's label
// font; the header takes the same font file at its own size, loaded from
// that file without looking the name up again.
AnnotationParts annotation_parts(const PatternJob& job, AnnotationPlan plan);

// Whether row r of the warped pattern lies on a dashed line.
bool is_line_row(const AnnotationParts& parts, std::int64_t r);

}  // namespace lenvra
