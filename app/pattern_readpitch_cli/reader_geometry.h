// A pattern job's printed geometry as the pitch reader takes it: worked out
// by the job's own preflight (the code behind lenvra-pattern --geometry),
// without drawing the pattern.
#pragma once

#include "pattern/pattern_preflight.h"
#include "pitch_reader/pitch_test_geometry.h"

namespace lenvra::readpitch {

// Where the label lines, ticks, dashes and the line pattern lie in the
// final, calibrated image of the preflight's job, and the pitch of its rows.
pitch::PitchTestGeometry reader_geometry(const PatternPreflight& preflight);

}  // namespace lenvra::readpitch
