// Running one interlacing job: from the checked job to the saved TIFF.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "interlace/interlace_job.h"
#include "interlace/interlace_plan.h"
#include "paths/paths.h"
#include "toolkit/toolkit.h"

namespace lenvra {

// What the job gets from whoever runs it (the desktop program or the
// command-line program).
struct InterlaceJobContext {
    toolkit::Toolkit& tk;
    toolkit::TextVar& info;          // the status text
    toolkit::Frame& info_frame;      // redrawn at once after status changes
    const void* root = nullptr;      // parent of the boxes and the save dialog
    PathsRecord& paths;              // "out" is updated after a save
    std::filesystem::path paths_file;  // empty: the folders are not stored
    std::function<void(const std::string&)> log;  // one info record per call
    // The memory the job may use; empty: what the machine has available.
    std::optional<std::uint64_t> memory_available;
    // Called with the plan once the headers are read, before any pixel.
    std::function<void(const InterlacePlan&)> planned;
};

// Runs the job:
//  1. the direction, reconciled with the folder's indicator files (chkdir,
//     its questions through the toolkit);
//  2. the plan from the files' headers and the memory check;
//  3. the views (readim), each widened to the canvas's mode (widen_mode);
//  4. the canvas (Interlace) and the views laid on it;
//  5. with nsteps >= 1 the hairline targets (paste_targets);
//  6. the calibration to the printing density;
//  7. the save dialog and the TIFF in the canvas's mode with the resolution
//     (ppi, vppi), written under a temporary name and renamed into place.
// Returns the saved path, empty when the save dialog was cancelled. A
// refused job (its values, its size, or an image file the readers refuse)
// shows its error box and throws JobRefused with the same text.
std::string run_interlace_job(const InterlaceJob& job, InterlaceJobContext& ctx);

}  // namespace lenvra
