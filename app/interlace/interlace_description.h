// What an interlaced print says about its job (job/print_description.h).
#pragma once

#include <string>

#include "interlace/interlace_job.h"
#include "interlace/interlace_plan.h"

namespace lenvra {

// The job's values (all but the sequence's folder, its format and the
// comment) and the canvas the print was resampled from, in canvas pixels:
// `cell` and `column` (a lens and one view's column), `canvas_width`,
// `frame_offset` (the canvas column of the first view's first column) and
// `frame_cells` (the views' width in lenses), from which a preview tells
// which printed columns hold which view. All across the lenses: for
// horizontal lenses the canvas's height, the first view's first row and the
// views' height.
std::string interlace_description(const InterlaceJob& job, const InterlacePlan& plan);

}  // namespace lenvra
