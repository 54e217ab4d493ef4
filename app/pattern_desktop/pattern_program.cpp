#include "pattern_desktop/pattern_program.h"

#include <utility>

#include "desktop_common/preview_step.h"
#include "pattern_desktop/pattern_preview.h"
#include "pattern_desktop/settings.h"

namespace lenvra::desktop {

DesktopProgram pattern_program(const JobRunner& run_job) {
    DesktopProgram p;
    p.name = kSoftname;
    p.log_name = std::string(kSoftname) + ".log";
    p.paths_name = std::string(kSoftname) + "_paths.txt";
    p.width = 300;
    p.height = 500;
    p.paths = {{"job", ""}, {"out", ""}};
    p.job_stage = "pattern job";
    p.form = [](const PathsRecord& paths, const std::string& OS, const JobRecord& unsubmitted) {
        // After refused entries the form starts with what was typed, so that
        // it can be mended rather than typed again.
        FormSettings s = settings(paths, OS);
        s.form = starting_with(std::move(s.form), unsubmitted);
        return s;
    };
    p.run_job = [run_job](const JobResult& submitted, JobPass& pass) {
        PatternJobContext ctx{.common = pass.job_context(pass.paths, pass.paths_file),
                              .OS = pass.OS,
                              .script = pass.script,
                              .date = {},
                              .stage_done = {}};
        // The finished pattern is shown before its save dialog.
        const double lpic = number_value(submitted.user_pars, "lpic");
        ctx.common.preview = [&pass, lpic](const Image& image, double xres, double yres) {
            return preview_until_decided(pass.tk, pass.root.handle(), pattern_preview(image, xres, yres, lpic));
        };
        run_job(submitted.user_pars, submitted.jobfile, ctx);
        return JobEnd::done;
    };
    return p;
}

}  // namespace lenvra::desktop
