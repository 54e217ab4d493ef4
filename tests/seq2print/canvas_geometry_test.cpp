// The canvas geometry as plain functions: every size and offset of worked
// examples, and the failures as plain errors naming the size, with no box
// and no end of the program.
#include "seq2print/canvas_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace lenvra {
namespace {

struct GeometryCase {
    const char* name;
    CanvasRequest request;
    CanvasGeometry expected;
    int seq_w, seq_h;  // a sequence laid on it
    std::int64_t hor_offset, ver_offset;
};

void PrintTo(const GeometryCase& c, std::ostream* os) { *os << c.name; }

class CanvasGeometryCases : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(CanvasGeometryCases, SizesAndPlacement) {
    const GeometryCase& c = GetParam();
    const CanvasGeometry g = canvas_geometry(c.request);
    const CanvasGeometry& e = c.expected;
    EXPECT_EQ(g.cpw, e.cpw);
    EXPECT_EQ(g.cs, e.cs);
    EXPECT_EQ(g.tpatw, e.tpatw);
    EXPECT_EQ(g.frame_ncells, e.frame_ncells);
    EXPECT_EQ(g.framehp, e.framehp);
    EXPECT_EQ(g.marginvp, e.marginvp);
    EXPECT_EQ(g.canvas_heightp, e.canvas_heightp);
    EXPECT_EQ(g.canvas_ncells, e.canvas_ncells);
    EXPECT_EQ(g.canvas_width, e.canvas_width);
    EXPECT_EQ(g.margin_offset, e.margin_offset);
    const FramePlacement at = frame_placement(g, c.seq_w, c.seq_h);
    EXPECT_EQ(at.hor_offset, c.hor_offset);
    EXPECT_EQ(at.ver_offset, c.ver_offset);
}

// Worked by hand from the formulas: cpw = round((printden / lpic) / nim),
// sizes by mm2pix (mm / 25.4 * density, half to even), the target zone by
// tpos, offsets by floor division and half-to-even rounding.
INSTANTIATE_TEST_SUITE_P(
    Worked, CanvasGeometryCases,
    ::testing::Values(
        // 700 / 25 / 28 = 1; 10 mm at 700 = 275.6 -> 276; 400 mm at 25 = 393.7 -> 394.
        // A sequence of 403 cells overhangs by 9 cells: (394 - 403) * 28 / 2 = -126.
        GeometryCase{"int_28_views", {25, 28, 10, 400, 0, 700, 700, "int", 15},
                     {1, 28, 420, 394, 276, 0, 276, 394, 11032, 0}, 403, 276, -126, 0},
        // Vertical density half the horizontal: 720 / 40 / 4 = 4.5 -> 4 (half to
        // even); 20 mm at 360 = 283.46 -> 283; 3 mm at 360 = 42.52 -> 43;
        // 50 mm at 40 = 78.74 -> 79. The sequences of the worked example:
        // 75 x 280 from (144 + 32, 43 + round(1.5) = 2), 80 x 283 from (144 - 8, 43).
        GeometryCase{"ext_vppi_half", {40, 4, 20, 50, 3, 720, 360, "ext", 9},
                     {4, 16, 144, 79, 283, 43, 369, 97, 1552, 144}, 75, 280, 176, 45},
        GeometryCase{"ext_wider_sequence", {40, 4, 20, 50, 3, 720, 360, "ext", 9},
                     {4, 16, 144, 79, 283, 43, 369, 97, 1552, 144}, 80, 283, 136, 43},
        // Half a target of 9 cells on the left: 144 / 2 = 72.
        GeometryCase{"ec_vppi_half", {40, 4, 20, 50, 3, 720, 360, "ec", 9},
                     {4, 16, 144, 79, 283, 43, 369, 88, 1408, 72}, 75, 280, 104, 45},
        // Odd cells and an odd target: 30 / 10 / 3 = 1, cs 3, tpatw 15 -> 7 on
        // the left; 30.48 mm at 10 = 12 cells, 2.54 mm at 100 = 10 rows; a
        // sequence 3 cells narrower: 3 * 3 / 2 = 4.5 -> 4; 5 rows: 2.5 -> 2.
        GeometryCase{"ec_odd_cells", {10, 3, 2.54, 30.48, 0, 30, 100, "ec", 5},
                     {1, 3, 15, 12, 10, 0, 10, 17, 51, 7}, 9, 5, 11, 2},
        // A frame of 12 cells and a sequence of 13: -3 / 2 = -1.5 -> -2; 13 rows
        // of 10: -1.5 -> -2 (half to even); 5.08 mm at 100 = 20 margin rows.
        GeometryCase{"int_overhang_odd", {10, 3, 2.54, 30.48, 5.08, 30, 100, "int", 0},
                     {1, 3, 0, 12, 10, 20, 50, 12, 36, 0}, 13, 13, -2, 18},
        // Vertical density above the horizontal, two views of 7 pixels:
        // 1400 / 100 / 2 = 7; 25.4 mm at 1500 = 1500 rows, 12.7 mm at 100 = 50 cells;
        // a 2-row difference: 1 (and 11 cells narrower: 11 * 14 / 2 = 77).
        GeometryCase{"ext_vppi_above", {100, 2, 25.4, 12.7, 0.254, 1400, 1500, "ext", 1},
                     {7, 14, 14, 50, 1500, 15, 1530, 52, 728, 14}, 39, 1498, 91, 16}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasGeometry, TheTargetZoneFollowsTpos) {
    const struct {
        const char* tpos;
        std::int64_t cells, margin_offset;
    } cases[] = {{"int", 0, 0}, {"ec", 5, 7}, {"ext", 10, 15}};
    for (const auto& c : cases) {
        const TargetZone zone = target_zone(c.tpos, 5, 15);
        EXPECT_EQ(zone.cells, c.cells) << c.tpos;
        EXPECT_EQ(zone.margin_offset, c.margin_offset) << c.tpos;
    }
    EXPECT_THROW(target_zone("left", 5, 15), std::invalid_argument);
}

TEST(CanvasGeometry, AColumnBelowOnePixelIsAPlainError) {
    // 100 / 60 / 4 = 0.42 -> 0: the error, whatever else is wrong later.
    for (double frameh : {10.0, 1e300}) {
        try {
            canvas_geometry({60, 4, frameh, 10, 0, 100, 100, "int", 0});
            ADD_FAILURE() << "no error for a column width of 0";
        } catch (const SequenceTooLong& e) {
            EXPECT_STREQ(e.what(), "Sequence too long for the specified printing pixel density.");
        }
    }
    // 0.5 rounds to 0, 1.5 to 2: 100 / 50 / 4 and 300 / 50 / 4.
    EXPECT_THROW(canvas_geometry({50, 4, 10, 10, 0, 100, 100, "int", 0}), SequenceTooLong);
    EXPECT_EQ(canvas_geometry({50, 4, 10, 10, 0, 300, 300, "int", 0}).cpw, 2);
}

TEST(CanvasGeometry, ASizeBeyondAnImageSideNamesTheSizeAndItsValue) {
    constexpr int kMax = std::numeric_limits<int>::max();
    const struct {
        const char* name;
        CanvasRequest request;
        CanvasSize size;
        std::int64_t whole;  // or, when 0, about `unrounded`
        double unrounded;
        const char* what;
    } cases[] = {
        {"column", {1, 1, 10, 10, 0, 1e300, 100, "int", 0}, CanvasSize::ColumnWidth, 0, 1e300,
         "interlaced canvas: column width of about 1e+300 pixels is out of range"},
        // 2^31 ppi over 2^30 views at 1 lpi: columns of 2, cells of 2^31.
        {"cell", {1, 1 << 30, 10, 10, 0, 2147483648.0, 100, "int", 0}, CanvasSize::CellSize, 2147483648LL, 0,
         "interlaced canvas: cell size of 2147483648 pixels is out of range"},
        // 2.54e12 mm at 10 per inch: 1e12.
        {"frame height", {10, 1, 2.54e12, 10, 0, 10, 10, "int", 0}, CanvasSize::FrameHeight, 0, 1e12,
         "interlaced canvas: frame height of about 1000000000000.0 pixels is out of range"},
        {"frame cells", {10, 1, 10, 2.54e12, 0, 10, 10, "int", 0}, CanvasSize::FrameCells, 0, 1e12,
         "interlaced canvas: frame width of about 1000000000000.0 cells is out of range"},
        {"margin", {10, 1, 10, 10, 2.54e12, 10, 10, "int", 0}, CanvasSize::VerticalMargin, 0, 1e12,
         "interlaced canvas: vertical margin of about 1000000000000.0 pixels is out of range"},
        {"target", {25, 28, 10, 10, 0, 700, 700, "int", kMax}, CanvasSize::TargetWidth, 28LL * kMax, 0,
         "interlaced canvas: target width of 60129542116 pixels is out of range"},
        // One cell short of the largest side, and a target of one cell on each side.
        {"canvas cells", {25.4, 1, 10, 2147483646.0, 0, 25.4, 25.4, "ext", 1}, CanvasSize::CanvasCells,
         2147483648LL, 0, "interlaced canvas: canvas width of 2147483648 cells is out of range"},
        {"canvas width", {25.4, 2, 10, 1.2e9, 0, 50.8, 25.4, "int", 0}, CanvasSize::CanvasWidth, 2400000000LL, 0,
         "interlaced canvas: canvas width of 2400000000 pixels is out of range"},
        {"canvas height", {25.4, 1, 2e9, 10, 1e8, 25.4, 25.4, "int", 0}, CanvasSize::CanvasHeight,
         2200000000LL, 0, "interlaced canvas: canvas height of 2200000000 pixels is out of range"},
    };
    for (const auto& c : cases) {
        try {
            canvas_geometry(c.request);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const CanvasOutOfRange& e) {
            EXPECT_EQ(e.size, c.size) << c.name;
            if (c.whole != 0) {
                ASSERT_TRUE(std::holds_alternative<std::int64_t>(e.value)) << c.name;
                EXPECT_EQ(std::get<std::int64_t>(e.value), c.whole) << c.name;
            } else {
                ASSERT_TRUE(std::holds_alternative<double>(e.value)) << c.name;
                EXPECT_DOUBLE_EQ(std::get<double>(e.value), c.unrounded) << c.name;
            }
            EXPECT_STREQ(e.what(), c.what) << c.name;
        }
    }
}

TEST(CanvasGeometry, TheLargestSidesAreStillSizes) {
    // 2147483647 cells of one pixel: the widest canvas there can be.
    const CanvasGeometry g = canvas_geometry({25.4, 1, 10, 2147483647.0, 0, 25.4, 25.4, "int", 0});
    EXPECT_EQ(g.canvas_ncells, 2147483647);
    EXPECT_EQ(g.canvas_width, 2147483647);
}

TEST(CanvasGeometry, RejectsArgumentsWithoutMeaning) {
    const CanvasRequest good{25, 28, 10, 40, 0, 700, 700, "int", 15};
    auto with = [&](auto change) {
        CanvasRequest r = good;
        change(r);
        return r;
    };
    EXPECT_NO_THROW(canvas_geometry(good));
    EXPECT_THROW(canvas_geometry(with([](CanvasRequest& r) { r.tpos = "left"; })), std::invalid_argument);
    EXPECT_THROW(canvas_geometry(with([](CanvasRequest& r) { r.nim = 0; })), std::invalid_argument);
    EXPECT_THROW(canvas_geometry(with([](CanvasRequest& r) { r.nsteps = -1; })), std::invalid_argument);
    EXPECT_THROW(canvas_geometry(with([](CanvasRequest& r) { r.lpic = 0; })), std::invalid_argument);
    EXPECT_THROW(canvas_geometry(with([](CanvasRequest& r) { r.printden = -700; })), std::invalid_argument);
    EXPECT_THROW(canvas_geometry(with([](CanvasRequest& r) { r.printdenv = std::nan(""); })),
                 std::invalid_argument);
    // Checked before the column width: a meaningless tpos, not a column of 0.
    EXPECT_THROW(canvas_geometry({60, 4, 10, 10, 0, 100, 100, "left", 0}), std::invalid_argument);
}

}  // namespace
}  // namespace lenvra
