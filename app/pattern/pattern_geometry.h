// The pattern's geometry, derived from the submitted job values: views per
// lens cell, the cell size, the pattern width in an odd number of whole
// cells, the shift that sets the pitch gradient, the heights in pixel rows and
// the alignment targets' steps. Jobs whose geometry cannot be built are
// refused here, before any image exists.
#pragma once

#include "getjob/job_values.h"
#include "pattern/pattern_job.h"

namespace lenvra {

// Reads "ppi", "fw", "fh", "marginh", "lpic", "scale", "comment", "Mode" and
// "Theme" and fills every value of the job that is known before the canvas
// exists (the canvas, its size canvas_width x nph, OS and date are left to
// the preflight). marginhp and cmh are worked out here too.
//
// Throws JobRefused, without showing anything, with the text the job's error
// box shows:
//   "Printing density must be at least N ppi"   too few views per cell
//   "Scale must be less than M"                 scale too large for the height,
//                                               or an lpi step of 1 or more
//   "Scale must be larger than 0.001"           no positive shift, or an lpi
//                                               step below 0.001
// and for values the pattern has no picture for: a number that is not finite
// ("Value of Pattern height (mm) must be a finite number"), a "Mode" other
// than "edge" or "center", a "Theme" other than "bright" or "dark", and counts
// too large to be held ("The pattern would be too large: ...").
PatternJob derive_geometry(const JobRecord& user_pars);

}  // namespace lenvra
