// The lpi scale annotation as a whole-image stage: lines and centre column
// on the warped image, then header, pattern and sides pasted on white.
#include "support/staged_annotation.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "image/ops.h"
#include "job/job_refused.h"
#include "numbers/rounding.h"
#include "pattern/annotate.h"

namespace lenvra {

void annotate(PatternJob& job, toolkit::Toolkit& tk) {
    if (!job.inter) throw std::logic_error("lpi scale annotation: the job has no canvas");
    Image& pattern = job.inter->im;
    // The parts are planned from nph while the drawing uses the image itself, so the two heights
    // have to agree.
    if (pattern.height() != job.nph)
        throw std::logic_error("lpi scale annotation: the warped pattern has " +
                               std::to_string(pattern.height()) + " rows, not nph = " +
                               std::to_string(job.nph));
    // Planned before anything is drawn, which is why a refusal can leave the image untouched.
    AnnotationPasses passes = plan_passes(job);
    if (passes.refusal) {
        tk.show_error("Error", *passes.refusal);
        throw JobRefused(*passes.refusal);
    }
    const AnnotationParts parts =
        annotation_parts(job, measure_annotation(job, pattern.width(), std::move(passes)));
    const int width = static_cast<int>(parts.layout.width);
    const int height = static_cast<int>(parts.layout.height);
    const std::int64_t headerhp = parts.layout.headerhp;

    // The dashed lines are l_width rows thick. They go on before the white centre column, which
    // therefore cuts through them, and both must be on the pattern before it is pasted below.
    for (const std::int64_t top : parts.line_tops)
        for (int k = 0; k < PatternJob::l_width; ++k) paste(pattern, parts.dashed, 0, top + k);
    if (parts.centre_column) fill(pattern, *parts.centre_column, kWhite);

    // The one full-size allocation.
    Image backim(width, height, Mode::L, kWhite);
    paste(backim, parts.header.image(Mode::L), 0, 0);
    paste(backim, pattern, parts.pattern_left, headerhp);
    for (const AnnotationParts::Side& side : parts.sides) paste(backim, side.rows.image(Mode::L), side.left, headerhp);
    // `pattern` refers to this same image, so it must not be read as the bare pattern from here
    // on.
    job.inter->im = std::move(backim);
    // Whole cells only: a width of 1000 with a cs of 12 gives 83.
    job.inter->ncells = static_cast<int>(trunc_to_int(width / job.inter->cs));
}

}  // namespace lenvra
