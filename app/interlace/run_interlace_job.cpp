// The interlacing job: every pixel comes from the interlacing library's
// steps, in their row forms, a band of rows at a time; the job itself only
// converts views of a narrower mode to the canvas's mode.
#include "interlace/run_interlace_job.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "files/utf8_path.h"
#include "image/codecs.h"
#include "image/tiff_band_stream.h"
#include "interlace/interlaced_rows.h"
#include "job/memory_check.h"
#include "job/job_refused.h"
#include "job/save_until_written.h"
#include "seq2print/sequence_reader.h"

namespace lenvra {

namespace {

[[noreturn]] void refuse(InterlaceJobContext& ctx, const std::string& text) {
    ctx.tk.show_error("Error", text, ctx.root);
    throw JobRefused(text);
}

}  // namespace

std::string run_interlace_job(const InterlaceJob& job, InterlaceJobContext& ctx) {
    auto log = [&](const std::string& message) {
        if (ctx.log) ctx.log(message);
    };
    auto status = [&](const std::string& text) {
        ctx.info.set(text);
        ctx.info_frame.redraw_now();
    };
    const std::string seqpath = path_text(job.seq);

    status("Checking the sequence...");
    const std::string dir = chkdir(seqpath, job.dir, ctx.tk);
    // The sequence is outside input: a file the readers refuse (a header
    // claiming an absurd size, data cut short, corrupt data) refuses the job
    // with the reader's message, which names the file.
    InterlacePlan plan;
    try {
        plan = plan_interlace(job, dir);
    } catch (const std::runtime_error& refusal) {
        refuse(ctx, refusal.what());
    }
    const std::optional<std::uint64_t> memory = ctx.memory_available ? ctx.memory_available : available_memory();
    if (const auto text = memory_refusal(plan, memory, ctx.stream_to.has_value())) refuse(ctx, *text);
    if (ctx.planned) ctx.planned(plan);

    log(" Reading " + std::to_string(plan.nim) + " images");
    status("Reading images...");
    std::optional<ViewRows> views;
    try {
        views.emplace(locate_views(job.fw, job.fh, job.lpic, job.vppi, job.format, dir, seqpath, ctx.tk),
                      plan.readers);
    } catch (const std::runtime_error& refusal) {
        refuse(ctx, refusal.what());
    }

    // The canvas is made a band of rows at a time as the final image is
    // drawn: the views laid on the grating, the targets, the calibration.
    log(" Interlacing...");
    status("Interlacing...");
    const InterlacedRows image(job, plan, *views, ctx.tk);
    if (job.nsteps >= 1) {
        log(" Adding targets");
        status("Adding targets...");
    }
    log(" Calibrating");
    status("Calibrating...");

    std::string name;  // of the file written; empty when the save dialog was cancelled
    if (ctx.stream_to) {
        stream_tiff_bands(*ctx.stream_to, image.width(), image.height(), image.mode(), job.ppi, job.vppi,
                          TiffCompression::None,
                          [&image](int y0, int y1, std::uint8_t* out, std::size_t row_bytes,
                                   const std::function<void()>& alongside) {
                              image.draw_rows(y0, y1, out, row_bytes, alongside);
                          });
        status("Job completed.");
        name = path_text(*ctx.stream_to);
    } else {
        Image final_image(image.width(), image.height(), image.mode(), Image::uninitialized);
        if (!final_image.empty()) image.draw_rows(0, image.height(), final_image.row(0), final_image.row_bytes());
        views.reset();
        status("Job completed.");
        const toolkit::FileDialog dialog =
            tiff_save_dialog(ctx.root, "Save interlaced image", path_value(ctx.paths, "out"));
        name = save_until_written(ctx.tk, dialog, "image", [&](const std::filesystem::path& path) {
            status("Saving...");
            save_image(final_image, path, job.ppi, job.vppi);
        });
    }
    if (!name.empty()) {
        set_path(ctx.paths, "out", folder_of(name));
        log(" Saved " + name);
        status("Image saved.");
    }
    if (!ctx.paths_file.empty()) savepaths(ctx.paths, ctx.paths_file);
    return name;
}

}  // namespace lenvra
