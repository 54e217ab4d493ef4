// The interlacing job's description in its print (interlace_description.h).
#include "interlace/interlace_description.h"

#include "job/print_description.h"
#include "numbers/number_text.h"

namespace lenvra {

// Values the user set come from the job, and those derived from it and the images come from the
// plan. The direction is the plan's too, since plan_interlace is given it separately from the job.
std::string interlace_description(const InterlaceJob& job, const InterlacePlan& plan) {
    const auto n = [](double v) { return number_text(v); };
    const auto i = [](std::int64_t v) { return std::to_string(v); };
    // Picks the canvas height and vertical offset for horizontal lenses, the width and horizontal
    // offset for vertical ones, so the keys below need no case of their own.
    const AcrossTheLenses across = across_the_lenses(job, plan);
    return print_description_text(
        "interlace", {{"lpic", n(job.lpic)}, {"views", i(plan.nim)}, {"ppi", n(job.ppi)}, {"vppi", n(job.vppi)},
                      {"dir", plan.dir}, {"lens", job.lens}, {"sampling", job.sampling}, {"phase", n(job.phase)}, {"fw", n(job.fw)},
                      {"fh", n(job.fh)}, {"marginv", n(job.marginv)}, {"tpos", job.tpos}, {"nsteps", i(job.nsteps)},
                      {"a", n(job.a)}, {"d", n(job.d)}, {"cell", i(plan.cs)}, {"column", i(plan.cpw)},
                      {"canvas_width", i(across.canvas)}, {"frame_offset", i(across.frame_offset)},
                      {"frame_cells", i(across.frame_cells)}});
}

}  // namespace lenvra
