// What the pitch reader knows of a printed pitch-test pattern: where its
// label lines, ruler ticks and dashes are and which pitch each row has, as
// plain numbers in the printed image's pixels (the TIFF's columns and rows).
#pragma once

#include <cstdint>
#include <vector>

namespace lenvra::pitch {

// A dashed label line: `thickness` rows from `row` down, labelled `lpi`.
struct LabelLine {
    double row = 0;
    double lpi = 0;
};

// A ruler tick: `thickness` rows from `row` (a bold one twice as thick).
struct RulerTick {
    double row = 0;
    bool bold = false;
};

struct PitchTestGeometry {
    double ppi = 0;  // printing density, both directions
    int image_width = 0;
    int image_height = 0;

    // The line pattern: columns [pattern_left, pattern_right), rows
    // [pattern_top, pattern_top + pattern_rows).
    double pattern_left = 0;
    double pattern_right = 0;
    double pattern_top = 0;
    std::int64_t pattern_rows = 0;
    // Where the lines' phase is the same on every row: the left edge for
    // "edge" patterns, the middle for "center" ones.
    double phase_anchor = 0;
    bool centre_column = false;  // a blank column at the middle
    bool dark = false;           // white lines on black
    int views_per_lens = 0;      // a line is 1 / views_per_lens of its period
    // The pattern is drawn on a grid of cell_size pixels per lens at the
    // centre pitch and resampled to columns_per_label_inch printed columns
    // per inch of the label scale; the lines' edges fall on that grid, so
    // their printed shape repeats with their place on it.
    int cell_size = 0;
    double columns_per_label_inch = 0;

    // The label lines from top to bottom, `line_thickness` rows each; the
    // dashes start white at pattern_left and repeat every dash_period
    // columns, white for dash_white of them.
    std::vector<LabelLine> label_lines;
    int line_thickness = 4;
    double dash_period = 0;
    double dash_white = 0;
    double label_step = 0;  // lpi between labels
    int label_decimals = 2;

    // The ruler beside the pattern's right edge (the right one in "center"
    // patterns): ticks from ruler_left, normal ones normal_tick_length
    // columns long.
    std::vector<RulerTick> ticks;
    double ruler_left = 0;
    double normal_tick_length = 0;

    // The pitch of the lines at pattern row r, on the label scale:
    //   y = (rows - 1) / 2 - r,  l(y) = lpic * A / (A + twice_eta * y)
    // with A = (rows - 1) * canvas width: the row whose label is l has pitch l.
    double lpic = 0;
    double rows_times_width = 0;
    double twice_eta = 0;

    // The pitch of pattern row r (0 at the pattern's top edge, fractions
    // allowed) and its inverse.
    double pitch_at_row(double r) const;
    double row_of_pitch(double lpi) const;
    // The pitches of the pattern's first and last rows.
    double top_pitch() const { return pitch_at_row(0); }
    double bottom_pitch() const { return pitch_at_row(static_cast<double>(pattern_rows - 1)); }
};

}  // namespace lenvra::pitch
