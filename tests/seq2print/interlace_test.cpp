/*
 * Pins down how views are interlaced into a print canvas: the grating behind them, the sizes
 * derived from the print settings, where a sequence lands and which input is refused. Most tests
 * build views whose pixels encode their origin, lay them, and let expect_laid work out from the
 * offset which view and column should own a pixel. The canvas has to be copied before interlace is
 * called, because the call draws in place. Dialogs go to a ScriptedToolkit, so an error turns up
 * as a recorded event.
 */
#include "seq2print/interlace.h"

#include <omp.h>

#include <gtest/gtest.h>

#include <string>

#include "image/ops.h"
#include "program_exit/program_exit.h"
#include "seq2print/test_images.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra {
namespace {

using testing::code;
using testing::encoded;
using toolkit::ScriptedToolkit;

// The view index j becomes the salt, so equal positions in neighbouring views hold different
// values and a swapped view is noticed.
Sequence encoded_sequence(int nim, int w, int h, Mode mode = Mode::L) {
    Sequence seq;
    for (int j = 0; j < nim; ++j) seq.push_back(encoded(w, h, mode, j));
    return seq;
}

// Column interlacing as the operations of the image library do it: cut each
// column, widen it by nearest neighbour, paste it.
Image interlace_by_columns(Image canvas, const Sequence& seq, int cpw, std::int64_t hor, std::int64_t ver) {
    // The first view sets the column count and height for the whole sequence. Boxes reaching past
    // a smaller view have to come back as zeros for this to agree with expect_laid.
    const int n = seq.front().width();
    const int h = seq.front().height();
    for (int i = 0; i < n; ++i)
        for (const Image& view : seq) {
            paste(canvas, resize(crop(view, Box{i, 0, i + 1, h}), cpw, h, Filter::Nearest), hor, ver);
            // The offset moves on after every single strip, so the strips of column i from all
            // views lie side by side before column i + 1 begins.
            hor += cpw;
        }
    return canvas;
}

// The canvas after laying `seq` from (hor, ver): column i of view j covers
// hor + (i * nim + j) * cpw .. + cpw, every channel 0 beyond a smaller view's
// edge (alpha included); everything else is as before.
void expect_laid(const Image& after, const Image& before, const Sequence& seq, int cpw, std::int64_t hor,
                 std::int64_t ver) {
    ASSERT_EQ(after.width(), before.width());
    ASSERT_EQ(after.height(), before.height());
    const std::int64_t nim = static_cast<std::int64_t>(seq.size());
    const std::int64_t laid_w = seq.front().width() * nim * cpw;
    int wrong = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            // With 3 views, cpw 1 and hor -5, canvas pixel 0 has dx 5, which is view 5 % 3 = 2 and
            // column 5 / 3 = 1.
            const std::int64_t dx = x - hor, dy = y - ver;
            const bool inside = dx >= 0 && dx < laid_w && dy >= 0 && dy < seq.front().height();
            // Left of the laid area dx is negative and its remainder would be a negative index, so
            // view 0 stands in there. It is never read, because want then comes from before.
            const Image& view = seq[inside ? (dx / cpw) % nim : 0];
            const int i = static_cast<int>(dx / cpw / nim);
            for (int c = 0; c < after.channels(); ++c) {
                const int want = !inside ? before.at(x, y, c)
                                 : i < view.width() && dy < view.height() ? view.at(i, static_cast<int>(dy), c)
                                                                         : 0;
                // Mismatches are counted in full but only the first five are printed, which keeps
                // a shifted canvas from flooding the log.
                if (after.at(x, y, c) != want && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << c << " is "
                                  << int(after.at(x, y, c)) << ", expected " << want;
            }
        }
    EXPECT_EQ(wrong, 0) << "pixels differing";
}

// The colours of one cell, "B" black and "W" white per column.
std::string cell_pattern(const Image& im, int y, int x0, int width) {
    // A value that is neither 0 nor 255 becomes '?', so a stray grey can't match an expected
    // pattern.
    std::string s;
    for (int x = x0; x < x0 + width; ++x) s += im.at(x, y) == 0 ? 'B' : im.at(x, y) == 255 ? 'W' : '?';
    return s;
}

// In the table, "edge" blackens the first half of the views, the larger half when the count is
// odd: 5 gives 3 black and 2 white. "center" leaves (n + 2) / 4 white views on either side,
// rounded down: 10 gives 3, with 4 black between them, and 2 gives 1, with no black at all.
TEST(Seqp, ViewColoursForTwoToTenViews) {
    const struct {
        int nim;
        const char* edge;
        const char* center;
    } cases[] = {
        {2, "BW", "WW"},
        {3, "BBW", "WBW"},
        {4, "BBWW", "WBBW"},
        {5, "BBBWW", "WBBBW"},
        {6, "BBBWWW", "WWBBWW"},
        {7, "BBBBWWW", "WWBBBWW"},
        {8, "BBBBWWWW", "WWBBBBWW"},
        {9, "BBBBBWWWW", "WWBBBBBWW"},
        {10, "BBBBBWWWWW", "WWWBBBBWWW"},
    };
    for (const auto& c : cases) {
        for (const std::string geo : {"edge", "center"}) {
            const seqp s(Mode::RGB, geo, c.nim, 5, 3);
            ASSERT_EQ(s.im.size(), static_cast<std::size_t>(c.nim));
            std::string got;
            for (const Image& v : s.im) {
                ASSERT_EQ(v.width(), 5);
                ASSERT_EQ(v.height(), 3);
                ASSERT_EQ(v.mode(), Mode::RGB);
                // Whole images are compared, so a view that is not one flat colour counts as
                // neither and adds '?'.
                const bool black = v == Image(5, 3, Mode::RGB, kBlack);
                const bool white = v == Image(5, 3, Mode::RGB, kWhite);
                got += black ? 'B' : white ? 'W' : '?';
            }
            EXPECT_EQ(got, geo == "edge" ? c.edge : c.center) << c.nim << " views, " << geo;
        }
    }
}

TEST(Seqp, RejectsUnknownGeometry) {
    EXPECT_THROW(seqp(Mode::L, "middle", 4, 2, 2), std::invalid_argument);
}

// The sizes follow from the arguments: 700 / 25 / 28 is 1 pixel per view column, 10 mm at 700 per
// inch is 275.6 and so 276 rows, and 400 mm at 25 lenses per inch is 393.7 and so 394 cells. 394
// cells of 28 pixels make the width of 11032, and 15 steps of 28 pixels make tpatw 420.
TEST(Interlace, TwentyEightViewCanvasAndWiderSequence) {
    ScriptedToolkit tk;
    Interlace it(25, 28, Mode::L, 10, 400, 0, 700, 700, "int", 15, tk);
    EXPECT_EQ(it.int_ncells, 0);
    EXPECT_EQ(it.nim, 28);
    EXPECT_EQ(it.cpw, 1);
    EXPECT_EQ(it.cs, 28.0);
    EXPECT_EQ(it.print_den, 700.0);
    EXPECT_EQ(it.lpic, 25.0);
    EXPECT_EQ(it.mode, Mode::L);
    EXPECT_EQ(it.marginv, 0.0);
    EXPECT_EQ(it.tpos, "int");
    EXPECT_EQ(it.framehp, 276);
    EXPECT_EQ(it.frame_ncells, 394);
    EXPECT_EQ(it.tpatw, 420);
    EXPECT_EQ(it.nsteps, 15);
    EXPECT_EQ(it.marginvp, 0);
    EXPECT_EQ(it.canvas_heightp, 276);
    EXPECT_EQ(it.canvas_ncells, 394);
    EXPECT_FALSE(it.ncells.has_value());
    ASSERT_EQ(it.im.width(), 11032);
    ASSERT_EQ(it.im.height(), 276);
    EXPECT_TRUE(tk.events.empty());

    // 7 white, 14 black, 7 white pixels in every cell of every row.
    const std::string cell = std::string(7, 'W') + std::string(14, 'B') + std::string(7, 'W');
    int wrong = 0;
    for (int y = 0; y < it.im.height(); ++y)
        for (int x = 0; x < it.im.width(); x += 28) wrong += cell_pattern(it.im, y, x, 28) != cell;
    EXPECT_EQ(wrong, 0);

    // Setting the frame to the sequence's own 403 cells makes the centring offset 0. With 394 it
    // would be (394 - 403) * 28 / 2 = -126, and columns would be lost on the left as well.
    it.frame_ncells = 403;
    const Image background = it.im;
    const Sequence seq = encoded_sequence(28, 403, 276);
    it.interlace(seq);
    EXPECT_EQ(it.int_ncells, 403);
    EXPECT_EQ(it.canvas_ncells, 394);
    ASSERT_EQ(it.im.width(), 11032);
    ASSERT_EQ(it.im.height(), 276);
    expect_laid(it.im, background, seq, 1, 0, 0);
    // Column 393 of view 27 is the canvas's last pixel; columns 394 to 402 are dropped.
    EXPECT_EQ(it.im.at(11031, 100), code(393, 100, 0, 27));
}

// The sequence's size in view columns and rows, and the canvas pixel where its top left corner
// must land.
struct Placement {
    int seq_w, seq_h;
    std::int64_t x, y;
};

// "ext" adds a target of 9 cells on both sides of the frame, 79 + 2 * 9 = 97, and the 3 mm margin
// adds 43 rows above and below, 283 + 2 * 43 = 369. The column width 720 / 40 / 4 = 4.5 becomes 4.
TEST(Interlace, ExtTargetsCanvasPlacesSequencesInTheFrame) {
    // For 75 cells x is the target's 144 plus (79 - 75) * 16 / 2 = 32, and y is 43 plus 1.5
    // rounded to 2. The 80 cell sequence is wider than the frame, so it starts 8 pixels inside the
    // target, at 136.
    const Placement cases[] = {{75, 280, 176, 45}, {80, 283, 136, 43}};
    for (const auto& c : cases) {
        ScriptedToolkit tk;
        Interlace it(40, 4, Mode::L, 20, 50, 3, 720, 360, "ext", 9, tk);
        EXPECT_EQ(it.framehp, 283);
        EXPECT_EQ(it.cpw, 4);
        EXPECT_EQ(it.cs, 16.0);
        EXPECT_EQ(it.frame_ncells, 79);
        EXPECT_EQ(it.tpatw, 144);
        EXPECT_EQ(it.marginvp, 43);
        EXPECT_EQ(it.canvas_heightp, 369);
        EXPECT_EQ(it.canvas_ncells, 97);
        ASSERT_EQ(it.im.width(), 1552);
        ASSERT_EQ(it.im.height(), 369);
        // 4 views: the "center" grating, 4 white, 8 black, 4 white pixels per cell.
        EXPECT_EQ(cell_pattern(it.im, 0, 16 * 5, 16), "WWWWBBBBBBBBWWWW");

        const Image background = it.im;
        const Sequence seq = encoded_sequence(4, c.seq_w, c.seq_h);
        it.interlace(seq);
        EXPECT_EQ(it.int_ncells, c.seq_w);
        expect_laid(it.im, background, seq, 4, c.x, c.y);
    }
}

// "ec" adds 9 cells in total instead of 18, giving 79 + 9 = 88. The frame therefore starts at 144
// / 2 = 72, and centring 75 cells in 79 adds 32.
TEST(Interlace, EcTargetsCanvasLeavesHalfATargetOnTheLeft) {
    ScriptedToolkit tk;
    Interlace it(40, 4, Mode::L, 20, 50, 3, 720, 360, "ec", 9, tk);
    EXPECT_EQ(it.canvas_ncells, 88);
    ASSERT_EQ(it.im.width(), 88 * 16);
    const Image background = it.im;
    const Sequence seq = encoded_sequence(4, 75, 280);
    it.interlace(seq);
    expect_laid(it.im, background, seq, 4, 72 + 32, 45);
}

TEST(Interlace, FrameOffsetRoundsTowardMinusInfinity) {
    // 3 views of 1 pixel: cs 3; a frame of 7 cells and a sequence of 10 give
    // (7 - 10) * 3 / 2 = -4.5 -> -5.
    ScriptedToolkit tk;
    Interlace it(10, 3, Mode::L, 2.54, 30.48, 0, 30, 100, "int", 0, tk);
    ASSERT_EQ(it.cs, 3.0);
    ASSERT_EQ(it.im.width(), 36);
    // The canvas keeps its 12 cells of 3 pixels. The new value changes just the centring.
    it.frame_ncells = 7;
    const Image background = it.im;
    // A height equal to framehp keeps the vertical offset at 0, so the test depends on the
    // horizontal rounding alone.
    const Sequence seq = encoded_sequence(3, 10, it.framehp);
    it.interlace(seq);
    expect_laid(it.im, background, seq, 1, -5, 0);
    // Pixel 0 is slot 5: column 1 of view 2 (with -4 it would be view 1).
    EXPECT_EQ(it.im.at(0, 0), code(1, 0, 0, 2));
}

// Odd differences land on a half: heights 7 and 5 give 1.5 and 2.5, both 2, and 13 gives -1.5 and
// so -2. Height 11 gives -0.5 and so 0, where the horizontal rule would go down to -1.
TEST(Interlace, VerticalFrameOffsetRoundsHalfToEven) {
    // framehp 10; the difference framehp - h and the rows the sequence starts at.
    const struct {
        int h;
        int y;
    } cases[] = {{9, 0}, {11, 0}, {7, 2}, {5, 2}, {8, 1}, {12, -1}, {13, -2}, {10, 0}};
    for (const auto& c : cases) {
        ScriptedToolkit tk;
        Interlace it(10, 2, Mode::L, 1, 25.4, 0, 40, 254, "int", 0, tk);
        ASSERT_EQ(it.framehp, 10);
        ASSERT_EQ(it.frame_ncells, 10);
        const Image background = it.im;
        const Sequence seq = encoded_sequence(2, 10, c.h);
        it.interlace(seq);
        expect_laid(it.im, background, seq, 2, 0, c.y);
    }
}

// 0.5 mm at 254 rows per inch is 5 rows, so the canvas has 10 + 2 * 5 = 20 rows and a sequence as
// high as the frame starts at row 5.
TEST(Interlace, MarginsAddRowsAboveAndBelowTheFrame) {
    ScriptedToolkit tk;
    Interlace it(10, 2, Mode::L, 1, 25.4, 0.5, 40, 254, "int", 0, tk);
    EXPECT_EQ(it.marginvp, 5);
    EXPECT_EQ(it.canvas_heightp, 20);
    const Image background = it.im;
    const Sequence seq = encoded_sequence(2, 10, 10);
    it.interlace(seq);
    expect_laid(it.im, background, seq, 2, 0, 5);
}

// Two views use the "edge" pattern BW, as "center" would be plain white for them. The larger
// counts listed here use "center", with each letter repeated cpw times.
TEST(Interlace, BackgroundGratingFollowsTheViewCount) {
    const struct {
        int nim;
        int cpw;
        const char* cell;
    } cases[] = {
        {2, 3, "BBBWWW"},
        {6, 1, "WWBBWW"},
        {6, 2, "WWWWBBBBWWWW"},
        {3, 1, "WBW"},
    };
    for (const auto& c : cases) {
        ScriptedToolkit tk;
        // printden / lpic / nim = cpw exactly.
        Interlace it(10, c.nim, Mode::RGB, 2.54, 25.4, 0, 10.0 * c.nim * c.cpw, 100, "int", 0, tk);
        ASSERT_EQ(it.cpw, c.cpw);
        const int cs = c.nim * c.cpw;
        ASSERT_EQ(it.im.width(), 10 * cs);
        // The expected canvas is painted one pixel column at a time, with x % cs choosing the
        // letter, so the pattern has to restart exactly at each cell.
        Image expected(it.im.width(), it.im.height(), Mode::RGB);
        for (int x = 0; x < expected.width(); ++x)
            fill(expected, Box{x, 0, x + 1, expected.height()}, c.cell[x % cs] == 'B' ? kBlack : kWhite);
        EXPECT_EQ(it.im, expected) << c.nim << " views of " << c.cpw;
    }
}

// 100 / 60 / 4 is about 0.42 pixels and rounds to 0, which leaves no room for a column. The
// constructor then shows one error and throws ProgramExit, with status 0 despite the error.
TEST(Interlace, ColumnBelowOnePixelShowsTheErrorAndEndsTheProgram) {
    ScriptedToolkit tk;
    try {
        Interlace it(60, 4, Mode::L, 10, 10, 0, 100, 100, "int", 0, tk);
        FAIL() << "constructed with a column width of 0";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.status, 0);
    }
    ASSERT_EQ(tk.events.size(), 1u);
    EXPECT_EQ(tk.events[0].kind, ScriptedToolkit::Kind::Error);
    EXPECT_EQ(tk.events[0].title, "Error");
    EXPECT_EQ(tk.events[0].text, "Sequence too long for the specified printing pixel density.");
    EXPECT_EQ(tk.events[0].icon, toolkit::Icon::Error);
    EXPECT_EQ(tk.events[0].parent, nullptr);
}

