// The interlaced canvas as a whole image, the first stage of the staged
// reference: the view sequence laid on the job's canvas.
#pragma once

#include "pattern/pattern_job.h"
#include "seq2print/interlace.h"
#include "toolkit/toolkit.h"

namespace lenvra {

// Builds the job's canvas (pattern_canvas) and lays the sequence on it, so
// the sequence is laid from the canvas's left and top edges and cut at its
// right and bottom edges. The sequence is released as soon as it is laid;
// canvas_width and nph become the canvas's width and height.
void lay_view_sequence(PatternJob& job, Sequence&& seq, toolkit::Toolkit& tk);

}  // namespace lenvra
