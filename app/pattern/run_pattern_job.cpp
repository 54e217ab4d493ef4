// The pattern job: from the submitted values to the saved TIFF.
//
// Geometry and every refusal come first, before any image exists; then the
// plan of the final image, which draws every pixel once: into one image held
// until the save dialog, or band by band into the file.
#include "pattern/run_pattern_job.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "files/quoted_text.h"
#include "files/utf8_path.h"
#include "image/font_lookup.h"
#include "job/deliver_image.h"
#include "job/job_refused.h"
#include "job/save_until_written.h"
#include "numbers/number_text.h"
#include "pattern/final_image_plan.h"
#include "pattern/pattern_description.h"
#include "pattern/job_fit.h"
#include "pattern/label_font.h"
#include "pattern/pattern_preflight.h"
#include "pattern/view_sequence.h"
#include "seq2print/interlace.h"

namespace lenvra {

namespace {

[[noreturn]] void refuse(PatternJobContext& ctx, const std::string& text) {
    ctx.common.tk.show_error("Error", text, nullptr);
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

private:
    using Clock = std::chrono::steady_clock;
    PatternJobContext& ctx_;
    Clock::time_point start_;
};

}  // namespace

void run_pattern_job(const JobRecord& user_pars, const std::string& jobfile, PatternJobContext& ctx) {
    JobContext& common = ctx.common;
    auto log = [&](const std::string& message) { common.log_line(message); };
    auto status = [&](const std::string& text, bool redraw) { common.set_status(text, redraw); };

    // The job folder is remembered even when the job is refused later; the
    // paths file is only written once the job has run.
    set_path(common.paths, "job", folder_of(jobfile));

    // Every check before the first image; a refusal's box is shown once.
    PatternPreflight preflight =
        refusing(ctx, [&] { return pattern_preflight(user_pars, ctx.OS, ctx.date); });
    PatternJob& job = preflight.job;
    const std::optional<std::uint64_t> memory = common.usable_memory();
    const PatternOutput output = common.stream_to ? PatternOutput::Streamed : PatternOutput::InMemory;
    if (const auto text = fit_refusal(preflight.sizes, memory, output)) refuse(ctx, *text);

    StageClock clock(ctx);
    log(" Creating pattern");
    status("Creating pattern...", true);
    log(" Interlacing...");
    status("Interlacing...", true);
    status("Adding alignment aids...", false);
    job.inter = pattern_canvas(job, common.tk, Interlace::Canvas::GeometryOnly);
    const FinalImagePlan plan(job, std::move(preflight.annotation));
    clock.done("plan");
    // The plan measured its labels in this file: the same file, values and
    // date give the same bytes.
    if (const auto font = find_font_file(label_font_name(job.OS)))
        log(" Label font: " + path_text(*font));

    log(" Calibrating");
    status("Calibrating...", true);
    if (ctx.script) log(" lpic: " + number_text(job.lpic) + ", calib lpic: " + number_text(job.inter->lpic));
    common.tiff_metadata.description = pattern_description(job);
    deliver_image(plan, job.printden, job.ver_printden, common,
                  {.save_title = "Save calibration pattern",
                   .what = "pattern",
                   .saving = {},
                   .saved_log = [](const std::string& name) { return " Pattern saved to " + shown_path(name); },
                   .saved_status = [](const std::string& name) { return "Pattern saved to " + shown_path(name); }},
                  {.drawn = {}, .stage_done = ctx.stage_done});
}

}  // namespace lenvra
