// The annotation's tick ruler: a white strip beside the pattern with a black
// tick at the row of every tick mark, bold ones at the labelled rows.
#pragma once

#include "pattern/annotation_passes.h"
#include "pattern/pattern_job.h"
#include "pattern/shared_rows.h"

namespace lenvra {

// The tick ruler, ruler_width x nph: white, with the ticks at its left edge.
// A tick is mm2pix(tickMargin - 2, gamma) x l_width black from its row; a
// bold tick mm2pix(tickMargin, gamma) x 2 l_width from the row above, over the
// normal ones. Ticks outside the ruler are cut. Held as its three distinct
// rows (white, tick, bold tick).
SharedRows make_tick_ruler(const PatternJob& job, const AnnotationPasses& passes, int ruler_width);

}  // namespace lenvra
