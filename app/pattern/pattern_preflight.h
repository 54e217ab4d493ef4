// The pattern job's preflight: everything known before the first image,
// worked out once per job for both programs (the desktop job, the
// command-line job and its geometry report): the geometry and the canvas
// size, the annotation measured in its label font, and every stage's image
// size.
#pragma once

#include <string>

#include "getjob/job_values.h"
#include "pattern/annotation_layout.h"
#include "pattern/label_font.h"
#include "pattern/pattern_job.h"
#include "pattern/stage_sizes.h"

namespace lenvra {

struct PatternPreflight {
    // The geometry of derive_geometry, with OS, date and the canvas size
    // (canvas_width x nph); no canvas object yet (inter is empty).
    PatternJob job;
    // The annotation measured for the warped pattern: its passes, label
    // font, label texts and boxes, and layout. FinalImagePlan draws from it.
    AnnotationPlan annotation;
    // Every stage's image size; sizes.canvas is the canvas above.
    StageSizes sizes;
};

// The job's preflight. Refuses by throwing JobRefused, showing nothing, in
// this order: the refusals of derive_geometry, a canvas too wide to count
// (canvas_size), the annotation's refusal (plan_passes), a stage's size too
// large (stage_sizes). The label font is looked up by name once, through
// `load_font`, after the annotation's refusal and before the stages' sizes;
// one that cannot be found throws std::runtime_error. Whether the images fit
// the machine (job_fit.h) is left to the caller, who knows where they go.
PatternPreflight pattern_preflight(const JobRecord& user_pars, const std::string& OS, const std::string& date,
                                   const LoadFont& load_font = Font::load);

}  // namespace lenvra
