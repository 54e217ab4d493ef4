// Bringing an interlaced row to the printer's density without blending
// views: each printed column copies the one canvas column that lies under
// its place in the lens grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lenvra {

// The lens grid of a print: a lens is printden / lpic printed columns wide,
// taken from that exact ratio (not from a rounded width), so the period
// holds over the whole print; the first lens boundary lies `phase` of a lens
// from the print's first column. A lens is `cs` columns of the canvas, so
// the centre of printed column x lies at lens position
// (x + 0.5) * lpic / printden - phase; it takes the canvas column of that
// position's cell and slot. Columns before the first whole lens or beyond
// the canvas's last one take the slot of the nearest lens inside the canvas,
// so they too hold a single view.
//
// The grid is the same down the print for lens lines along the rows: the
// positions are then rows, and source_column(y) is the canvas row that
// printed row y copies.
//
// Against the bicubic calibration: every column holds a single view's
// pixels and the pitch is exact, but the slots inside a lens are whole
// printed columns, one column wider or narrower here and there.
class LensGridSampler {
public:
    // For canvas rows `canvas_width` pixels wide (whole lenses of `cs`
    // pixels) with `channels` channels, printed `out_width` columns wide.
    // Throws std::invalid_argument for a width, cell size, pitch or density
    // that is not positive, or a phase outside [0, 1).
    LensGridSampler(int canvas_width, int channels, int cs, double lpic, double printden, int out_width,
                    double phase);

    int out_width() const { return static_cast<int>(source_.size()); }
    // The canvas column printed column x copies.
    int source_column(int x) const { return source_[static_cast<std::size_t>(x)]; }
    // Whether every row comes out exactly as it is.
    bool identity() const { return identity_; }

    // Canvas row `in` sampled into `out` (out_width() pixels).
    void resample(const std::uint8_t* in, std::uint8_t* out) const;

private:
    std::vector<std::int32_t> source_;  // per printed column
    int channels_ = 1;
    bool identity_ = false;
};

}  // namespace lenvra
