// The pattern job: from the submitted values to the saved TIFF.
//
// Geometry and every refusal come first, before any image exists; then the
// plan of the final image, which draws every pixel once: into one image held
// until the save dialog, or band by band into the file.
#include "pattern/run_pattern_job.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "files/quoted_text.h"
#include "files/utf8_path.h"
#include "image/codecs.h"
#include "numbers/number_text.h"
#include "pattern/final_image_plan.h"
#include "pattern/final_image_stream.h"
#include "pattern/job_fit.h"
#include "job/job_refused.h"
#include "job/save_until_written.h"
#include "pattern/pattern_preflight.h"
#include "pattern/view_sequence.h"
#include "seq2print/interlace.h"

namespace lenvra {

namespace {

[[noreturn]] void refuse(PatternJobContext& ctx, const std::string& text) {
    ctx.tk.show_error("Error", text, nullptr);
    throw JobRefused(text);
}

// The value of `compute`, whose refusal (JobRefused, without a box) is shown
// in the job's error box first.
template <class Compute>
auto refusing(PatternJobContext& ctx, Compute&& compute) {
    try {
        return compute();
    } catch (const JobRefused& refusal) {
        refuse(ctx, refusal.what());
    }
}

class StageClock {
public:
    explicit StageClock(PatternJobContext& ctx) : ctx_(ctx), start_(Clock::now()) {}
    void done(const char* stage) {
        const auto now = Clock::now();
        if (ctx_.stage_done) ctx_.stage_done(stage, std::chrono::duration<double>(now - start_).count());
        start_ = now;
    }
    void restart() { start_ = Clock::now(); }

private:
    using Clock = std::chrono::steady_clock;
    PatternJobContext& ctx_;
    Clock::time_point start_;
};

}  // namespace

void run_pattern_job(const JobRecord& user_pars, const std::string& jobfile, PatternJobContext& ctx) {
    auto log = [&](const std::string& message) {
        if (ctx.log) ctx.log(message);
    };
    auto status = [&](const std::string& text, bool redraw) {
        ctx.info.set(text);
        if (redraw) ctx.info_frame.redraw_now();
    };

    // The job folder is remembered even when the job is refused later; the
    // paths file is only written once the job has run.
    set_path(ctx.paths, "job", folder_of(jobfile));

    // Every check before the first image; a refusal's box is shown once.
    PatternPreflight preflight =
        refusing(ctx, [&] { return pattern_preflight(user_pars, ctx.OS, ctx.date); });
    PatternJob& job = preflight.job;
    const std::optional<std::uint64_t> memory = ctx.memory_available ? ctx.memory_available : available_memory();
    const PatternOutput output = ctx.stream_to ? PatternOutput::Streamed : PatternOutput::InMemory;
    if (const auto text = fit_refusal(preflight.sizes, memory, output)) refuse(ctx, *text);

    StageClock clock(ctx);
    log(" Creating pattern");
    status("Creating pattern...", true);
    log(" Interlacing...");
    status("Interlacing...", true);
    status("Adding alignment aids...", false);
    job.inter = pattern_canvas(job, ctx.tk, Interlace::Canvas::GeometryOnly);
    const FinalImagePlan plan(job, std::move(preflight.annotation));
    clock.done("plan");

    log(" Calibrating");
    status("Calibrating...", true);
    if (ctx.script) log(" lpic: " + number_text(job.lpic) + ", calib lpic: " + number_text(job.inter->lpic));
    std::string name;  // of the file written; empty when the save dialog was cancelled
    if (ctx.stream_to) {
        const StreamTimes times =
            stream_final_image(plan, *ctx.stream_to, job.printden, job.ver_printden, ctx.compression);
        if (ctx.stage_done) {
            ctx.stage_done("draw", times.draw);
            ctx.stage_done("save", times.save);
        }
        status("Job completed.", true);
        name = path_text(*ctx.stream_to);
    } else {
        job.inter->im = draw_final_image(plan);
        clock.done("draw");
        status("Job completed.", true);
        const toolkit::FileDialog dialog =
            tiff_save_dialog(ctx.root, "Save calibration pattern", path_value(ctx.paths, "out"));
        name = save_until_written(ctx.tk, dialog, "pattern", [&](const std::filesystem::path& path) {
            clock.restart();
            save_image(job.inter->im, path, job.printden, job.ver_printden);
            clock.done("save");
        });
    }
    if (!name.empty()) {
        set_path(ctx.paths, "out", folder_of(name));
        const std::string saved = "Pattern saved to " + shown_path(name);
        log(" " + saved);
        status(saved, true);
    }
    if (!ctx.paths_file.empty()) savepaths(ctx.paths, ctx.paths_file);
}

}  // namespace lenvra
