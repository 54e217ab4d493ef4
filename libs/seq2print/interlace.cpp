// The interlaced canvas: its geometry, its background grating and the laying
// of a view sequence at the frame position.
#include "seq2print/interlace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "program_exit/program_exit.h"

namespace lenvra {

namespace {

// One cell of view colours, repeated along the row.
void paint_grating_row(std::uint8_t* row, std::size_t row_bytes, Mode mode, const std::string& geo, int nim, int cpw) {
    const int ch = channels(mode);
    const std::size_t cell_bytes = static_cast<std::size_t>(nim) * cpw * ch;
    std::vector<std::uint8_t> cell(cell_bytes);
    for (int j = 0; j < nim; ++j) {
        const Color c = seqp::is_black(geo, j, nim) ? kBlack : white_of(mode);
        for (int k = 0; k < cpw; ++k)
            std::memcpy(&cell[(static_cast<std::size_t>(j) * cpw + k) * ch], c.v, static_cast<std::size_t>(ch));
    }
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
    CanvasGeometry g;
    try {
        g = canvas_geometry({.lpic = lpic_,
                             .nim = nim_,
                             .frameh = frameh,
                             .framew = framew,
                             .marginv = marginv_,
                             .printden = printden,
                             .printdenv = printdenv,
                             .tpos = tpos_,
                             .nsteps = nsteps_});
    } catch (const SequenceTooLong& e) {
        // Fatal: the box (its text is the error's), then the end of the program.
        tk.show_error("Error", e.what());
        throw ProgramExit{0};
    }

    int_ncells = 0;
    nim = nim_;
    cs = g.cs;
    cpw = g.cpw;
    print_den = printden;
    lpic = lpic_;
    mode = mode_;
    marginv = marginv_;
    tpos = tpos_;
    tpatw = g.tpatw;
    nsteps = nsteps_;
    frame_ncells = g.frame_ncells;
    framehp = g.framehp;
    marginvp = g.marginvp;
    canvas_heightp = g.canvas_heightp;
    canvas_ncells = g.canvas_ncells;

    if (canvas == Canvas::GeometryOnly) return;
    // Every row of the grating is the same; the rows are copied in parallel,
    // so the fresh memory is first touched by both threads.
    im = Image(g.canvas_width, canvas_heightp, mode, Image::uninitialized);
    if (im.empty()) return;
    std::uint8_t* first = im.row(0);
    const std::size_t row_bytes = im.row_bytes();
    paint_grating_row(first, row_bytes, mode, grating_geo(nim), nim, cpw);
#pragma omp parallel for schedule(static) if (im.size_bytes() > (1u << 20))
    for (int y = 1; y < im.height(); ++y) std::memcpy(im.row(y), first, row_bytes);
}

Image Interlace::background_row() const {
    Image row(canvas_ncells * whole_cs(), 1, mode);
    if (!row.empty()) paint_grating_row(row.row(0), row.row_bytes(), mode, grating_geo(nim), nim, cpw);
    return row;
}

Interlace::Placement Interlace::placement(int w, int h) const {
    // The geometry as the fields hold it now: frame_ncells as a caller may
    // have set it.
    CanvasGeometry g;
    g.cs = whole_cs();
    g.frame_ncells = frame_ncells;
    g.framehp = framehp;
    g.marginvp = marginvp;
    g.margin_offset = static_cast<int>(target_zone(tpos, nsteps, tpatw).margin_offset);
    return frame_placement(g, w, h);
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
