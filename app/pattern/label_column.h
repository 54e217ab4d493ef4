// The annotation's label column: a white strip beside the tick ruler with the
// lpi value of every labelled row written at its left edge, centred on the
// row.
#pragma once

#include "pattern/annotation_layout.h"
#include "pattern/pattern_job.h"
#include "pattern/shared_rows.h"

namespace lenvra {

// The label column, m.layout.lpi_column_width x nph: white, each label (its
// text drawn in black on white in an image exactly its text box's right x
// bottom, resized bicubically to the pattern's vertical density) pasted at
// the left edge with its middle on its row, in drawing order (later labels
// cover earlier ones where they overlap). A label that would stick out above
// or below the pattern is left out. Only the rows the labels reach differ
// from white, so the column is held as its distinct rows.
SharedRows make_label_column(const PatternJob& job, const AnnotationPlan& m);

}  // namespace lenvra
