// The label lines of a pitch-test pattern found in a photo, before knowing
// which label each one is: the roll that makes them rows, the rows of the
// long thin lines that follow each other at a steady spacing, and along each
// line the dashes that give its scale and its left end.
#pragma once

#include <vector>

#include "pitch_reader/grey_plane.h"
#include "pitch_reader/pitch_test_geometry.h"

namespace lenvra::pitch {

// A plane's thin-line strength at (x, y): how far the pixel stands out,
// darker or brighter, from both pixels d rows above and below it, the best
// of d = 1, 2, 3 (a step between two areas gives nothing).
float line_response(const GreyPlane& plane, int x, int y);

struct FoundLine {
    double v = 0;         // the line's middle, a row of the aligned plane
    double strength = 0;  // its line response above the rows around it
    // From the dashes: aligned-plane columns per printed column, and the
    // column where the pattern's left edge lies on this line.
    double scale = 0;
    double u_left = 0;
    double dash_contrast = 0;  // how clearly the dashes repeat at their period
};

struct LineSearch {
    double roll = 0;     // radians: the photo's lines have slope tan(roll)
    GreyPlane aligned;   // the plane turned so that they are rows
    double u_min = 0;    // columns where the lines lie
    double u_max = 0;
    std::vector<double> profile;  // line response of each aligned row over those columns, above its surroundings
    double noise = 0;             // the profile's spread where nothing stands out
    std::vector<double> peaks;    // every row that stands out clearly, top to bottom
    std::vector<FoundLine> lines; // the longest chain of peaks at a steady spacing, with its dashes
};

// Finds the lines on a plane of the photo; `lines` is empty when no chain of
// two or more dashed lines is found. Rolls up to 10 degrees either way.
LineSearch find_label_lines(const GreyPlane& work, const PitchTestGeometry& geometry);

}  // namespace lenvra::pitch
