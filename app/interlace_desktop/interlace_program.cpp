#include "interlace_desktop/interlace_program.h"

#include <memory>
#include <utility>

#include "files/utf8_path.h"
#include "interlace/interlace_form.h"
#include "interlace/interlace_job.h"
#include "interlace/run_interlace_job.h"
#include "job/job_refused.h"

namespace lenvra::interlace_desktop {

using namespace toolkit;

PathsRecord default_paths() { return {{"seq", ""}, {"job", ""}, {"out", ""}}; }

desktop::FormSettings interlace_settings(const PathsRecord& paths, const std::string& OS,
                                         const JobRecord& start) {
    desktop::FormSettings s;
    s.job_pars.title = "Open interlacing job file";
    s.job_pars.initialdir = path_value(paths, "job");
    s.job_pars.label_width = OS == "macOS" ? 26 : 30;
    s.form = interlace_job_file_form();
    // A job file without "seq" (or no job file) starts the folder dialog in
    // the folder of the last job.
    for (Field& f : s.form.fields)
        if (f.key == "seq") f.def = path_value(paths, "seq");
    s.form = starting_with(std::move(s.form), start);
    return s;
}

namespace {

desktop::JobEnd run_job(const JobResult& submitted, desktop::JobPass& pass) {
    auto& log = pass.log;
    set_path(pass.paths, "job", folder_of(submitted.jobfile));
    const std::string seq = text_value(submitted.user_pars, "seq");
    set_path(pass.paths, "seq", seq);

    InterlaceJobContext ctx{.common = {.tk = pass.tk,
                                       .info = *pass.ui.info,
                                       .info_frame = *pass.ui.info_frame,
                                       .root = pass.root.handle(),
                                       .paths = pass.paths,
                                       .paths_file = pass.paths_file,
                                       .log = [&log](const std::string& m) { log.info(m); },
                                       .memory_available = {},
                                       .stream_to = {},  // held until the save dialog
                                       .compression = TiffCompression::None},
                            .planned = {}};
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
            ctx.common.set_status("Image not saved.");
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
    // The values of a refused job, shown by the next form, as are those of a
    // form that went back without a submit (its folder dialog cancelled).
    auto refused = std::make_shared<JobRecord>();
    p.form = [refused](const PathsRecord& paths, const std::string& OS, const JobRecord& unsubmitted) {
        JobRecord start = *refused;
        for (const auto& [key, value] : unsubmitted) {
            bool known = false;
            for (auto& [k, v] : start)
                if (k == key) {
                    v = value;
                    known = true;
                }
            if (!known) start.emplace_back(key, value);
        }
        return interlace_settings(paths, OS, start);
    };
    p.run_job = [refused](const JobResult& submitted, desktop::JobPass& pass) {
        const desktop::JobEnd end = run_job(submitted, pass);
        *refused = end == desktop::JobEnd::form_again ? submitted.user_pars : JobRecord();
        return end;
    };
    return p;
}

void run_interlace_program(WindowToolkit& tk, const desktop::StartupEnvironment& start) {
    desktop::run_desktop_program(tk, start, interlace_program());
}

}  // namespace lenvra::interlace_desktop
