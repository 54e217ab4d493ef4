// The moiré of the pattern under the sheet, fitted as one phase model over
// the pattern, and the pitch where it stands still.
//
// Through a sheet whose lenses sample the print every 1 / L' inch, a row
// printed at pitch l(r) shows the moiré phase (in cycles)
//
//     phi(x, y) = kappa(y) (l(r) - L') (x - x1 y) + gamma y
//
// at x inches from the lines' phase anchor and y inches below the pattern's
// middle row: the bands' frequency along a row is l - L', zero at the row
// printed at L'. gamma tilts the bands (a sheet turned a little off the
// printed lines, or an anchor placed a little off); kappa(y) = kappa0 +
// kappa1 y takes up the photo's scale along the rows and x1 a lean of the
// columns. The brightness is a smooth background (a quadratic in x and y)
// plus four harmonics of phi with free amplitudes, so no shape of the bands
// is assumed.
//
// The fit: a coarse search over L' and gamma (the summed power of the first
// two harmonics along the phase model, the background removed), then
// Levenberg-Marquardt over every parameter from the best cell. The
// uncertainty of L' comes from the fit's covariance, widened by the
// residuals' correlation between neighbouring samples.
#pragma once

#include <optional>
#include <string>

#include "pitch_reader/grey_plane.h"
#include "pitch_reader/pattern_registration.h"
#include "pitch_reader/pitch_test_geometry.h"

namespace lenvra::pitch {

struct MoireFit {
    double lpi = 0;          // L', on the label scale
    double uncertainty = 0;  // one standard deviation of L'
    double gamma = 0;
    double kappa0 = 1, kappa1 = 0, x1 = 0;
    double amplitude = 0;  // of the harmonics together, rms
    double residual = 0;   // rms of what the model leaves
    int samples = 0;
};

// Fits the moiré on the aligned plane through the map; nothing when too few
// samples fall inside the photo.
std::optional<MoireFit> fit_moire(const GreyPlane& aligned, const PatternMap& map,
                                  const PitchTestGeometry& geometry);

}  // namespace lenvra::pitch
