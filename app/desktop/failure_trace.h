// The trace record of a failure caught by the job loop: where in the loop it
// happened, then the failure and every failure nested in it, innermost
// last, each with its type:
//
//   Trace of the failure in the job loop, stage "pattern job":
//     lenvra::JobRefused: Printing density must be at least 161 ppi
#pragma once

#include <exception>
#include <string>

namespace lenvra::desktop {

std::string failure_trace(const std::exception& e, const std::string& stage);

}  // namespace lenvra::desktop
