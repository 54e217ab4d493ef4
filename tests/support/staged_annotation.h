// The lpi scale annotation as a whole-image stage, the reference the
// row-drawn pattern is checked against: annotation_parts drawn on and around
// the warped image, assembled into one image.
#pragma once

#include "pattern/pattern_job.h"
#include "toolkit/toolkit.h"

namespace lenvra {

// The stage. Draws on job.inter->im (the warped pattern, nph rows high),
// replaces it by the assembled image and sets job.inter->ncells. Refuses as
// annotation_parts does (the error box, then JobRefused), leaving the image
// as it was.
void annotate(PatternJob& job, toolkit::Toolkit& tk);

}  // namespace lenvra
