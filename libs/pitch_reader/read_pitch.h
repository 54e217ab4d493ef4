// Reading the lens pitch from a photo of a printed pitch-test pattern with
// the lens sheet on it.
//
// Seen from a height h through a sheet of pitch L (thickness t, index n)
// turned by alpha from the printed lines, the lenses sample the print on a
// lattice of pitch L cos(alpha) / (1 + (t / n) / h): the row printed at that
// pitch looks uniform. That is the pitch read here, on the scale of the
// pattern's labels: the pitch to print for viewing from where the camera was.
//
// The steps: the label lines found and told apart (label_lines.h,
// pattern_registration.h), the moiré fitted over the rows between them
// (moire_fit.h), the matching row located where the fitted pitch is printed.
// Anything doubtful is a refusal with its reason, never a number.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "image/image.h"
#include "pitch_reader/pattern_registration.h"
#include "pitch_reader/pitch_test_geometry.h"

namespace lenvra::pitch {

// The smallest photo read, on its shorter side.
inline constexpr int kMinPhotoSide = 320;

struct PitchReading {
    double lpi = 0;          // on the label scale
    double uncertainty = 0;  // a 90 % bound: 1.645 standard deviations of the fit
    double row = 0;          // the printed image's row where that pitch is printed
    int lines_found = 0;     // label lines the photo was registered on
    double moire_contrast = 0;  // the moiré's rms amplitude over the fit's residual

    // What was found, for drawing on the photo: the roll and reduction of
    // the plane the photo was measured on, the map from the pattern to it,
    // the lines used and the bands' phase model.
    int reduction = 1;
    double roll = 0;
    PatternMap map;
    std::vector<double> line_rows;  // aligned-plane rows of the lines used
    double gamma = 0, kappa0 = 1, kappa1 = 0, x1 = 0;
};

struct PitchOutcome {
    std::optional<PitchReading> reading;
    std::string refusal;  // why nothing was read, when `reading` is empty
};

// Reads the photo (any mode) of the pattern of `geometry`.
PitchOutcome read_pitch(const Image& photo, const PitchTestGeometry& geometry);

// The number text of an lpi with two decimals ("59.40"), as refusals write it.
std::string lpi_text(double lpi);

}  // namespace lenvra::pitch
