// The dashed line the lpi scale annotation draws across each labelled row.
#pragma once

#include <cstdint>

#include "image/image.h"

namespace lenvra {

// The dashed line, W x l_width: black, with a white segment of
// trunc(seg_lengthp / 2) columns at the start of every period of seg_lengthp,
// the last period cut at W. Throws std::invalid_argument for a period that is
// not positive.
Image dashed_line(std::int64_t W, std::int64_t seg_lengthp, int l_width);

}  // namespace lenvra
