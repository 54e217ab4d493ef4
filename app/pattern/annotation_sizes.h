// Widths of the lpi scale annotation's parts, each from a fixed rule: the
// label column, the tick ruler and the white centre column.
#pragma once

#include <cstdint>
#include <span>

#include "image/image.h"

namespace lenvra {

// The label column's width: the largest right edge X of the labels' text
// boxes, rounded down to whole cells, plus two cells. No labels count as X = 0.
std::int64_t comp_lpicolumn_width(std::span<const Box> label_boxes, int cell_size);

// One tick ruler's width: mm2pix(tickMargin, printden) rounded down to whole
// cells, plus one cell.
std::int64_t tick_ruler_width(double printden, int cell_size);

// Width of the white centre column: cell_size when W - cell_size is even,
// else cell_size + 1. It starts at column trunc(W / 2 - cell_size).
std::int64_t centre_column_width(std::int64_t W, int cell_size);
std::int64_t centre_column_left(std::int64_t W, int cell_size);

}  // namespace lenvra
