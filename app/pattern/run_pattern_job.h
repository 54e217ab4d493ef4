// Running one pattern job: from the submitted values to the saved TIFF.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "getjob/job_values.h"
#include "paths/paths.h"
#include "toolkit/toolkit.h"

namespace lenvra {

// What the job gets from whoever runs it (the desktop job loop or the
// command-line program).
struct PatternJobContext {
    toolkit::Toolkit& tk;
    toolkit::TextVar& info;         // the status text
    toolkit::Frame& info_frame;     // redrawn at once after status changes
    const void* root = nullptr;     // parent of the save dialog
    PathsRecord& paths;             // "job" and "out" are updated
    std::filesystem::path paths_file;  // empty: the folders are not stored
    std::string OS;                 // "Windo", "macOS" or "Linux"
    bool script = false;            // development run: one extra log line
    std::function<void(const std::string&)> log;  // one info record per call
    std::string date;               // header date "%d/%m/%Y"; empty: today
    // The memory the job may use; empty: what the machine has available.
    std::optional<std::uint64_t> memory_available;
    // Called after each stage ("sequence", "interlace", "warp", "annotate",
    // "margins", "calibrate", "save") with its wall time in seconds.
    std::function<void(const std::string& stage, double seconds)> stage_done;
};

// Runs the job: checks and geometry, the view sequence, the interlaced
// canvas, warp, annotation, margins, calibration, the save dialog, the TIFF
// ("Pattern saved to <path>" logged and shown as the status) and the paths
// file. A refused job shows its error box and throws JobRefused with the same
// text; other failures throw without a box. A name the pattern cannot be
// saved under is explained in a box and the save dialog shown again.
void run_pattern_job(const JobRecord& user_pars, const std::string& jobfile,
                     PatternJobContext& ctx);

}  // namespace lenvra
