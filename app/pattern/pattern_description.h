// What a pitch-test pattern says about its job (job/print_description.h).
#pragma once

#include <string>

#include "pattern/pattern_job.h"

namespace lenvra {

// The job's values but the comment (free text, in the header line) and its
// views per lens (`views`, the grating's columns in a lens at the centre).
std::string pattern_description(const PatternJob& job);

}  // namespace lenvra
