// The interlaced canvas: its geometry, its background grating and the laying
// of a view sequence at the frame position.
#include "seq2print/interlace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <vector>

#include "numbers/rounding.h"
#include "program_exit/program_exit.h"

namespace lenvra {

namespace {

// Sizes are worked out in 64 bits and narrowed only here, so a product too large for an int throws
// with the name of the quantity instead of wrapping.
int to_int(std::int64_t v, const char* what) {
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw std::overflow_error(std::string("interlaced canvas: ") + what + " out of range (" +
                                  std::to_string(v) + ")");
    return static_cast<int>(v);
}

void require_positive(double v, const char* what) {
    // Written as a negated comparison so that NaN, for which v > 0 is false, is rejected too.
    if (!(v > 0) || !std::isfinite(v))
        throw std::invalid_argument(std::string("interlaced canvas: ") + what +
                                    " must be a positive number");
}

// One cell of view colours, repeated along the row.
void paint_grating_row(std::uint8_t* row, std::size_t row_bytes, int ch, const std::string& geo, int nim, int cpw) {
    // The cast comes first so that the whole product is computed as size_t: 2 views of 3 columns
    // in 3 channels make 18 bytes.
    const std::size_t cell_bytes = static_cast<std::size_t>(nim) * cpw * ch;
    std::vector<std::uint8_t> cell(cell_bytes);
    for (int j = 0; j < nim; ++j) {
        const Color c = seqp::is_black(geo, j, nim) ? kBlack : kWhite;
        for (int k = 0; k < cpw; ++k)
            std::memcpy(&cell[(static_cast<std::size_t>(j) * cpw + k) * ch], c.v, static_cast<std::size_t>(ch));
    }
    // The last copy is cut to the bytes left, so the row need not be a whole number of cells. The
    // loop advances only because nim and cpw are at least 1, which the constructor enforces.
    for (std::size_t x = 0; x < row_bytes; x += cell_bytes)
        std::memcpy(row + x, cell.data(), std::min(cell_bytes, row_bytes - x));
}

// The background sequence covers the whole canvas; its views are plain, so
// the grating is painted directly instead of interlacing full-size views.
const char* grating_geo(int nim) { return nim == 2 ? "edge" : "center"; }

}  // namespace

Interlace::Interlace(double lpic_, int nim_, Mode mode_, double frameh, double framew,
                     double marginv_, double printden, double printdenv, const std::string& tpos_,
                     int nsteps_, toolkit::Toolkit& tk, Canvas canvas) {
    // The checks come before the divisions by nim_ and lpic_ below.
    if (nim_ < 1) throw std::invalid_argument("interlaced canvas: the number of views must be at least 1");
    if (nsteps_ < 0) throw std::invalid_argument("interlaced canvas: negative number of target steps");
    if (tpos_ != "int" && tpos_ != "ec" && tpos_ != "ext")
        throw std::invalid_argument("interlaced canvas: unknown target position \"" + tpos_ +
                                    "\" (expected \"int\", \"ec\" or \"ext\")");
    require_positive(lpic_, "the lens pitch");
    require_positive(printden, "the printing density");
    require_positive(printdenv, "the vertical printing density");

    framehp = to_int(mm2pix(frameh, printdenv), "frame height");
    // Pixels per cell shared among the views, rounded to whole columns: 720 / 60 = 12 pixels over
    // 5 views is 2.4, so each view gets 2 columns and the cell is 10 pixels wide, not 12.
    // calibrate() later makes up the difference by rescaling.
    const std::int64_t cpw_ = round_to_int((printden / lpic_) / nim_);
    if (cpw_ < 1) {
        tk.show_error("Error", "Sequence too long for the specified printing pixel density.");
        throw ProgramExit{0};
    }

    int_ncells = 0;
    nim = nim_;
    cpw = to_int(cpw_, "column width");
    const int whole_cs = to_int(cpw_ * nim_, "cell size");
    cs = whole_cs;
    print_den = printden;
    lpic = lpic_;
    mode = mode_;
    marginv = marginv_;
    tpos = tpos_;
    tpatw = to_int(static_cast<std::int64_t>(nsteps_) * whole_cs, "target width");
    nsteps = nsteps_;
    // With the lens pitch passed as the density, the result counts cells, not pixels.
    frame_ncells = to_int(mm2pix(framew, lpic_), "frame width in cells");

    marginvp = to_int(mm2pix(marginv, printdenv), "vertical margin");
    canvas_heightp = to_int(static_cast<std::int64_t>(framehp) + 2 * static_cast<std::int64_t>(marginvp),
                            "canvas height");

    // Cells added for both sides together: half a target width per side for "ec", a whole one for
    // "ext". With 6 steps a frame of 100 cells gives a canvas of 106 or 112. placement() shifts
    // the frame by one side's share, so the two must change together.
    const std::int64_t extra = tpos == "ec" ? nsteps : tpos == "ext" ? 2 * static_cast<std::int64_t>(nsteps) : 0;
    canvas_ncells = to_int(frame_ncells + extra, "canvas width in cells");

    const int width = to_int(static_cast<std::int64_t>(canvas_ncells) * whole_cs, "canvas width");
    // All the geometry is set by now, so placement() and background_row() work although im holds
    // no canvas.
    if (canvas == Canvas::GeometryOnly) return;
    // Every row of the grating is the same; the rows are copied in parallel,
    // so the fresh memory is first touched by both threads.
    im = Image(width, canvas_heightp, mode, Image::uninitialized);
    if (im.empty()) return;
    std::uint8_t* first = im.row(0);
    const std::size_t row_bytes = im.row_bytes();
    // Row 0 must be complete before the loop, whose threads all copy from it.
    paint_grating_row(first, row_bytes, im.channels(), grating_geo(nim), nim, cpw);
#pragma omp parallel for schedule(static) if (im.size_bytes() > (1u << 20))
    for (int y = 1; y < im.height(); ++y) std::memcpy(im.row(y), first, row_bytes);
}

Image Interlace::background_row() const {
    Image row(canvas_ncells * whole_cs(), 1, mode);
    if (!row.empty()) paint_grating_row(row.row(0), row.row_bytes(), row.channels(), grating_geo(nim), nim, cpw);
    return row;
}

Interlace::Placement Interlace::placement(int w, int h) const {
    const std::int64_t c = whole_cs();
    // Floor division: a sequence narrower than the frame is centred in it, a
    // wider one overhangs both sides.
    const std::int64_t frame_offset = floor_div((static_cast<std::int64_t>(frame_ncells) - w) * c, 2);
    const std::int64_t margin_offset = tpos == "ext" ? tpatw : tpos == "ec" ? floor_div(tpatw, 2) : 0;
    const std::int64_t ver_frame_offset = round_to_int((static_cast<double>(framehp) - h) / 2);
    return {margin_offset + frame_offset, marginvp + ver_frame_offset};
}

int Interlace::whole_cs() const {
    // Infinity equals its own floor, so it needs the separate test; NaN already fails the
    // comparison. A calibration that leaves cs whole, such as one by a factor of 1, passes.
    if (cs != std::floor(cs) || !std::isfinite(cs))
        throw std::logic_error("the cell size is no longer a whole number of pixels (" +
                               std::to_string(cs) + "): the canvas has been calibrated");
    return static_cast<int>(cs);
}

void Interlace::interlace(const Sequence& seq) {
    if (seq.empty()) throw std::invalid_argument("interlace: the view sequence is empty");
    const int w = seq.front().width();
    const int h = seq.front().height();
    const Placement at = placement(w, h);
    // Set after placement(), which throws on a fractional cell size, so a failed call leaves the
    // old count.
    int_ncells = w;
    // Qualified because the member of the same name hides the free function.
    lenvra::interlace(im, seq, cpw, at.hor_offset, at.ver_offset);
}

}  // namespace lenvra
