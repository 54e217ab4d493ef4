/*
 * Converts pattern rows to pitches and back; a change to either formula must be matched in the
 * other.
 */
#include "pitch_reader/pitch_test_geometry.h"

namespace lenvra::pitch {

double PitchTestGeometry::pitch_at_row(double r) const {
    const double y = static_cast<double>(pattern_rows - 1) / 2 - r;
    return lpic * rows_times_width / (rows_times_width + twice_eta * y);
}

double PitchTestGeometry::row_of_pitch(double lpi) const {
    // Solves pitch_at_row's formula for y, so lpi and twice_eta must be nonzero; lpi = lpic gives
    // y = 0, the middle row.
    const double y = rows_times_width * (lpic - lpi) / (twice_eta * lpi);
    return static_cast<double>(pattern_rows - 1) / 2 - y;
}

}  // namespace lenvra::pitch
