// Running one pattern job: from the submitted values to the saved TIFF.
#pragma once

#include <functional>
#include <string>

#include "getjob/job_values.h"
#include "job/job_context.h"

namespace lenvra {

// What the pattern job gets from whoever runs it (the desktop job loop or
// the command-line program): what every job gets, and the pattern's own.
struct PatternJobContext {
    JobContext common;              // its paths: "job" and "out" are updated
    std::string OS;                 // "Windo", "macOS" or "Linux"
    bool script = false;            // development run: one extra log line
    std::string date;               // header date "%d/%m/%Y"; empty: today
    // Called after each step ("plan", "draw", "save") with its wall time in
    // seconds.
    std::function<void(const std::string& stage, double seconds)> stage_done;
};

// Runs the job: checks and geometry, the plan of the final image (view
// sequence, interlaced canvas, warp, annotation, margins, calibration), its
// drawing, the save dialog (unless streamed), the TIFF ("Pattern saved to
// <path>" logged and shown as the status) and the paths file. A refused job
// shows its error box and throws JobRefused with the same text; other
// failures throw without a box. A name the pattern cannot be saved under is
// explained in a box and the save dialog shown again.
void run_pattern_job(const JobRecord& user_pars, const std::string& jobfile,
                     PatternJobContext& ctx);

}  // namespace lenvra