TEST(Interlace, RejectsArgumentsWithoutMeaning) {
    ScriptedToolkit tk;
    // An unknown target position, zero views and zero lenses per inch are refused by exception,
    // without a dialog.
    EXPECT_THROW(Interlace(25, 28, Mode::L, 10, 40, 0, 700, 700, "left", 15, tk), std::invalid_argument);
    EXPECT_THROW(Interlace(25, 0, Mode::L, 10, 40, 0, 700, 700, "int", 15, tk), std::invalid_argument);
    EXPECT_THROW(Interlace(0, 28, Mode::L, 10, 40, 0, 700, 700, "int", 15, tk), std::invalid_argument);
    EXPECT_TRUE(tk.events.empty());
}

TEST(Interlace, LayingNeedsAWholeCellSize) {
    ScriptedToolkit tk;
    Interlace it(25.3, 28, Mode::L, 1, 40, 0, 700, 700, "int", 0, tk);
    // 700 / 25.3 is about 27.67 pixels per lens. The constructor still rounds the column width to
    // 1, but after calibrate cs is no longer the whole 28 that laying relies on.
    it.calibrate(25.3, 700);
    ASSERT_NE(it.cs, 28.0);
    EXPECT_THROW(it.interlace(encoded_sequence(28, 3, 3)), std::logic_error);
}

