// The --geometry report of lenvra-interlace: the plan's derived values as one
// JSON object.
#pragma once

#include <string>

#include "interlace/interlace_plan.h"

namespace lenvra::interlace_cli {

// nim, cpw, cs, mode, dir, the view, frame and canvas sizes, the frame
// offsets, the final size, the calibration's rfactor and the estimated peak
// memory in bytes, as json_report.h writes a report.
std::string geometry_json(const InterlacePlan& plan);

}  // namespace lenvra::interlace_cli
