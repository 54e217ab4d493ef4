// The pattern job's preflight: geometry, canvas size, measured annotation
// and stage sizes, each worked out once.
#include "pattern/pattern_preflight.h"

#include <utility>

#include "job/job_refused.h"
#include "pattern/annotation_passes.h"
#include "pattern/pattern_geometry.h"
#include "pattern/warp_geometry.h"

namespace lenvra {

PatternPreflight pattern_preflight(const JobRecord& user_pars, const std::string& OS, const std::string& date,
                                   const LoadFont& load_font) {
    PatternJob job = derive_geometry(user_pars);
    job.OS = OS;
    job.date = date;
    // canvas_size reads form values and cell_size, all set by derive_geometry. Its result must be
    // stored in the job before the crop box and stage_sizes below, which read canvas_width and
    // nph.
    const ImageSize canvas = canvas_size(job);
    job.canvas_width = canvas.width;
    job.nph = canvas.height;

    AnnotationPasses passes = plan_passes(job);
    // Thrown before measure_annotation, so a refused job never looks up its font.
    if (passes.refusal) throw JobRefused(*passes.refusal);
    const std::int64_t warped_width =
        warp_crop_box(job.canvas_width, job.nph, job.framewp, job.cell_size, job.pattern_mode).width();
    AnnotationPlan annotation = measure_annotation(job, warped_width, std::move(passes), load_font);
    StageSizes sizes = stage_sizes(job, annotation);
    // job and annotation are moved only now, since stage_sizes still had to read both.
    return PatternPreflight{std::move(job), std::move(annotation), sizes};
}

}  // namespace lenvra
