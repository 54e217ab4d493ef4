// The lpi scale annotation measured before anything is drawn: the labels'
// texts and text boxes in the label font, and from them the sizes of the
// annotated image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/font.h"
#include "image/image.h"
#include "pattern/annotation_passes.h"
#include "pattern/pattern_job.h"

namespace lenvra {

// Sizes of the annotated image, in pixels.
struct AnnotationLayout {
    std::int64_t ruler_width;       // one tick ruler
    std::int64_t lpi_column_width;  // one label column
    std::int64_t headerhp;          // header rows
    std::int64_t width;             // the assembled image
    std::int64_t height;
};

// What the annotation measures before drawing: the passes, the label font and
// the text box of every labelled row (shared by the column width and the
// labels).
struct Measured {
    AnnotationPasses passes;
    Font label_font;
    std::vector<std::string> label_texts;  // one per row of passes.rows
    std::vector<Box> label_boxes;          // their text boxes
    AnnotationLayout layout;
};

// The passes measured for a warped pattern W wide and job.nph rows high: the
// label font loaded (std::runtime_error when it cannot be found), each row's
// label text and text box, and the layout. Throws std::invalid_argument with
// the refusal text for refused passes, and for a pattern mode other than
// "edge" and "center".
Measured measure(const PatternJob& job, std::int64_t W, AnnotationPasses passes);

// The sizes of the annotated image for a warped image `warped_width` wide and
// job.nph rows high, without making any full-size image (label widths come
// from the label font's text boxes). Throws std::invalid_argument with the
// refusal text for a job that annotation_refusal refuses.
AnnotationLayout annotation_layout(const PatternJob& job, std::int64_t warped_width);

}  // namespace lenvra
