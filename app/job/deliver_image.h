// The end of every image job: the final image, a source of rows, written to
// its TIFF (streamed to a known file, or held for the save dialog), then the
// folders recorded.
#pragma once

#include <functional>
#include <string>

#include "image/row_source.h"
#include "job/job_context.h"

namespace lenvra {

// What a job's delivery says; each job has its own texts.
struct DeliveryTexts {
    std::string save_title;  // of the save dialog
    std::string what;        // the image in the save dialog's error boxes ("pattern")
    std::string saving;      // the status as each save starts; empty: the status stays
    // The log record and the status once the image is saved as `name` (the
    // name as the save dialog gave it, or the streamed path).
    std::function<std::string(const std::string& name)> saved_log;
    std::function<std::string(const std::string& name)> saved_status;
};

// What a job does between the steps of its delivery; either may be empty.
struct DeliveryHooks {
    // Called once the whole image is drawn into memory, before the save
    // dialog: what only the drawing needed can be freed, since the source is
    // not drawn from again.
    std::function<void()> drawn;
    // Called with the wall time in seconds of the drawing ("draw") and of
    // the saving ("save"). Streamed, the drawing includes the writing of each
    // band but the last, which the saving is.
    std::function<void(const std::string& stage, double seconds)> stage_done;
};

// Delivers `source` as a TIFF with the resolution xres x yres and the tags
// of ctx.tiff_metadata:
//  - ctx.stream_to set: drawn band by band into that file (ctx.compression),
//    which is replaced only when complete; nothing asks for a name;
//  - else drawn whole into one image, the only full-size copy; the status
//    "Job completed." is shown, the image is previewed (ctx.preview;
//    dropped there, it is not saved, as after a cancelled dialog), and the
//    save dialog (texts.save_title, in the "out" folder) is shown until the
//    image is written (with ctx.compression) or the dialog is cancelled
//    (save_until_written, with texts.what); a folder without room for the
//    file (ctx.free_space, space_check.h) is refused before writing.
// Once written: "out" becomes the file's folder, texts.saved_log is logged
// and texts.saved_status shown. Then the paths file is written (unless
// ctx.paths_file is empty), also after a cancelled dialog. Gives the name
// written, "" when the dialog was cancelled. A failed stream throws, as
// stream_tiff_bands does.
std::string deliver_image(const RowSource& source, double xres, double yres, JobContext& ctx,
                          const DeliveryTexts& texts, const DeliveryHooks& hooks = {});

}  // namespace lenvra
