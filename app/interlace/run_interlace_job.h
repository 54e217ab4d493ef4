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
    // The file to write as the image is drawn, without a save dialog (the
    // command line); empty: the image is held and the save dialog asks.
    std::optional<std::filesystem::path> stream_to;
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
//  7. the TIFF in the canvas's mode with the resolution (ppi, vppi), written
//     under a temporary name and renamed into place: streamed band by band
//     to ctx.stream_to, or held whole until the save dialog names the file.
// Returns the saved path, empty when the save dialog was cancelled. A
// refused job (its values, its size, or an image file the readers refuse)
// shows its error box and throws JobRefused with the same text.
std::string run_interlace_job(const InterlaceJob& job, InterlaceJobContext& ctx);

}  // namespace lenvra
