// One interlacing job: a numbered image sequence laid under a lens sheet of a
// measured pitch and saved as a print TIFF. The values of its job file,
// checked.
#pragma once

#include <filesystem>
#include <string>

#include "getjob/job_values.h"

namespace lenvra {

struct InterlaceJob {
    std::filesystem::path seq;  // folder of the numbered images
    std::string format = "png";  // their extension without the dot
    std::string dir = "LR";      // viewing direction, "LR" or "RL"
    double lpic = 0;             // lens pitch, lenses per inch (the measured one)
    double ppi = 0;              // horizontal printing density
    double vppi = 0;             // vertical printing density
    double fw = 0, fh = 0;       // frame, mm
    double marginv = 0;          // margin above and below the frame, mm
    std::string tpos = "int";    // room for targets: "int", "ec", "ext"
    int nsteps = 0;              // views of a hairline target; 0: no targets
    double a = 1, d = 1;         // hairline width and step, view columns
    std::string comment;
    // How the canvas is brought to the print density: "bicubic" (resampled,
    // neighbouring views blend) or "nearest" (each printed column is the view
    // column under it in the lens grid; see seq2print/lens_grid_sampler.h).
    std::string sampling = "bicubic";
    double phase = 0;  // where the lens grid starts, in lenses from the first column (row); "nearest" only
    // Which way the lens lines run on the print: "vertical" (down the columns:
    // the views change as the print is tilted left and right) or "horizontal"
    // (along the rows: tilted up and down). With horizontal lenses the grating
    // is counted down the print at vppi and the job is the vertical one turned
    // a quarter: see InterlacePlan and InterlacedRows.
    std::string lens = "vertical";
    bool horizontal() const { return lens == "horizontal"; }
};

// The views' pixels per inch of the print, as the reader resizes them: for
// vertical lenses one column per lens (lpic) and one row per printed row
// (vppi); for horizontal lenses one column per printed column (ppi) and one
// row per lens (lpic).
struct ViewDensities {
    double width = 0, height = 0;
};
ViewDensities view_densities(const InterlaceJob& job);

// The job of a record of job values (a job file read with
// interlace_job_file_form(), or the desktop form's values), each read by its
// rule in interlace_values(): a relative "seq" is taken relative to
// `job_folder`; missing values take their defaults ("vppi": the value of
// "ppi"). Throws JobRefused with one line naming the value and the reason
// ("lpic 0.5: the lens pitch must be at least 1 lens per inch") for the
// first value that is missing or invalid, in job-file key order; an "nsteps"
// of 0 is refused after it when "tpos" puts targets beside the frame, and a
// "phase" other than 0 when "sampling" is not "nearest".
InterlaceJob interlace_job_from(const JobRecord& values, const std::filesystem::path& job_folder);

// The job of a job file: its values read with interlace_job_file_form(), a
// relative "seq" taken in the job file's folder. Throws std::runtime_error
// when the file cannot be read or a numeric value is no number, JobRefused
// as interlace_job_from.
InterlaceJob read_interlace_job_file(const std::filesystem::path& jobfile);

}  // namespace lenvra
