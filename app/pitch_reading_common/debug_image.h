// The picture drawn on a photo for the user to check a reading of the pitch:
// the label lines it matched, the fitted moiré (lines of equal phase, one
// per band) and the matching row.
#pragma once

#include "image/image.h"
#include "pitch_reader/read_pitch.h"

namespace lenvra::pitchreading {

// `photo` (upright, any mode) in RGB with, over the pattern: the label lines
// used in red, the lines of equal fitted phase in blue, the row printed at the
// read pitch in green.
Image debug_image(const Image& photo, const pitch::PitchTestGeometry& geometry, const pitch::PitchReading& reading);

}  // namespace lenvra::pitchreading
