// The --geometry report: a job's derived values and image sizes as one JSON
// object, written without making any image.
#pragma once

#include <cstdint>
#include <string>

#include "pattern/pattern_job.h"
#include "pattern/stage_sizes.h"

namespace lenvra::pattern_cli {

// The report names the label font's file too, as "label_font" after "date":
// the file that the label font's name is found as (find_font_file), the one
// the pattern's labels are drawn with. Called once the stage sizes, which
// measure the labels in that font, are known.
//
// Every value of `job` known before the images, each under its own name (npw
// is n_cells * cell_size, nph the canvas height; the canvas width comes with
// the sizes), the second-colour view, then the sizes: canvas, warped,
// annotated, with margins and final, and the estimated peak memory, as
// json_report.h writes a report (the doubles are all finite).
std::string geometry_json(const PatternJob& job, const StageSizes& sizes, std::uint64_t peak_memory_bytes);

}  // namespace lenvra::pattern_cli
