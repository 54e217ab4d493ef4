// The lens sheet's optics: seen points and view angles (lens_sheet.h).
#include "lens_model/lens_sheet.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace lenvra {

namespace {

constexpr double kMmPerInch = 25.4;

double radians(double deg) { return deg * std::numbers::pi / 180.0; }
double degrees(double rad) { return rad * 180.0 / std::numbers::pi; }

// The range tests are written as negated conditions so that a NaN, which fails every comparison,
// is rejected as well.
void check_sheet(const LensSheet& s) {
    if (!(s.lpi > 0) || !std::isfinite(s.lpi)) throw std::invalid_argument("lens sheet: the pitch must be positive");
    if (!(s.thickness_mm > 0) || !std::isfinite(s.thickness_mm))
        throw std::invalid_argument("lens sheet: the thickness must be positive");
    if (!(s.index >= 1) || !std::isfinite(s.index))
        throw std::invalid_argument("lens sheet: the refractive index must be at least 1");
    if (!(s.aperture >= 0 && s.aperture <= 1)) throw std::invalid_argument("lens sheet: the aperture must lie in [0, 1]");
    if (!(std::abs(s.angle_deg) < 90)) throw std::invalid_argument("lens sheet: the angle must lie within 90 degrees");
    if (!std::isfinite(s.offset)) throw std::invalid_argument("lens sheet: the offset must be a number");
}

}  // namespace

double back_shift_mm(double angle_deg, double thickness_mm, double index) {
    // An index of at least 1 keeps the argument of asin within [-1, 1]. At 30 degrees with index
    // 1.5 the sine inside is 0.333 and its tangent 0.354, so a sheet 0.45 mm thick shifts the
    // point by about 0.159 mm.
    const double inside = std::asin(std::sin(radians(angle_deg)) / index);
    return thickness_mm * std::tan(inside);
}

LensView::LensView(const LensSheet& sheet, const Viewer& viewer) : sheet_(sheet), viewer_(viewer) {
    check_sheet(sheet);
    if (!(std::abs(viewer.angle_deg) < 90)) throw std::invalid_argument("viewer: the angle must lie within 90 degrees");
    if (!(viewer.distance_mm > 0)) throw std::invalid_argument("viewer: the distance must be positive");
    if (!std::isfinite(viewer.reference_mm)) throw std::invalid_argument("viewer: the reference must be a number");
    pitch_ = kMmPerInch / sheet.lpi;
    // For a viewer far away the foot stays 0 and is not used; at angle 0 the product of infinity
    // and 0 would be NaN.
    if (std::isfinite(viewer.distance_mm))
        foot_ = viewer.reference_mm + viewer.distance_mm * std::tan(radians(viewer.angle_deg));
    // All lenses share this shift when the viewer is far away, so seen_position need not repeat
    // the trigonometry for each.
    far_shift_ = back_shift_mm(viewer.angle_deg, sheet.thickness_mm, sheet.index);
}

std::int64_t LensView::lens_at(double u) const {
    // A position exactly on a boundary belongs to the lens that starts there, and floor gives
    // negative numbers to lenses left of the edge.
    return static_cast<std::int64_t>(std::floor(u / pitch_ - sheet_.offset));
}

double LensView::lens_centre(std::int64_t lens) const {
    return (static_cast<double>(lens) + 0.5 + sheet_.offset) * pitch_;
}

double LensView::angle_of(std::int64_t lens) const {
    if (!std::isfinite(viewer_.distance_mm)) return viewer_.angle_deg;
    return degrees(std::atan((foot_ - lens_centre(lens)) / viewer_.distance_mm));
}

double LensView::seen_position(std::int64_t lens) const {
    const double shift = std::isfinite(viewer_.distance_mm)
                             ? back_shift_mm(angle_of(lens), sheet_.thickness_mm, sheet_.index)
                             : far_shift_;
    return lens_centre(lens) - shift;
}

double view_angle_deg(const LensSheet& sheet, int k, int views) {
    check_sheet(sheet);
    if (views < 1 || k < 0 || k >= views) throw std::invalid_argument("view angle: no such view column");
    const double pitch = kMmPerInch / sheet.lpi;
    // For 4 views and a pitch of 1 mm, column 0 lies at -0.375 mm. At a thickness of 0.5 mm its
    // inside angle has tangent 0.75 and sine 0.6; with index 1.5 the outside sine is 0.9, an angle
    // of about 64 degrees.
    const double column_offset = ((k + 0.5) / views - 0.5) * pitch;
    const double inside = std::atan(-column_offset / sheet.thickness_mm);
    const double outside_sine = sheet.index * std::sin(inside);
    // A sine of exactly 1 is refused too, since it would mean 90 degrees, which LensView does not
    // accept.
    if (std::abs(outside_sine) >= 1)
        throw std::invalid_argument("view angle: view column " + std::to_string(k) + " cannot be seen from outside");
    return degrees(std::asin(outside_sine));
}

}  // namespace lenvra
