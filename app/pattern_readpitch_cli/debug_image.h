// The picture lenvra-read-pitch draws for the user to check its reading: the
// photo with the label lines it matched, the fitted moiré (lines of equal
// phase, one per band) and the matching row drawn on it.
#pragma once

#include "image/image.h"
#include "pitch_reader/read_pitch.h"

namespace lenvra::readpitch {

// `photo` (upright, any mode) in RGB with, over the pattern: the label lines
// used in red, the lines of equal fitted phase in blue, the row printed at the
// read pitch in green.
Image debug_image(const Image& photo, const pitch::PitchTestGeometry& geometry, const pitch::PitchReading& reading);

}  // namespace lenvra::readpitch
