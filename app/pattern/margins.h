// The alignment margins: frames the annotated pattern with a background of
// vertical black stripes at the cell pitch, carrying three alignment targets
// (left edge, right edge, near the centre), all on one cell grid.
//
//   +----+----------------------+----+----------------------+----+
//   |tgt |  | | stripes | | |   |tgt |   | | stripes | |    |tgt |
//   |    |  +-------------------------------------------+    |    |
//   |    |  |          the annotated pattern            |    |    |
//   |    |  +-------------------------------------------+    |    |
//   |    |  | | stripes | | |   |tgt |   | | stripes | |    |    |
//   +----+----------------------+----+----------------------+----+
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "image/image.h"
#include "pattern/shared_rows.h"
#include "seq2print/interlace.h"

namespace lenvra {

// One stripe cell: nw white, nb black, nw white pixels, with nw = cs / 4
// rounded half to even and nb = cs - 2 nw.
struct StripeCell {
    int nw = 0;
    int nb = 0;
};
StripeCell stripe_cell(int cs);

// One margin target, cell_size * nsteps wide and `height` high, in `mode`.
// Cell i shows a dark line about two pixels wide that steps across the cell
// from one target cell to the next (drawn nsteps times wider and reduced with
// the bicubic filter); cell 0 carries the right half of a line at its left
// edge, the last cell the left half of one at its right edge. Black centre
// marks cmh high (the whole height when cmh is negative) cover the middle
// cell (one pixel wider when width - cell_size is odd) at the top and bottom.
Image target(std::int64_t height, std::int64_t cmh, int cell_size, int nsteps, Mode mode);
// The same target as its distinct rows: the row without marks and the row
// with them.
SharedRows target_rows(std::int64_t height, std::int64_t cmh, int cell_size, int nsteps, Mode mode);

// One row of the striped background, ncells cells of cs pixels, `channels`
// bytes a pixel: every row of the background is this row.
std::vector<std::uint8_t> stripe_row(std::int64_t ncells, int cs, int channels);

// The left edges of the three targets on a background W wide, for targets w
// wide: the left edge, the right edge, and the centre lowered to a whole
// number of cells.
std::array<std::int64_t, 3> target_columns(std::int64_t W, std::int64_t w, int cell_size);

// Pastes `tpat` (as high as `back`) at the left edge, at the right edge and at
// the centre lowered to a whole number of cells; returns `back`.
Image& paste_targets(Image& back, const Image& tpat, int cell_size);

// Replaces inter.im by the striped background, ncells + 2 margin_cells cells
// wide and vmargin rows higher at the top and at the bottom, with the three
// targets (nsteps steps, centre marks cmh high) and the annotated image pasted
// in the middle; inter.ncells becomes the background's width in cells. Needs
// a whole cell size and inter.ncells (set by the annotation). Modes "L",
// "RGB" and "RGBA"; every channel of a stripe takes the same value.
void add_margins(Interlace& inter, std::int64_t vmargin, int margin_cells, std::int64_t cmh,
                 int nsteps);

}  // namespace lenvra
