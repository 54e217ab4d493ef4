// The alignment margins' target: a strip of cells whose dark line steps
// across the cell from one target cell to the next, with black centre marks,
// and the three places it takes on the margins (left edge, right edge, near
// the centre), all on the background's cell grid.
#pragma once

#include <array>
#include <cstdint>

#include "image/image.h"
#include "pattern/shared_rows.h"

namespace lenvra {

// One margin target, cell_size * nsteps wide and `height` high, in `mode`,
// as its distinct rows: the row without marks and the row with them.
// Cell i shows a dark line about two pixels wide that steps across the cell
// from one target cell to the next (drawn nsteps times wider and reduced with
// the bicubic filter); cell 0 carries the right half of a line at its left
// edge, the last cell the left half of one at its right edge. Black centre
// marks cmh high (the whole height when cmh is negative) cover the middle
// cell (one pixel wider when width - cell_size is odd) at the top and bottom.
// Throws std::invalid_argument for a cell size or step count below 1.
SharedRows target_rows(std::int64_t height, std::int64_t cmh, int cell_size, int nsteps, Mode mode);

// The left edges of the three targets on a background W wide, for targets w
// wide: the left edge, the right edge, and the centre lowered to a whole
// number of cells.
std::array<std::int64_t, 3> target_columns(std::int64_t W, std::int64_t w, int cell_size);

}  // namespace lenvra
