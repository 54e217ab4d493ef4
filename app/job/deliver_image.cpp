// Delivering a job's final image: streamed or held for the save dialog, then the folders.
#include "job/deliver_image.h"

#include <chrono>
#include <filesystem>

#include "files/utf8_path.h"
#include "image/codecs.h"
#include "image/tiff_band_stream.h"
#include "job/save_until_written.h"
#include "job/space_check.h"

namespace lenvra {

namespace {

using Clock = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the system time during a long save cannot distort
// it.
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

std::string deliver_image(const RowSource& source, double xres, double yres, JobContext& ctx,
                          const DeliveryTexts& texts, const DeliveryHooks& hooks) {
    // Calling an empty std::function throws, so the hook is tested here once for both paths.
    auto stage_done = [&](const char* stage, double seconds) {
        if (hooks.stage_done) hooks.stage_done(stage, seconds);
    };
    std::string name;  // of the file written; empty when the save dialog was cancelled
    // Streaming has no preview, dialog or `drawn` call: the rows are still being drawn while the
    // file is written.
    if (ctx.stream_to) {
        const StreamTimes times =
            stream_tiff_bands(source, *ctx.stream_to, xres, yres, ctx.compression, kBandBytes, ctx.tiff_metadata);
        stage_done("draw", times.draw);
        stage_done("save", times.save);
        ctx.set_status("Job completed.");
        name = path_text(*ctx.stream_to);
    } else {
        const auto start = Clock::now();
        const Image image = draw_image(source);
        stage_done("draw", seconds_since(start));
        // The hook may free what `source` draws from, so nothing below may use `source`; the
        // drawing time is taken before it, leaving the freeing out.
        if (hooks.drawn) hooks.drawn();
        ctx.set_status("Job completed.");
        const toolkit::FileDialog dialog =
            tiff_save_dialog(ctx.root, texts.save_title, path_value(ctx.paths, "out"));
        // The image is drawn: its file's size is known exactly, and a folder
        // without room for it is refused before a byte is written.
        const PlannedTiff tiff{.width = image.width(),
                               .height = image.height(),
                               .mode = image.mode(),
                               .compression = ctx.compression,
                               .metadata_bytes = tiff_metadata_bytes(ctx.tiff_metadata)};
        // Runs with the path chosen in the dialog; the time is reported only if save_image
        // returns, so a save that throws reports none.
        const auto write = [&](const std::filesystem::path& path) {
            if (!texts.saving.empty()) ctx.set_status(texts.saving);
            const auto save_start = Clock::now();
            save_image(image, path, xres, yres, ctx.compression, ctx.tiff_metadata);
            stage_done("save", seconds_since(save_start));
        };
        // Without a preview the dialog follows directly; a preview that gives false leaves `name`
        // empty, just as a cancelled dialog does.
        if (!ctx.preview || ctx.preview(image, xres, yres))
            name = save_until_written(ctx.tk, dialog, texts.what, write, [&](const std::filesystem::path& path) {
                return space_refusal(path, tiff, ctx.free_space);
            });
    }
    // The folder is set before savepaths below, so the paths file already holds it; with an empty
    // name "out" keeps its earlier value.
    if (!name.empty()) {
        set_path(ctx.paths, "out", folder_of(name));
        if (texts.saved_log) ctx.log_line(texts.saved_log(name));
        if (texts.saved_status) ctx.set_status(texts.saved_status(name));
    }
    // Reached with an empty name too, but not when the drawing or streaming throws.
    if (!ctx.paths_file.empty()) savepaths(ctx.paths, ctx.paths_file);
    return name;
}

}  // namespace lenvra
