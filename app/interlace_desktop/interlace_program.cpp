#include "interlace_desktop/interlace_program.h"

#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "desktop_common/preview_step.h"
#include "files/utf8_path.h"
#include "interlace/interlace_form.h"
#include "interlace/interlace_job.h"
#include "interlace/run_interlace_job.h"
#include "interlace_desktop/interlace_preview.h"
#include "interlace_desktop/pitch_from_photo.h"
#include "job/job_refused.h"
#include "platform/pictures_folder.h"

namespace lenvra::interlace_desktop {

using namespace toolkit;

// All three start empty; run_job fills "job" and "seq" at each submit, and run_interlace_job
// updates "out" after a save.
PathsRecord default_paths() { return {{"seq", ""}, {"job", ""}, {"out", ""}}; }

desktop::FormSettings interlace_settings(const PathsRecord& paths, const std::string& OS,
                                         const JobRecord& start) {
    desktop::FormSettings s;
    s.job_pars.title = "Open interlacing job file";
    s.job_pars.initialdir = path_value(paths, "job");
    s.job_pars.label_width = OS == "macOS" ? 26 : 30;
    s.job_pars.save_offer_later = true;  // made by the job, once its checks have passed
    s.form = interlace_job_file_form();
    // A job file without "seq" (or no job file) starts the folder dialog in
    // the folder of the last job.
    for (Field& f : s.form.fields)
        if (f.key == "seq") f.def = path_value(paths, "seq");
    s.form = starting_with(std::move(s.form), start);
    return s;
}

namespace {

// The folder of a job file the job came from or was saved as; nothing for
// none ("") and for the initial folder the form gives back unchanged.
void remember_job_file(PathsRecord& paths, const std::string& jobfile) {
    if (jobfile.empty() || jobfile == path_value(paths, "job")) return;
    set_path(paths, "job", folder_of(jobfile));
}

// Where the image's save dialog starts: the last output folder, else the
// user's pictures folder, while either exists. Not the folder the last
// dialog showed, which may be the sequence's and not writable.
std::string save_folder(const PathsRecord& paths, const std::filesystem::path& pictures) {
    std::error_code ec;
    const std::string out = path_value(paths, "out");
    if (!out.empty() && std::filesystem::is_directory(utf8_path(out), ec)) return out;
    if (!pictures.empty() && std::filesystem::is_directory(pictures, ec)) return path_text(pictures);
    return out;
}

desktop::JobEnd run_job(const JobResult& submitted, desktop::JobPass& pass, const std::filesystem::path& pictures) {
    auto& log = pass.log;
    remember_job_file(pass.paths, submitted.jobfile);
    const std::string seq = text_value(submitted.user_pars, "seq");
    set_path(pass.paths, "seq", seq);

    // The job's own copy of the folders: its save dialog may start in the
    // pictures folder, which is remembered only once an image is saved there.
    PathsRecord job_paths = pass.paths;
    set_path(job_paths, "out", save_folder(pass.paths, pictures));
    // The folders are stored below, with the save offer's job folder.
    InterlaceJobContext ctx{.common = pass.job_context(job_paths, {}),
                            .planned = {}};
    // Changed values are offered for saving once the folder, the images'
    // headers and the sizes have passed the job's checks, so that a job
    // refused for them is not saved.
    InterlacePlan plan;
    InterlaceJob job;
    ctx.planned = [&](const InterlacePlan& p) {
        plan = p;
        if (const auto warning = profile_warning(plan)) log.warn(" Warning: " + *warning);
        if (submitted.save_offer)
            remember_job_file(pass.paths,
                              offer_to_save(pass.tk, *submitted.save_offer, submitted.user_pars, pass.root.handle()));
    };
    // The finished image is shown before its save dialog.
    ctx.common.preview = [&](const Image& image, double xres, double yres) {
        return desktop::preview_until_decided(pass.tk, pass.root.handle(),
                                              interlace_preview(image, xres, yres, job, plan));
    };
    try {
        try {
            // The form gives the sequence folder as a whole path.
            job = interlace_job_from(submitted.user_pars, {});
            ctx.common.compression = job.compression;
        } catch (const JobRefused& refusal) {
            pass.tk.show_error("Error", refusal.what(), pass.root.handle());
            throw;
        }
        log.info(" Interlacing " + seq);
        const std::string saved = run_interlace_job(job, ctx);
        if (saved.empty()) {
            log.info(" Image not saved");
            ctx.common.set_status("Image not saved.");
        } else {
            set_path(pass.paths, "out", path_value(job_paths, "out"));
        }
        savepaths(pass.paths, pass.paths_file);
    } catch (const JobRefused& refusal) {
        // Its box has been shown; the values can be mended in a new form.
        log.info(std::string(" Job refused: ") + refusal.what());
        return desktop::JobEnd::form_again;
    }
    return desktop::JobEnd::done;
}

}  // namespace

desktop::DesktopProgram interlace_program(const std::filesystem::path& pictures,
                                          pitchreading::PhotoPitchReader read_pitch) {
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
    p.form = [refused, pictures, read_pitch](const PathsRecord& paths, const std::string& OS,
                                             const JobRecord& unsubmitted) {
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
        desktop::FormSettings settings = interlace_settings(paths, OS, start);
        if (read_pitch)
            for (Field& f : settings.form.fields)
                if (f.key == "lpic") f.action = pitch_from_photo(read_pitch, path_text(pictures), path_value(paths, "job"));
        return settings;
    };
    p.run_job = [refused, pictures](const JobResult& submitted, desktop::JobPass& pass) {
        const desktop::JobEnd end = run_job(submitted, pass, pictures);
        *refused = end == desktop::JobEnd::form_again ? submitted.user_pars : JobRecord();
        return end;
    };
    return p;
}

void run_interlace_program(WindowToolkit& tk, const desktop::StartupEnvironment& start,
                           pitchreading::PhotoPitchReader read_pitch) {
    const auto pictures = platform::pictures_folder(platform::platform_tag(start.description), start.env);
    desktop::run_desktop_program(tk, start,
                                 interlace_program(pictures.value_or(std::filesystem::path()), std::move(read_pitch)));
}

}  // namespace lenvra::interlace_desktop
