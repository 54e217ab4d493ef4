// The lpi scale annotation as a whole-image stage, the reference the
// row-drawn pattern is checked against: annotation_parts drawn on and around
// the warped image, assembled into one image.
#pragma once

#include "pattern/pattern_job.h"
#include "toolkit/toolkit.h"

namespace lenvra {

// The stage. Draws on job.inter->im (the warped pattern, nph rows high),
// replaces it by the assembled image and sets job.inter->ncells. A job whose
// passes are refused (plan_passes) shows the error box and then throws
// JobRefused with the same text, leaving the image as it was.
void annotate(PatternJob& job, toolkit::Toolkit& tk);

}  // namespace lenvra
