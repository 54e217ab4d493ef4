// Running one interlacing job: from the checked job to the saved TIFF.
#pragma once

#include <functional>
#include <string>

#include "interlace/interlace_job.h"
#include "interlace/interlace_plan.h"
#include "job/job_context.h"

namespace lenvra {

// What the interlacing job gets from whoever runs it (the desktop program or
// the command-line program): what every job gets, and the interlacing's own.
struct InterlaceJobContext {
    JobContext common;  // its root: also the parent of the boxes
    // Called with the plan once the headers are read, before any pixel.
    std::function<void(const InterlacePlan&)> planned;
};

// Runs the job:
//  1. the direction, reconciled with the folder's indicator files (chkdir,
//     its questions through the toolkit);
//  2. the plan from the files' headers and the memory check;
//  3. the views (as readim reads them, kept by ViewRows), each row widened
//     to the canvas's mode (widen_row);
//  4.-6. a band of rows at a time: the canvas rows (Interlace's grating and
//     the views laid on it), with nsteps >= 1 the hairline targets, the
//     calibration to the printing density (InterlacedRows);
//  7. the TIFF in the canvas's mode (CMYK inks when every view is CMYK)
//     with the resolution (ppi, vppi) and file 1's colour profile, written
//     under a temporary name and renamed into place: streamed band by band
//     to ctx.common.stream_to, or held whole until the save dialog names
//     the file (deliver_image).
// Held for the save dialog, the saved image's status names its path and the
// print (printed_summary.h) on lines of their own.
// Returns the saved path, empty when the save dialog was cancelled. A
// refused job (its values, its size, or an image file the readers refuse)
// shows its error box and throws JobRefused with the same text.
std::string run_interlace_job(const InterlaceJob& job, InterlaceJobContext& ctx);

}  // namespace lenvra
