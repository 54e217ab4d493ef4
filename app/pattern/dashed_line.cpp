// The dashed line: white segments pasted on black, one per period.
#include "pattern/dashed_line.h"

#include <stdexcept>

#include "image/checked_size.h"
#include "image/ops.h"

namespace lenvra {

Image dashed_line(std::int64_t W, std::int64_t seg_lengthp, int l_width) {
    // Checked first because the period divides W below; zero would be undefined.
    if (seg_lengthp <= 0)
        throw std::invalid_argument("lpi scale annotation: dash period must be positive");
    Image line(checked_side(W, "lpi scale annotation", "dashed line width"), l_width, Mode::L, kBlack);
    const Image white(checked_side(seg_lengthp / 2, "lpi scale annotation", "dash length"), l_width,
                      Mode::L, kWhite);
    // The extra segment covers the partial last period: W = 100 with a period of 30 gives 4, at 0,
    // 30, 60 and 90. When the period divides W, it starts at W, outside the line.
    const std::int64_t nseg = W / seg_lengthp + 1;
    for (std::int64_t i = 0; i < nseg; ++i) paste(line, white, i * seg_lengthp, 0);
    return line;
}

}  // namespace lenvra
