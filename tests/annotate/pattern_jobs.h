// Pattern jobs for the annotation tests: the geometry of a job derived by
// hand from the form values, as the pattern job derives it, and a white
// stand-in for the warped canvas.
#pragma once

#include <memory>
#include <string>

#include "numbers/rounding.h"
#include "pattern/pattern_job.h"
#include "seq2print/interlace.h"
#include "toolkit/scripted_toolkit.h"

namespace lenvra::testing {

struct FormValues {
    double ppi;
    double fw;
    double fh;
    double lpic;
    double scale;  // the form's scale, per 15 mm
    std::string theme = "bright";
    std::string mode = "edge";
};

// Form values, views per cell, cell size, the odd cell count, the shift and
// the canvas size (mm2pix(fw, lpic) cells by mm2pix(fh, ppi) rows). No canvas.
inline PatternJob derive_job(const FormValues& f) {
    PatternJob job;
    job.printden = f.ppi;
    job.ver_printden = f.ppi;
    job.framew = f.fw;
    job.frameh = f.fh;
    job.marginh = 5;
    job.lpic = f.lpic;
    job.scale = f.scale / PatternJob::lines_gap;
    job.theme = f.theme;
    job.pattern_mode = f.mode;
    job.cpw = f.theme == "bright" ? 1 : 2;
    job.nim = static_cast<int>(round_to_int((f.ppi / f.lpic) / job.cpw));
    job.cell_size = job.nim * job.cpw;
    job.gamma = f.lpic * job.cell_size;
    job.framewp = mm2pix(f.fw, job.gamma);
    job.dlpi = job.scale * PatternJob::lines_gap;
    job.npw_float = 2 * static_cast<double>(job.framewp) * f.lpic /
                    (2 * f.lpic - job.scale * f.fh);
    job.n_cells = round_to_int(job.npw_float / job.cell_size);
    if (job.n_cells % 2 == 0) ++job.n_cells;
    job.npw = job.n_cells * job.cell_size;
    job.shift = job.npw - job.framewp;
    job.eta = job.shift;
    job.canvas_width = mm2pix(f.fw, f.lpic) * job.cell_size;
    job.nph = mm2pix(f.fh, f.ppi);
    job.OS = "Linux";
    job.date = "05/03/2024";
    return job;
}

// "ppi" 700, "fw" 400, "fh" 10, "lpic" 25: canvas 11032 x 276, eta 36.
inline FormValues worked_example(double scale = 0.1, const std::string& mode = "edge",
                                 const std::string& theme = "bright") {
    return FormValues{700, 400, 10, 25, scale, theme, mode};
}

// The job with its canvas, the warped image replaced by a white image of
// `warped_width` x nph (canvas_width when 0) so that everything drawn shows.
inline PatternJob job_with_canvas(const FormValues& f, toolkit::Toolkit& tk,
                                  int warped_width = 0) {
    PatternJob job = derive_job(f);
    job.inter = std::make_unique<Interlace>(f.lpic, job.nim, Mode::L, f.fh, f.fw, 0, f.ppi, f.ppi,
                                            "int", 15, tk);
    const int W = warped_width > 0 ? warped_width : static_cast<int>(job.canvas_width);
    job.inter->im = Image(W, static_cast<int>(job.nph), Mode::L, kWhite);
    return job;
}

}  // namespace lenvra::testing
