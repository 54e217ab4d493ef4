// Reporting the names of values that are out of range.
#pragma once

#include <string>
#include <vector>

#include "toolkit/toolkit.h"

namespace lenvra {

// Does nothing for an empty list. Otherwise shows an error box titled "Error"
// and then throws std::runtime_error with the same text:
//   {"a"}      -> "Value of a is out of range"
//   {"a", "b"} -> "Values of a, b are out of range"
void handle_errors(toolkit::Toolkit& tk, const std::vector<std::string>& range_errors);

}  // namespace lenvra
