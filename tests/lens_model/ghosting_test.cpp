// Frame shares of printed columns and the ghosting figures, from a layout.
#include "lens_model/ghosting.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace lenvra {
namespace {

// 4 views of 3 canvas pixels a lens at 50.3 lpi, printed at 600 ppi (2.98
// printed columns a view), the frames over lenses 2 to 78 of 80.
InterlaceLayout layout(bool nearest, double phase = 0) {
    return {.lpic = 50.3, .density = 600, .views = 4, .cell = 12, .column = 3, .canvas_width = 960,
            .frame_offset = 24, .frame_cells = 76, .nearest = nearest, .phase = phase};
}

TEST(Ghosting, NearestColumnsHoldOneFrameAndBicubicBlendsThem) {
    const FrameShares nearest(layout(true)), bicubic(layout(false));
    EXPECT_EQ(nearest.print_width(), bicubic.print_width());
    int blended = 0;
    for (int x = 40; x < nearest.print_width() - 40; ++x) {
        float n_sum = 0, b_sum = 0;
        for (int j = 0; j < 4; ++j) {
            const float s = nearest.share(j, x);
            EXPECT_TRUE(s == 0.0f || s == 1.0f) << x;
            n_sum += s;
            b_sum += bicubic.share(j, x);
            blended += bicubic.share(j, x) > 0.05f && bicubic.share(j, x) < 0.95f;
        }
        EXPECT_EQ(n_sum, 1.0f) << x;
        EXPECT_NEAR(b_sum, 1.0f, 1e-5) << x;
    }
    EXPECT_GT(blended, nearest.print_width() / 4);
    // Outside the frames (the first two lenses) no frame's share.
    for (int j = 0; j < 4; ++j) EXPECT_EQ(nearest.share(j, 5), 0.0f);
}

TEST(Ghosting, FiguresAreOneForNearestAndLessForBicubic) {
    for (double phase : {0.0, 0.4}) {
        const FrameShares nearest(layout(true, phase));
        EXPECT_EQ(nearest.lens_offset(), phase);
        const LensSheet sheet{.lpi = 50.3, .offset = nearest.lens_offset()};
        for (double f : ghosting_figures(nearest, sheet, 4)) EXPECT_EQ(f, 1.0) << "phase " << phase;
        // A sheet laid a quarter lens off shows each view's neighbour.
        const LensSheet off{.lpi = 50.3, .offset = phase + 0.25};
        for (double f : ghosting_figures(nearest, off, 4)) EXPECT_LT(f, 0.05) << "phase " << phase;
    }
    const FrameShares bicubic(layout(false));
    const LensSheet sheet{.lpi = 50.3, .offset = bicubic.lens_offset()};
    for (double f : ghosting_figures(bicubic, sheet, 4)) {
        EXPECT_LT(f, 0.99);
        EXPECT_GT(f, 0.6);
    }
    // An aperture of a whole lens sees every frame alike.
    const LensSheet blurred{.lpi = 50.3, .offset = bicubic.lens_offset(), .aperture = 1.0};
    for (double f : ghosting_figures(bicubic, blurred, 4)) EXPECT_NEAR(f, 0.25, 0.01);
}

TEST(Ghosting, FrameAtEachColumnFollowsTheFramesOffset) {
    EXPECT_EQ(FrameShares(layout(true)).frame_at_column(0), 0);
    InterlaceLayout shifted = layout(true);
    shifted.frame_offset = 27;  // a column later: column 1 of each lens holds frame 0
    EXPECT_EQ(FrameShares(shifted).frame_at_column(1), 0);
    EXPECT_EQ(FrameShares(shifted).frame_at_column(0), 3);
}

TEST(Ghosting, RefusesLayoutsNoInterlaceHas) {
    InterlaceLayout bad = layout(true);
    bad.cell = 13;
    EXPECT_THROW(FrameShares{bad}, std::invalid_argument);
    bad = layout(true);
    bad.frame_cells = 0;
    EXPECT_THROW(ghosting_figures(FrameShares(bad), LensSheet{.lpi = 50.3}, 4), std::invalid_argument);
}

}  // namespace
}  // namespace lenvra
