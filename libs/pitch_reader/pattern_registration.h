// Which label each found line is, and from that the map from the printed
// pattern to the aligned photo: rows through the label lines (projective
// along the column), columns through their dashes.
//
// Label lines all look alike, and any projective map of the rows takes one
// run of them onto the run one label further along just as well; only what
// lies around the run tells them apart. So every way of laying the found run
// on the labels (and the run without its first or last line, which may be
// something else) is scored by what it predicts beyond the lines it uses:
// every other label line must be found where it predicts one, no found line
// may be left unexplained, and the ruler's ticks must lie where it puts
// them. The best way must beat every other by at least one line, or the
// lines are not told apart and nothing is read.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pitch_reader/label_lines.h"
#include "pitch_reader/pitch_test_geometry.h"

namespace lenvra::pitch {

// Aligned-plane row v of pattern row r: v = (a r + b) / (c r + 1); the
// aligned column of printed column X on row v: u = u0 + u1 v + (s0 + s1 v) (X - pattern_left).
struct PatternMap {
    double a = 1, b = 0, c = 0;
    double u0 = 0, u1 = 0, s0 = 1, s1 = 0;
    double left = 0;  // pattern_left

    double row_v(double r) const { return (a * r + b) / (c * r + 1); }
    double row_of_v(double v) const { return (v - b) / (a - c * v); }
    double column_u(double X, double v) const { return u0 + u1 * v + (s0 + s1 * v) * (X - left); }
};

struct Registration {
    std::optional<std::string> refusal;
    PatternMap map;
    std::vector<int> labels;      // label index of each line used
    std::vector<double> line_v;   // the lines used, rows of the aligned plane
    double row_error = 0;         // rms distance of the lines from the fitted map, pattern rows
    double margin = 0;            // the best way's score over the second best
};

Registration register_pattern(const LineSearch& search, const PitchTestGeometry& geometry);

}  // namespace lenvra::pitch
