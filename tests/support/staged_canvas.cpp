// The view sequence laid on the job's canvas, whole.
#include "support/staged_canvas.h"

#include "pattern/view_sequence.h"

namespace lenvra {

void lay_view_sequence(PatternJob& job, Sequence&& seq, toolkit::Toolkit& tk) {
    job.inter = pattern_canvas(job, tk);
    job.inter->interlace(seq);
    Sequence().swap(seq);
    job.nph = job.inter->im.height();
    job.canvas_width = job.inter->im.width();
}

}  // namespace lenvra
