// The interlacing job: every pixel comes from the interlacing library's
// steps, in their row forms, a band of rows at a time; the job itself only
// converts views of a narrower mode to the canvas's mode.
#include "interlace/run_interlace_job.h"

#include <optional>
#include <stdexcept>
#include <utility>

#include "files/utf8_path.h"
#include "interlace/interlace_description.h"
#include "interlace/interlaced_rows.h"
#include "interlace/printed_summary.h"
#include "job/deliver_image.h"
#include "job/job_refused.h"
#include "job/save_until_written.h"
#include "seq2print/sequence_reader.h"
#include "seq2print/turned_view_rows.h"

namespace lenvra {

namespace {

[[noreturn]] void refuse(InterlaceJobContext& ctx, const std::string& text) {
    ctx.common.tk.show_error("Error", text, ctx.common.root);
    throw JobRefused(text);
}

}  // namespace

std::string run_interlace_job(const InterlaceJob& job, InterlaceJobContext& ctx) {
    JobContext& common = ctx.common;
    auto log = [&](const std::string& message) { common.log_line(message); };
    auto status = [&](const std::string& text) { common.set_status(text); };
    const std::string seqpath = path_text(job.seq);

    status("Checking the sequence...");
    const std::string dir = chkdir(seqpath, job.dir, common.tk);
    // The sequence is outside input: a file the readers refuse (a header
    // claiming an absurd size, data cut short, corrupt data) refuses the job
    // with the reader's message, which names the file.
    InterlacePlan plan;
    try {
        plan = plan_interlace(job, dir);
    } catch (const std::runtime_error& refusal) {
        refuse(ctx, refusal.what());
    }
    const std::optional<std::uint64_t> memory = common.usable_memory();
    if (const auto text = memory_refusal(plan, memory, common.stream_to.has_value())) refuse(ctx, *text);
    if (ctx.planned) ctx.planned(plan);

    log(" Reading " + std::to_string(plan.nim) + " images");
    status("Reading images...");
    // Horizontal lenses keep their views turned with the lenses.
    std::optional<ViewRows> views;
    std::optional<TurnedViewRows> turned;
    try {
        const ViewDensities density = view_densities(job);
        const SequenceFiles files =
            locate_views(job.fw, job.fh, density.width, density.height, job.format, dir, seqpath, common.tk);
        if (job.horizontal())
            turned.emplace(files, plan.readers);
        else
            views.emplace(files, plan.readers);
    } catch (const std::runtime_error& refusal) {
        refuse(ctx, refusal.what());
    }

    // The canvas is made a band of rows at a time as the final image is
    // drawn: the views laid on the grating, the targets, the calibration.
    log(" Interlacing...");
    status("Interlacing...");
    const InterlacedRows image = turned ? InterlacedRows(job, plan, *turned, common.tk)
                                        : InterlacedRows(job, plan, *views, common.tk);
    if (job.nsteps >= 1) {
        log(" Adding targets");
        status("Adding targets...");
    }
    log(" Calibrating");
    status("Calibrating...");

    common.tiff_metadata.description = interlace_description(job, plan);
    // The frames' colour profile goes with their pixels, so that the print
    // is made in the colours the frames were made in.
    if (!plan.icc_profile.empty()) common.tiff_metadata.icc_profile = std::move(plan.icc_profile);

    // Held whole, the image no longer needs the views: they are freed before
    // the save dialog.
    return deliver_image(image, job.ppi, job.vppi, common,
                         {.save_title = "Save interlaced image",
                          .what = "image",
                          .saving = "Saving...",
                          .saved_log = [](const std::string& name) { return " Saved " + name; },
                          // A command line names the file and the print in its own last lines; a
                          // window shows them under the status, a line each for its narrow width.
                          .saved_status = [streamed = common.stream_to.has_value(), &plan,
                                           &job](const std::string& name) {
                              return streamed ? std::string("Image saved.")
                                              : "Image saved to " + shown_path(name) + "\n" +
                                                    printed_size_text(plan) + ",\n" + lens_count_text(plan, job.lpic);
                          }},
                         {.drawn = [&views, &turned] {
                              views.reset();
                              turned.reset();
                          },
                          .stage_done = {}});
}

}  // namespace lenvra