// The free routine against cut, widen and paste, with offsets on every side,
// every mode and views smaller and larger than the first.
TEST(InterlaceColumns, EqualsCuttingWideningAndPastingEachColumn) {
    // The laid area is 6 columns of 3 views, 18 * cpw pixels wide. Offsets 200, -300 and -20 put
    // it wholly beside the canvas and 50 wholly below it. The canvas 2 pixels wide, with cpw 3 and
    // offset -4, lies inside a single strip of view 1.
    const struct {
        Mode mode;
        int cpw;
        std::int64_t hor, ver;
        int canvas_w, canvas_h;
    } cases[] = {
        {Mode::L, 1, 0, 0, 40, 9},    {Mode::L, 3, 5, 2, 61, 11},   {Mode::L, 2, -7, -3, 33, 8},
        {Mode::RGB, 2, 3, 4, 47, 10}, {Mode::RGB, 1, -20, 6, 30, 9}, {Mode::RGBA, 3, 11, -1, 50, 7},
        {Mode::L, 4, 200, 0, 40, 9},  {Mode::L, 1, 0, 50, 40, 9},   {Mode::L, 2, -300, 0, 40, 9},
        {Mode::L, 1, -9, 2, 37, 9},   {Mode::L, 3, -4, 0, 2, 9},    {Mode::RGB, 2, 1, -2, 1, 9},
    };
    for (const auto& c : cases) {
        // The first view fixes 6 columns and 8 rows. The second leaves columns 4 and 5 and rows 5
        // to 7 to be filled with zeros, and the third loses everything from column 6 and row 8 on.
        Sequence seq{encoded(6, 8, c.mode, 0), encoded(4, 5, c.mode, 1), encoded(9, 12, c.mode, 2)};
        const Image canvas = testing::noise(c.canvas_w, c.canvas_h, c.mode, 7);
        Image fast = canvas;
        Image& returned = interlace(fast, seq, c.cpw, c.hor, c.ver);
        EXPECT_EQ(&returned, &fast);
        EXPECT_EQ(fast, interlace_by_columns(canvas, seq, c.cpw, c.hor, c.ver))
            << mode_name(c.mode) << " cpw " << c.cpw << " at " << c.hor << ", " << c.ver;
        expect_laid(fast, canvas, seq, c.cpw, c.hor, c.ver);
    }
}

TEST(InterlaceColumns, SameBytesForAnyThreadCount) {
    const Sequence seq = encoded_sequence(5, 300, 700, Mode::RGB);
    const Image canvas(1600, 800, Mode::RGB, kWhite);
    Image one = canvas, many = canvas;
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    interlace(one, seq, 1, -13, 40);
    omp_set_num_threads(4);
    interlace(many, seq, 1, -13, 40);
    // The thread count is global to the process, so it is put back before the comparison and later
    // tests run as they would have without this one.
    omp_set_num_threads(threads);
    EXPECT_EQ(one, many);
}

TEST(InterlaceColumns, RejectsEmptySequencesAndMixedModes) {
    Image canvas(10, 10);
    EXPECT_THROW(interlace(canvas, Sequence{}, 1, 0, 0), std::invalid_argument);
    EXPECT_THROW(interlace(canvas, Sequence{Image(2, 2, Mode::RGB)}, 1, 0, 0), std::invalid_argument);
    // This view shares the canvas's default mode, so the column width of 0 is the sole reason for
    // the refusal.
    EXPECT_THROW(interlace(canvas, Sequence{Image(2, 2)}, 0, 0, 0), std::invalid_argument);
}

}  // namespace
}  // namespace lenvra
