// Hairline alignment targets of the interlacing library.
#pragma once

#include "image/image.h"
#include "seq2print/interlace.h"

namespace lenvra {

// d as the nearest fraction with a denominator from 1 to 10 (ties to the
// smaller denominator), taken from the exact decimal value of d's number text,
// so 0.05 is exactly one twentieth and gives 0/1. Throws std::invalid_argument
// for a d that is not finite, std::overflow_error for a whole d beyond 64 bits.
struct TargetFraction {
    long long scaled_d;  // numerator
    long long fac;       // denominator
};
TargetFraction target_fraction(double d);

// The views of a hairline target for the canvas of `inter`: view i is white
// with a black hairline `a` view columns wide, moved on by i steps of `d`.
// Throws std::invalid_argument when nsteps < 1.
Sequence target_seq(const Interlace& inter, int nsteps, double a, double d);

struct HairlineTarget {
    Image image;
    double rfactor = 1.0;
};
// One target, interlaced, calibrated to the canvas's cell size and marked at its centre.
HairlineTarget target(const Interlace& inter, int nsteps, double a, double d);

// The three targets of paste_targets() a canvas row at a time, for canvases
// made a band of rows at a time. Every row of a target is the same but those
// of its centre marks, so one plain row and one marked row make them all.
class TargetRows {
public:
    // For a canvas canvas_width x canvas_height pixels with the cells and
    // margins of `inter` (whose image is not read).
    TargetRows(const Interlace& inter, std::int64_t canvas_width, int canvas_height, int nsteps, double a,
               double d);

    // Pastes the targets' pixels of canvas row y on `row`, in the order and
    // at the places of paste_targets(), clipped at the canvas's edges.
    void paste(std::uint8_t* row, int y) const;

    // The same targets on a canvas whose lens lines run along its rows, the
    // canvas above turned a quarter: `line` is the row at position `across`
    // (0 <= across < canvas_width) across the lenses, canvas_height pixels
    // long, and gets the pixels of the targets' column there, the centre
    // marks at its two ends, as if the targets had been pasted on the
    // transposed canvas. A line that no target crosses is left as it is.
    void paste_along(std::uint8_t* line, std::int64_t across) const;

private:
    Image plain_;   // one row
    Image marked_;  // the same row with the centre mark
    std::int64_t canvas_width_ = 0;
    int canvas_height_ = 0;
    std::int64_t cmh_ = 0;
    std::int64_t at_[3] = {};
};

}  // namespace lenvra
