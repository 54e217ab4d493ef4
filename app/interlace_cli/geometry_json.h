// The --geometry report of lenvra-interlace: the plan's derived values as one
// JSON object.
#pragma once

#include <string>

#include "interlace/interlace_plan.h"

namespace lenvra::interlace_cli {

// nim, cpw, cs, mode, dir, the view, frame and canvas sizes, the frame
// offsets, the final size, the calibration's rfactor and the estimated peak
// memory in bytes, the printed size and the lens count, as json_report.h
// writes a report. A job of horizontal lenses adds "lens" and names the
// frame and the margin along its lens lines "framewp" and "marginhp" (for
// "framehp" and "marginvp"); its cells are counted down the print.
std::string geometry_json(const InterlacePlan& plan);

}  // namespace lenvra::interlace_cli
