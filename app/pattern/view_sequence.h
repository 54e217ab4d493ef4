// The pattern's view sequence: `nim` plain views, one lens cell per pixel
// column, all in the theme's main colour except the `nb` views in the middle
// of the cell, which take the second colour. Interlaced, every cell becomes
// one thin line of the second colour on the main colour.
#pragma once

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
// Each view is n_cells wide and framehp high, mode "L".
Sequence view_sequence(const PatternJob& job);

}  // namespace lenvra
