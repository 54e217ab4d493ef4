// What an interlacing job prints, in words: the print's size as it comes out
// (rounded to whole lenses) and the lenses across it, for the command line's
// closing lines and the desktop program's status alike.
#pragma once

#include <string>

#include "interlace/interlace_plan.h"

namespace lenvra {

// "printed 199.81 × 150.00 mm": the plan's print size to 0.01 mm.
std::string printed_size_text(const InterlacePlan& plan);

// "472 lenses at 60.12 lpi": the plan's lens count at the job's pitch.
std::string lens_count_text(const InterlacePlan& plan, double lpic);

// Both: "printed 199.81 × 150.00 mm, 472 lenses at 60.12 lpi".
std::string printed_summary(const InterlacePlan& plan, double lpic);

}  // namespace lenvra
