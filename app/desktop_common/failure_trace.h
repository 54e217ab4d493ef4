// The trace record of a failure caught by the job loop: where in the loop it
// happened, then the failure and every failure nested in it, innermost
// last, each with its type:
//
//   Trace of the failure in the job loop, stage "pattern job":
//     lenvra::JobRefused: Printing density must be at least 161 ppi
#pragma once

#include <exception>
#include <string>

#include "toolkit/toolkit.h"

namespace lenvra::desktop {

std::string failure_trace(const std::exception& e, const std::string& stage);

// Shows `message` in an error box before the program ends on a failure that
// no box has told of yet: a packaged program has no console, and its window
// goes away. A box that cannot be shown is passed over (the failure is
// logged already).
void tell_before_ending(toolkit::Toolkit& tk, const std::string& message);

}  // namespace lenvra::desktop
