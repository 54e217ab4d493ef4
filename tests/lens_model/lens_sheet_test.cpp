// The sheet's optics against numbers worked out by hand.
#include "lens_model/lens_sheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace lenvra {
namespace {

// 60 lpi: p = 25.4 / 60 = 0.423333 mm; t = 0.45 mm, n = 1.49.
const LensSheet kSheet60{.lpi = 60};

TEST(LensSheet, ShiftOnTheBackFollowsSnellsLaw) {
    // sin θ′ = sin 20° / 1.49 = 0.229544, tan θ′ = 0.235841, s = 0.45 tan θ′.
    EXPECT_NEAR(back_shift_mm(20, 0.45, 1.49), 0.106128, 1e-6);
    EXPECT_NEAR(back_shift_mm(-20, 0.45, 1.49), -0.106128, 1e-6);
    EXPECT_EQ(back_shift_mm(0, 0.45, 1.49), 0.0);
    // Without refraction the ray goes straight: s = t tan θ.
    EXPECT_NEAR(back_shift_mm(45, 0.3, 1.0), 0.3, 1e-12);
}

TEST(LensSheet, FarViewerSeesTheCentreShiftedAwayFromItself) {
    const LensView ahead(kSheet60, Viewer{});
    EXPECT_EQ(ahead.lens_at(0.0), 0);
    EXPECT_EQ(ahead.lens_at(0.43), 1);
    EXPECT_EQ(ahead.lens_at(-0.01), -1);
    EXPECT_NEAR(ahead.seen_position(3), 3.5 * 25.4 / 60, 1e-12);

    const LensView right(kSheet60, Viewer{.angle_deg = 20});
    for (std::int64_t lens : {0, 7, -2}) {
        EXPECT_NEAR(right.seen_position(lens), right.lens_centre(lens) - 0.106128, 1e-6);
        EXPECT_EQ(right.angle_of(lens), 20.0);
    }
    // An offset of a quarter lens moves every lens by a quarter pitch.
    const LensView moved(LensSheet{.lpi = 60, .offset = 0.25}, Viewer{});
    EXPECT_NEAR(moved.lens_centre(0), 0.75 * 25.4 / 60, 1e-12);
    EXPECT_EQ(moved.lens_at(0.1), -1);
}

TEST(LensSheet, ViewColumnsAreSeenFromTheOtherSide) {
    // 4 views: column 0 sits 0.375 p = 0.15875 mm left of the centre;
    // tan θ′ = 0.15875 / 0.45, sin θ = 1.49 sin θ′ = 0.495698: 29.7158°.
    EXPECT_NEAR(view_angle_deg(kSheet60, 0, 4), 29.715775, 1e-5);
    EXPECT_NEAR(view_angle_deg(kSheet60, 3, 4), -29.715775, 1e-5);
    EXPECT_NEAR(view_angle_deg(kSheet60, 1, 3), 0.0, 1e-12);
    // And the viewer at that angle sees that column's centre.
    for (int k = 0; k < 5; ++k) {
        const LensView view(kSheet60, Viewer{.angle_deg = view_angle_deg(kSheet60, k, 5)});
        EXPECT_NEAR(view.seen_position(2), (2 + (k + 0.5) / 5) * 25.4 / 60, 1e-12) << "view " << k;
    }
}

TEST(LensSheet, NearViewerSeesTheLatticeStretched) {
    // At D = 500 mm the seen points lie (t / n) / D = 0.000604 further apart
    // than the lenses, paraxially; 10 lenses from the foot are 0.5° off axis.
    const LensView near(kSheet60, Viewer{.distance_mm = 500, .reference_mm = 0});
    const double spacing = (near.seen_position(10) - near.seen_position(0)) / (10 * near.pitch_mm());
    EXPECT_NEAR(spacing, 1 + (0.45 / 1.49) / 500, 1e-6);
    EXPECT_NEAR(near.angle_of(0), -std::atan(near.lens_centre(0) / 500) * 180 / std::numbers::pi, 1e-12);
    // The reference point is seen at the viewer's angle.
    const double ref = 20 * 25.4 / 60 + 0.5 * 25.4 / 60;  // the centre of lens 20
    const LensView aside(kSheet60, Viewer{.angle_deg = 20, .distance_mm = 400, .reference_mm = ref});
    EXPECT_NEAR(aside.angle_of(20), 20.0, 1e-9);
    EXPECT_NEAR(aside.seen_position(20), ref - 0.106128, 1e-6);
}

TEST(LensSheet, RefusesWhatHasNoMeaning) {
    const struct {
        LensSheet sheet;
        Viewer viewer;
    } cases[] = {
        {{.lpi = 0}, {}},
        {{.lpi = 60, .thickness_mm = 0}, {}},
        {{.lpi = 60, .index = 0.9}, {}},
        {{.lpi = 60, .angle_deg = 90}, {}},
        {{.lpi = 60, .aperture = 1.5}, {}},
        {{.lpi = 60}, {.angle_deg = -90}},
        {{.lpi = 60}, {.distance_mm = 0}},
        {{.lpi = NAN}, {}},
    };
    for (const auto& c : cases) EXPECT_THROW(LensView(c.sheet, c.viewer), std::invalid_argument);
    EXPECT_THROW(view_angle_deg(kSheet60, 4, 4), std::invalid_argument);
    EXPECT_THROW(view_angle_deg(kSheet60, -1, 4), std::invalid_argument);
    // A thin sheet of few lenses per inch: the outer columns of 2 views lie
    // at 0.25 p = 1.27 mm of a 0.2 mm back, beyond any outside ray.
    EXPECT_THROW(view_angle_deg(LensSheet{.lpi = 5, .thickness_mm = 0.2}, 0, 2), std::invalid_argument);
}

}  // namespace
}  // namespace lenvra
