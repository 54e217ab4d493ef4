// The interlaced canvas of a lenticular picture and its geometry.
//
// A lens covers one cell of the canvas, `cs` pixels wide; a cell holds, side
// by side, one column `cpw` pixels wide from each of the `nim` views of a
// sequence, in view order. A view sequence is a list of equal images whose
// width counts cells (one pixel column per lens) and whose height counts rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/image.h"
#include "seq2print/canvas_geometry.h"
#include "toolkit/toolkit.h"

namespace lenvra {

using Sequence = std::vector<Image>;

// A sequence of plain black or white views. "edge": the first half of the
// views (rounded up) black; "center": a black run in the middle of the cell.
class seqp {
public:
    // Throws std::invalid_argument for another geometry or a negative count.
    seqp(Mode mode, const std::string& geo, int nim_in, int ncells, int height);

    // Whether view i of nim_in is black in geometry geo ("edge" or "center").
    static bool is_black(const std::string& geo, int i, int nim_in);

    std::string geo;
    Mode mode;
    int ncells;
    int height;
    Sequence im;
};

// Lays `seq` on `canvas` in columns `cpw` pixels wide from pixel
// (hor_offset, ver_offset): column i of view j lands at
// hor_offset + (i * nim + j) * cpw. Every view is read with the first view's
// width and height (beyond a smaller view's edge 0 in every channel, as a
// crop reads: black, and transparent in "RGBA"); whatever falls
// outside the canvas is dropped. Changes the canvas in place and returns it.
Image& interlace(Image& canvas, const Sequence& seq, int cpw, std::int64_t hor_offset,
                 std::int64_t ver_offset);

// interlace() one canvas row at a time, for canvases made a band of rows at a
// time: the same slots, the same clipping, the same bytes.
class RowInterlacer {
public:
    // For canvas rows `canvas_width` pixels of `channels` channels and views
    // `view_width` columns wide, `nim` of them, laid from column hor_offset.
    RowInterlacer(std::int64_t canvas_width, int channels, std::int64_t view_width, int nim, int cpw,
                  std::int64_t hor_offset);

    // Lays one row: rows[j] is view j's row there and limit[j] how many of
    // its columns exist (0 with rows[j] null below a view's bottom edge);
    // beyond them a view reads 0 in every channel.
    void lay(std::uint8_t* out, const std::uint8_t* const* rows, const std::int64_t* limit) const;

private:
    std::int64_t width_, nim_, hor_offset_;
    int ch_, cpw_;
    std::int64_t first_slot_, last_slot_, full_begin_, full_end_;
};

class Interlace {
public:
    // Whether the constructor paints the canvas (the background grating) or
    // only works out its geometry, for callers that build the canvas a row at
    // a time (background_row, placement) instead of holding it whole.
    enum class Canvas { Painted, GeometryOnly };

    // Arguments in this order: the frame's height before its width, both in
    // millimetres, as is the vertical margin; densities in pixels per inch;
    // tpos "int", "ec" or "ext". The geometry is canvas_geometry's. When the
    // column width comes out below one pixel, shows the fatal error box
    // through `tk` and throws ProgramExit{0}. Arguments without a meaning
    // (fewer than 1 view, a negative nsteps, another tpos, a pitch or density
    // that is not a positive number) throw std::invalid_argument before
    // anything is shown; a size beyond an image's, CanvasOutOfRange.
    Interlace(double lpic, int nim, Mode mode, double frameh, double framew, double marginv,
              double printden, double printdenv, const std::string& tpos, int nsteps,
              toolkit::Toolkit& tk, Canvas canvas = Canvas::Painted);

    // One row of the background grating, canvas_ncells * cs pixels wide:
    // every row of the painted canvas is this row.
    Image background_row() const;

    // Where interlace() lays a sequence of views w cells wide and h rows high:
    // the canvas position of its first column and first row, by
    // frame_placement with the fields as they are now (frame_ncells as a
    // caller may have set it). Needs a whole cs.
    using Placement = FramePlacement;
    Placement placement(int w, int h) const;

    // Lays a sequence at the frame position; the canvas keeps its size.
    void interlace(const Sequence& seq);

    // Resamples the canvas from lpic * cs to print_den pixels per inch and
    // updates cs and lpic (see calibrate.h).
    void calibrate(double lpic, double print_den);
    // The bookkeeping of calibrate() for a canvas resampled elsewhere by
    // rfactor: cs and lpic as calibrate() leaves them.
    void note_calibration(double rfactor, double print_den);

    // Stamps three hairline targets (see hairline_targets.h). Needs a whole cs.
    void paste_targets(int nsteps, double a, double d);

    int int_ncells = 0;
    int nim = 0;
    double cs = 0;  // whole until calibrate() scales it
    int cpw = 0;
    double print_den = 0;
    double lpic = 0;
    Mode mode = Mode::L;
    double marginv = 0;
    std::string tpos;
    int tpatw = 0;
    int nsteps = 0;
    int frame_ncells = 0;
    int framehp = 0;
    int canvas_heightp = 0;
    int canvas_ncells = 0;
    Image im;
    int marginvp = 0;
    std::optional<int> ncells;  // set by the pattern stages, read by the margins

    // cs as a whole number; throws std::logic_error when calibration has made
    // it fractional.
    int whole_cs() const;
};

}  // namespace lenvra
