// The widths of the label column, the tick ruler and the centre column.
#include "pattern/annotation_sizes.h"

#include <algorithm>

#include "numbers/rounding.h"
#include "pattern/pattern_job.h"

namespace lenvra {

std::int64_t comp_lpicolumn_width(std::span<const Box> label_boxes, int cell_size) {
    std::int64_t X = 0;
    for (const Box& b : label_boxes) X = std::max(X, b.right);
    // The rounding drops less than one cell, so more than one and at most two cells stay free
    // right of the widest label: X = 130 with cells of 24 gives 120 + 48 = 168.
    return X - floor_mod(X, cell_size) + 2 * std::int64_t{cell_size};
}

std::int64_t tick_ruler_width(double printden, int cell_size) {
    const std::int64_t tickMarginp = mm2pix(PatternJob::tickMargin, printden);
    return tickMarginp - floor_mod(tickMarginp, cell_size) + cell_size;
}

std::int64_t centre_column_width(std::int64_t W, int cell_size) {
    // The result has the parity of W: 101 with cells of 24 gives 25.
    return floor_mod(W - cell_size, 2) == 0 ? cell_size : cell_size + 1;
}

std::int64_t centre_column_left(std::int64_t W, int cell_size) {
    return trunc_to_int(static_cast<double>(W) / 2 - cell_size);
}

}  // namespace lenvra
