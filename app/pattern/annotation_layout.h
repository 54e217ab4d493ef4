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
#include "pattern/label_font.h"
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

// The annotation as measured once per job, before anything is drawn: the
// passes, the label font, the text box of every labelled row (shared by the
// column width and the labels) and the layout. The annotation's parts are
// drawn from it (annotate.h).
struct AnnotationPlan {
    AnnotationPasses passes;
    Font label_font;
    std::vector<std::string> label_texts;  // one per row of passes.rows
    std::vector<Box> label_boxes;          // their text boxes
    std::int64_t pattern_width;            // W, the warped pattern's width
    AnnotationLayout layout;
};

// The passes measured for a warped pattern W wide and job.nph rows high: the
// label font found by its name and loaded through `load_font`
// (std::runtime_error when it cannot be found), each row's label text and
// text box, and the layout. Throws std::invalid_argument with the refusal text
// for refused passes, and for a pattern mode other than "edge" and "center",
// before the font is loaded.
AnnotationPlan measure_annotation(const PatternJob& job, std::int64_t W, AnnotationPasses passes,
                                  const LoadFont& load_font = Font::load);

}  // namespace lenvra
