#include "interlace_desktop/interlace_program.h"

#include "files/utf8_path.h"
#include "interlace/interlace_form.h"
#include "interlace/interlace_job.h"
#include "interlace/run_interlace_job.h"
#include "pattern/job_refused.h"

namespace lenvra::interlace_desktop {

using namespace toolkit;

PathsRecord default_paths() { return {{"seq", ""}, {"job", ""}, {"out", ""}}; }

desktop::FormSettings interlace_settings(const PathsRecord& paths, const std::string& OS) {
    desktop::FormSettings s;
    s.job_pars.title = "Open interlacing job file";
    s.job_pars.initialdir = path_value(paths, "job");
    s.job_pars.label_width = OS == "macOS" ? 26 : 30;
    s.form = interlace_job_file_form();
    // A job file without "seq" (or no job file) starts the folder dialog in
    // the folder of the last job.
    for (Field& f : s.form.fields)
        if (f.key == "seq") f.def = path_value(paths, "seq");
    return s;
}

namespace {

desktop::JobEnd run_job(const JobResult& submitted, desktop::JobPass& pass) {
    auto& log = pass.log;
    set_path(pass.paths, "job", folder_of(submitted.jobfile));
    const std::string seq = text_value(submitted.user_pars, "seq");
    set_path(pass.paths, "seq", seq);

    InterlaceJobContext ctx{pass.tk,
                            *pass.ui.info,
                            *pass.ui.info_frame,
                            pass.root.handle(),
                            pass.paths,
                            pass.paths_file,
                            [&log](const std::string& m) { log.info(m); },
                            std::nullopt,
                            nullptr};
    try {
        InterlaceJob job;
        try {
            // The form gives the sequence folder as a whole path.
            job = interlace_job_from(submitted.user_pars, {});
        } catch (const JobRefused& refusal) {
            pass.tk.show_error("Error", refusal.what(), pass.root.handle());
            throw;
        }
        log.info(" Interlacing " + seq);
        if (run_interlace_job(job, ctx).empty()) {
            log.info(" Image not saved");
            ctx.info.set("Image not saved.");
            ctx.info_frame.redraw_now();
        }
    } catch (const JobRefused& refusal) {
        // Its box has been shown; the values can be mended in a new form.
        log.info(std::string(" Job refused: ") + refusal.what());
        return desktop::JobEnd::form_again;
    }
    return desktop::JobEnd::done;
}

}  // namespace

desktop::DesktopProgram interlace_program() {
    desktop::DesktopProgram p;
    p.name = kTitle;
    p.log_name = kLogName;
    p.paths_name = kPathsName;
    p.width = kWindowWidth;
    p.height = kWindowHeight;
    p.paths = default_paths();
    p.job_stage = "interlacing job";
    p.form = interlace_settings;
    p.run_job = run_job;
    return p;
}

void run_interlace_program(WindowToolkit& tk, const desktop::StartupEnvironment& start) {
    desktop::run_desktop_program(tk, start, interlace_program());
}

}  // namespace lenvra::interlace_desktop
