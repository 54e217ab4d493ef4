// The alignment margins as a whole-image stage, the reference the row-drawn
// pattern is checked against: the annotated image framed by a background of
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

#include <cstdint>

#include "image/image.h"
#include "seq2print/interlace.h"

namespace lenvra {

// The margin target of target_rows as one image.
Image target(std::int64_t height, std::int64_t cmh, int cell_size, int nsteps, Mode mode);

// Pastes `tpat` (as high as `back`) at the three target_columns; returns
// `back`.
Image& paste_targets(Image& back, const Image& tpat, int cell_size);

// Replaces inter.im by the striped background, ncells + 2 margin_cells cells
// wide and vmargin rows higher at the top and at the bottom, with the three
// targets (nsteps steps, centre marks cmh high) and the annotated image pasted
// in the middle; inter.ncells becomes the background's width in cells. Needs
// a whole cell size and inter.ncells (set by the annotation; std::logic_error
// without it). Modes "L", "RGB" and "RGBA"; every channel of a stripe takes
// the same value.
void add_margins(Interlace& inter, std::int64_t vmargin, int margin_cells, std::int64_t cmh,
                 int nsteps);

}  // namespace lenvra
