// How much of what a viewer sees at each view's angle comes from that view's
// own frame, worked out from how an interlaced print was laid out and
// resampled, without its pixels.
//
// The canvas (cells of `cell` pixels, one per lens, each holding a column
// `column` pixels wide from every view) is resampled to the print as the
// interlacing library does it (bicubic from the canvas's centre, or the lens
// grid's nearest column). Resampling a canvas row that is 1 on frame j's
// columns and 0 elsewhere, through that same resampler, gives frame j's share
// of every printed column (bicubic blends neighbouring columns; nearest
// copies one). A viewer far away at view k's angle sees through each lens
// the aperture around its seen point (lens_sheet.h): the figure of view k is
// frame k's share of those apertures, over the lenses whose apertures lie
// wholly on the frames (not on the margins or targets). 1.0: no ghosting.
#pragma once

#include <cstdint>
#include <vector>

#include "lens_model/lens_sheet.h"

namespace lenvra {

// An interlaced print's layout, in canvas pixels (the canvas before it was
// resampled to the print), across the lenses.
struct InterlaceLayout {
    double lpic = 0;            // the lens pitch the canvas was made for
    double density = 0;         // the print's density across the lenses
    int views = 0;
    int cell = 0;               // canvas pixels a lens
    int column = 0;             // canvas pixels of one view in a lens
    int canvas_width = 0;       // canvas pixels across
    std::int64_t frame_offset = 0;  // canvas column of the first view's first column
    int frame_cells = 0;        // the views' width, in lenses
    bool nearest = false;       // sampling "nearest" (else bicubic)
    double phase = 0;           // nearest: the first lens boundary, in lenses
};

// Each frame's share of each printed column.
class FrameShares {
public:
    // Throws std::invalid_argument for a layout that the interlacing library
    // would not make (sizes below 1, a cell that is not views x column).
    explicit FrameShares(const InterlaceLayout& layout);

    int print_width() const { return print_width_; }
    // The print's density across the lenses, pixels per mm.
    double density_per_mm() const { return layout_.density / 25.4; }
    // Frame j's share of printed column x, in [0, 1]; the frames' shares
    // of a column sum to 1 or (outside the frames) less.
    float share(int frame, int x) const { return shares_[static_cast<std::size_t>(frame) * print_width_ + x]; }
    // Where the print's first lens starts, in lenses from its first column
    // (a sheet laid in register with the print has this offset).
    double lens_offset() const { return lens_offset_; }
    // The frame whose column lies at view column k of a lens (k from 0).
    int frame_at_column(int k) const;

private:
    InterlaceLayout layout_;
    int print_width_ = 0;
    double lens_offset_ = 0;
    std::vector<float> shares_;  // frame by frame
};

// The figure of each view column k (0 to views - 1) seen through `sheet`
// (its offset as the caller lays it) by a viewer far away at k's angle:
// frame_at_column(k)'s share of what is seen, in [0, 1]. Throws
// std::invalid_argument when no lens of the print lies wholly on the frames.
std::vector<double> ghosting_figures(const FrameShares& shares, const LensSheet& sheet, int views);

}  // namespace lenvra
