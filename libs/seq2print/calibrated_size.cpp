// The calibration's sizes: the widening factor 2, the rounded widths and the
// scale really applied.
#include "seq2print/calibrated_size.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "numbers/rounding.h"

namespace lenvra {

namespace {

// Works out, from numbers alone, how wide an image half becomes when it is resampled from one
// density to another. calibrated_size checks the width, passes half of it to calibrated_half and
// doubles the kept width that comes back, so both sides always get the same size.
constexpr std::int64_t kFactor = 2;  // the half is widened to twice its width with white

}  // namespace

CalibratedHalf calibrated_half(std::int64_t w, double interden, double printden) {
    const double pix_den_ratio = printden / interden;
    // Written as a negated test so that a NaN ratio, such as 0 / 0, is refused too.
    if (!(pix_den_ratio > 0) || !std::isfinite(pix_den_ratio))
        throw std::invalid_argument("calibration: the density ratio " + std::to_string(printden) + " / " +
                                    std::to_string(interden) + " is not a positive number");
    if (w < 1) throw std::invalid_argument("calibration: an image half 0 pixels wide cannot be resampled");
    CalibratedHalf half;
    half.w = w;
    half.p1 = kFactor * w;
    half.p2 = round_to_int(static_cast<double>(half.p1) * pix_den_ratio);
    // Rounded on its own, not halved from p2: w = 5 at ratio 0.5 gives p2 = 5 but kept = 2.
    half.kept = round_to_int(static_cast<double>(w) * pix_den_ratio);
    half.rfactor = static_cast<double>(half.p2) / static_cast<double>(half.p1);
    return half;
}

CalibratedSize calibrated_size(std::int64_t width, double interden, double printden) {
    if (width < 2)
        throw std::invalid_argument("calibration: an image narrower than 2 pixels has no halves to resample");
    CalibratedSize size;
    size.half = calibrated_half(width / 2, interden, printden);
    size.width = 2 * size.half.kept;
    size.unchanged = width % 2 == 0 && size.half.p2 == size.half.p1;
    return size;
}

}  // namespace lenvra
