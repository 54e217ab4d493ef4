// Running one pattern job: from the submitted values to the saved TIFF.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "getjob/job_values.h"
#include "image/tiff_strip_writer.h"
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
    // Called after each step ("plan", "draw", "save") with its wall time in
    // seconds.
    std::function<void(const std::string& stage, double seconds)> stage_done;
    // Where the command-line program writes the pattern: set, the job draws
    // it straight into this TIFF band by band, without a save dialog and
    // without holding the whole image; empty, the image is held until the
    // save dialog has given a name.
    std::optional<std::filesystem::path> stream_to;
    TiffCompression compression = TiffCompression::None;  // of the streamed file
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
