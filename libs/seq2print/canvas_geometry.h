// The geometry of an interlaced canvas worked out from its arguments alone:
// the column and cell widths, the frame and the canvas in cells and pixels,
// the room kept for targets and where a sequence lands. Plain functions that
// throw plain errors, for callers that plan a canvas before (or instead of)
// building one; the Interlace constructor builds on them and turns a column
// width below one pixel into its fatal error box.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>

namespace lenvra {

// The arguments of a canvas, as the Interlace constructor takes them.
struct CanvasRequest {
    double lpic = 0;          // lens pitch, lenses per inch
    int nim = 0;              // number of views
    double frameh = 0;        // frame height, mm
    double framew = 0;        // frame width, mm
    double marginv = 0;       // margin above and below the frame, mm
    double printden = 0;      // horizontal printing density, pixels per inch
    double printdenv = 0;     // vertical printing density, pixels per inch
    std::string tpos = "int";  // room for targets: "int", "ec" or "ext"
    int nsteps = 0;           // a target's width in cells
};

struct CanvasGeometry {
    int cpw = 0;             // one view's column: round((printden / lpic) / nim), at least 1
    int cs = 0;              // a cell: cpw * nim
    int tpatw = 0;           // a target: nsteps * cs
    int frame_ncells = 0;    // mm2pix(framew, lpic)
    int framehp = 0;         // mm2pix(frameh, printdenv)
    int marginvp = 0;        // mm2pix(marginv, printdenv)
    int canvas_heightp = 0;  // framehp + 2 * marginvp
    int canvas_ncells = 0;   // frame_ncells and the target zone's cells
    int canvas_width = 0;    // canvas_ncells * cs
    int margin_offset = 0;   // the target zone's pixels left of the frame
};

// The column width comes out below one pixel: there are too many views for
// the density and the pitch (at most half a print pixel per view and lens).
class SequenceTooLong : public std::domain_error {
public:
    SequenceTooLong();  // what(): "Sequence too long for the specified printing pixel density."
};

// The sizes of a canvas, in the order canvas_geometry works them out.
enum class CanvasSize {
    ColumnWidth,     // (printden / lpic) / nim, before rounding
    CellSize,
    FrameHeight,
    FrameCells,      // in cells
    VerticalMargin,
    TargetWidth,
    CanvasCells,     // in cells
    CanvasWidth,
    CanvasHeight,
};

// A size of the canvas that no image side can have (beyond the range of an
// int). `value` is the whole count, or, for a size worked out from a length
// or a ratio that is out of range before it is rounded, that unrounded value.
// what(): "interlaced canvas: <size> of <value> pixels is out of range"
// ("cells" for the cell counts, "of about <value>" for an unrounded value).
class CanvasOutOfRange : public std::length_error {
public:
    CanvasOutOfRange(CanvasSize size, std::variant<std::int64_t, double> value);
    CanvasSize size;
    std::variant<std::int64_t, double> value;
};

// The room a canvas keeps for alignment targets: `cells` added to the
// frame's, `margin_offset` pixels of them left of the frame. "int": none (the
// targets go inside the frame); "ec": one target width in all, half of it on
// the left (tpatw floor-divided by 2); "ext": a whole target on each side.
// Throws std::invalid_argument for another tpos.
struct TargetZone {
    std::int64_t cells = 0;
    std::int64_t margin_offset = 0;
};
TargetZone target_zone(const std::string& tpos, int nsteps, std::int64_t tpatw);

// The geometry of the canvas of `request`. Checks, in this order: arguments
// without a meaning (fewer than 1 view, a negative nsteps, another tpos, a
// pitch or density that is not a positive number: std::invalid_argument);
// a column width too wide for an image (CanvasOutOfRange ColumnWidth) or
// below one pixel (SequenceTooLong); then each size in the order of
// CanvasSize (CanvasOutOfRange).
CanvasGeometry canvas_geometry(const CanvasRequest& request);

// Where a sequence of views w cells wide and h rows high lands on a canvas
// of geometry `g`: its first column at margin_offset plus
// ((frame_ncells - w) * cs) floor-divided by 2, rounding toward minus
// infinity (a narrower sequence centred in the frame, a wider one
// overhanging both sides), its first row at marginvp plus
// (framehp - h) / 2 rounded half to even.
struct FramePlacement {
    std::int64_t hor_offset = 0;
    std::int64_t ver_offset = 0;
};
FramePlacement frame_placement(const CanvasGeometry& g, int w, int h);

}  // namespace lenvra
