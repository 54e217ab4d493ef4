// A pattern job's printed geometry as the pitch reader takes it: worked out
// by the job's own preflight (the code behind lenvra-pattern --geometry),
// without drawing the pattern.
#pragma once

#include <filesystem>

#include "pattern/pattern_preflight.h"
#include "pitch_reader/pitch_test_geometry.h"

namespace lenvra::readpitch {

// Where the label lines, ticks, dashes and the line pattern lie in the
// final, calibrated image of the preflight's job, and the pitch of its rows.
pitch::PitchTestGeometry reader_geometry(const PatternPreflight& preflight);

// The geometry of the pattern a job file prints: the file read and checked
// as lenvra-pattern reads it (a wrong value throws std::runtime_error with
// its form's title and text, and its range), any date.
pitch::PitchTestGeometry job_file_geometry(const std::filesystem::path& job_file);

}  // namespace lenvra::readpitch
