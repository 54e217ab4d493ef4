// The pattern's view sequence: `nim` plain views, one lens cell per pixel
// column, all in the theme's main colour except the `nb` views in the middle
// of the cell, which take the second colour. Interlaced, every cell becomes
// one thin line of the second colour on the main colour.
#pragma once

#include <cstdint>
#include <memory>

#include "pattern/pattern_job.h"
#include "seq2print/interlace.h"

namespace lenvra {

// Views istart .. iend - 1 take the second colour. nim - nb even: the run is
// centred exactly; odd: it sits half a view to the left (for nb 1 and an even
// nim, the lower of the two middle views).
struct ViewRange {
    int istart = 0;
    int iend = 0;
};
ViewRange second_colour_views(int nim, int nb);

// "bright": white views with black in the second colour; "dark": the reverse.
// Each view is n_cells wide and `height` rows (framehp when not given) high,
// mode "L". Every row of a view is the same.
Sequence view_sequence(const PatternJob& job);
Sequence view_sequence(const PatternJob& job, std::int64_t height);

// The job's canvas: Interlace(lpic, nim, "L", frameh, framew, 0, printden,
// printden, "int", nsteps) with its frame set to the sequence's n_cells.
std::unique_ptr<Interlace> pattern_canvas(const PatternJob& job, toolkit::Toolkit& tk,
                                          Interlace::Canvas canvas = Interlace::Canvas::Painted);

}  // namespace lenvra
