// The interlacing job: every pixel comes from the interlacing library's
// steps, called in order on one canvas; the job itself only converts views
// of a narrower mode to the canvas's mode.
#include "interlace/run_interlace_job.h"

#include <stdexcept>
#include <utility>

#include "files/utf8_path.h"
#include "image/codecs.h"
#include "interlace/view_modes.h"
#include "pattern/job_fit.h"
#include "pattern/job_refused.h"
#include "pattern/save_until_written.h"
#include "seq2print/interlace.h"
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
    if (const auto text = memory_refusal(plan, memory)) refuse(ctx, *text);
    if (ctx.planned) ctx.planned(plan);

    log(" Reading " + std::to_string(plan.nim) + " images");
    status("Reading images...");
    Sequence views;
    try {
        views = readim(job.fw, job.fh, job.lpic, job.vppi, job.format, dir, seqpath, ctx.tk);
    } catch (const std::runtime_error& refusal) {
        refuse(ctx, refusal.what());
    }
    for (Image& view : views) view = widen_mode(std::move(view), plan.mode);

    log(" Interlacing...");
    status("Interlacing...");
    Interlace inter(job.lpic, plan.nim, plan.mode, job.fh, job.fw, job.marginv, job.ppi, job.vppi, job.tpos,
                    job.nsteps, ctx.tk);
    inter.interlace(views);
    views = Sequence();

    if (job.nsteps >= 1) {
        log(" Adding targets");
        status("Adding targets...");
        inter.paste_targets(job.nsteps, job.a, job.d);
    }

    log(" Calibrating");
    status("Calibrating...");
    inter.calibrate(job.lpic, job.ppi);

    status("Job completed.");
    const toolkit::FileDialog dialog = tiff_save_dialog(ctx.root, "Save interlaced image", path_value(ctx.paths, "out"));
    const std::string name = save_until_written(ctx.tk, dialog, "image", [&](const std::filesystem::path& path) {
        status("Saving...");
        save_image(inter.im, path, job.ppi, job.vppi);
    });
    if (!name.empty()) {
        set_path(ctx.paths, "out", folder_of(name));
        log(" Saved " + name);
        status("Image saved.");
    }
    if (!ctx.paths_file.empty()) savepaths(ctx.paths, ctx.paths_file);
    return name;
}

}  // namespace lenvra
