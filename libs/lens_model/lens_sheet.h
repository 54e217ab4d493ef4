// The optics of a lenticular sheet laid on a print: which point of the print
// each lens shows to a viewer, and from which angle each view column is seen.
//
// Across the lenses (x for vertical lenses, y for horizontal ones), in mm:
//
//        viewer (far away at angle θ, or at distance D in front of a point)
//           \  the ray from the viewer
//            \ θ                    one lens, pitch p = 25.4 / lpi
//      ___----\----___              the curved face focuses on the back
//     |        \      |  ^
//     |    θ′ → \     |  t          sin θ = n · sin θ′      (Snell's law)
//     |__________\____|  v          s = t · tan θ′          (shift on the back)
//     ^      ^   ^
//     edge   |   seen point = c − s
//            c = lens centre
//
//  - Lens i spans [(i + offset) · p, (i + 1 + offset) · p) from the print's
//    left (top) edge; c_i is its middle. θ > 0: the viewer is on the side
//    of larger x (y), and sees a point on the other side of the centre.
//  - The lens shows its seen point across its whole width; imperfect focus
//    is an average of the print over `aperture` · p around that point.
//  - A viewer far away sees every lens at the same θ. A viewer at distance
//    D (mm above the sheet) stands in front of the point that it sees at θ;
//    lens i is seen at θ_i = atan((f − c_i) / D), f the foot of the viewer.
//    Paraxially s = (t / n) · tan θ, so the seen points lie on the lens
//    lattice stretched by 1 + (t / n) / D about the viewer's foot: a print
//    at that larger pitch shows one view everywhere at that distance.
//  - View column k of N (counted from the left, or the top, inside a lens) is
//    centred at offset o_k = ((k + 0.5) / N − 0.5) · p from the lens centre;
//    it is seen from θ_k with t · tan θ′_k = −o_k, so the leftmost column
//    from the right (θ_0 > 0).
//  - A sheet turned by `angle_deg` (counter-clockwise as seen, about the
//    print's centre) measures "across" along its own normal; the seen point
//    is taken along the print's row (column) at the same across position,
//    which moves it along the lens by at most s · tan(angle): within the lens.
#pragma once

#include <cstdint>
#include <limits>

namespace lenvra {

enum class LensDirection { Vertical, Horizontal };

struct LensSheet {
    double lpi = 0;                // lenses per inch
    double thickness_mm = 0.45;    // t: the lens face to the print
    double index = 1.49;           // n: refractive index (PMMA, PET about 1.57)
    LensDirection direction = LensDirection::Vertical;
    double angle_deg = 0;          // the lens axis to the print's columns (rows)
    double offset = 0;             // where lens 0 starts, in lenses from the edge
    double aperture = 0.15;        // width averaged around the seen point, in lenses
};

struct Viewer {
    double angle_deg = 0;  // θ across the lenses, at the reference point
    // D in mm; infinity for a viewer far away.
    double distance_mm = std::numeric_limits<double>::infinity();
    // The across position, mm from the print's left (top) edge, that is seen
    // at angle_deg; only counts at a finite distance.
    double reference_mm = 0;
};

// The geometry of one sheet seen by one viewer, in mm across the lenses.
class LensView {
public:
    // Throws std::invalid_argument for a pitch, thickness or distance that
    // is not positive, an index below 1, an aperture outside [0, 1], or an
    // angle of the viewer or the sheet at or beyond 90 degrees.
    LensView(const LensSheet& sheet, const Viewer& viewer);

    double pitch_mm() const { return pitch_; }
    // The lens that holds across position u (mm).
    std::int64_t lens_at(double u) const;
    double lens_centre(std::int64_t lens) const;
    // θ_i in degrees.
    double angle_of(std::int64_t lens) const;
    // The across position lens `lens` shows: c_i − t · tan θ′_i.
    double seen_position(std::int64_t lens) const;

    const LensSheet& sheet() const { return sheet_; }
    const Viewer& viewer() const { return viewer_; }

private:
    LensSheet sheet_;
    Viewer viewer_;
    double pitch_ = 0;
    double foot_ = 0;      // the viewer's foot, at a finite distance
    double far_shift_ = 0; // s for a viewer far away
};

// t · tan θ′ for a ray at θ degrees outside, sin θ = n sin θ′.
double back_shift_mm(double angle_deg, double thickness_mm, double index);

// θ_k in degrees, the angle at which view column k of `views` is seen at the
// lens centres (k counted from 0). Throws std::invalid_argument for k outside
// [0, views) or a column that no outside ray reaches (n · sin θ′ beyond 1).
double view_angle_deg(const LensSheet& sheet, int k, int views);

}  // namespace lenvra
