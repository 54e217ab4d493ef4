#include "interlace_desktop/interlace_program.h"

#include <system_error>

#include "desktop/failure_trace.h"
#include "desktop/job_loop.h"
#include "desktop/program_log.h"
#include "desktop/window_placement.h"
#include "files/utf8_path.h"
#include "getjob/getjob.h"
#include "getjob/job_file.h"
#include "interlace/interlace_form.h"
#include "interlace/run_interlace_job.h"
#include "pattern/job_refused.h"
#include "platform/platform.h"
#include "program_exit/program_exit.h"

namespace lenvra::interlace_desktop {

using namespace toolkit;

PathsRecord default_paths() { return {{"seq", ""}, {"job", ""}, {"out", ""}}; }

std::string sequence_dialog_folder(const std::string& jobfile, const PathsRecord& paths) {
    std::error_code ec;
    if (!jobfile.empty() && std::filesystem::is_regular_file(utf8_path(jobfile), ec)) {
        try {
            FormDescription seq_only;
            seq_only.fields = {Field{"seq", "", std::string(), "text", 0, 0}};
            const std::string seq = text_value(read_job_file(utf8_path(jobfile), seq_only), "seq");
            if (!seq.empty()) {
                std::filesystem::path p = utf8_path(seq);
                if (p.is_relative()) p = utf8_path(jobfile).parent_path() / p;
                return path_text(p.lexically_normal());
            }
        } catch (const std::exception&) {
            // The form has read the file already; a file gone since then
            // only loses its folder hint.
        }
    }
    return path_value(paths, "seq");
}

void interlace_loop(WindowToolkit& tk, Window& root, const std::string& OS, const LoopServices& services) {
    if (!platform::supported_tag(OS)) {
        tk.show_error("Error", "Could not identify operating system.", nullptr);
        throw ProgramExit{0};
    }
    auto& log = *services.log;
    log.info(std::string(kTitle) + " version " + desktop::kVersion + " launched");

    BoolVar cont1(true);
    PathsRecord paths = openpaths(default_paths(), services.paths_file);
    savepaths(paths, services.paths_file);
    JobPars job_pars;
    job_pars.title = "Open interlacing job file";
    job_pars.label_width = OS == "macOS" ? 26 : 30;
    const FormDescription form = interlace_form();
    log.info(" Execution starts...");

    std::string stage = "status area";
    try {
        bool cont = true;
        while (cont && root.exists()) {
            stage = "status area";
            const desktop::StatusArea ui = desktop::makeui(tk, root);
            desktop::root_resize(root, kWindowWidth, kWindowHeight);
            ui.info->set("Settings");
            JobResult form_result;
            while (!form_result.job_submitted && !form_result.job_quitted) {
                if (!root.exists()) return;
                stage = "job form";
                auto settings_frame = tk.make_frame(root, {Side::Bottom});
                job_pars.initialdir = path_value(paths, "job");
                root.set_opacity(1.0);
                form_result = getjob(tk, form, job_pars, *settings_frame);
                settings_frame->destroy();
            }
            if (form_result.job_quitted) break;
            set_path(paths, "job", folder_of(form_result.jobfile));

            stage = "sequence folder";
            FileDialog folder_dialog;
            folder_dialog.parent = root.handle();
            folder_dialog.initialdir = sequence_dialog_folder(form_result.jobfile, paths);
            folder_dialog.title = "Choose the folder of the image sequence";
            const std::string seq = tk.choose_folder(folder_dialog);
            if (seq.empty()) {  // cancelled: the form comes again
                ui.info_frame->destroy();
                continue;
            }
            set_path(paths, "seq", seq);

            stage = "interlacing job";
            JobRecord values = form_result.user_pars;
            values.insert(values.begin(), {"seq", seq});
            InterlaceJobContext ctx{tk,
                                    *ui.info,
                                    *ui.info_frame,
                                    root.handle(),
                                    paths,
                                    services.paths_file,
                                    [&log](const std::string& m) { log.info(m); },
                                    services.memory_available,
                                    nullptr,
                                    std::nullopt};
            try {
                InterlaceJob job;
                try {
                    job = interlace_job_from(values, utf8_path(seq));
                } catch (const JobRefused& refusal) {
                    tk.show_error("Error", refusal.what(), root.handle());
                    throw;
                }
                log.info(" Interlacing " + seq);
                run_interlace_job(job, ctx);
            } catch (const JobRefused& refusal) {
                // Its box has been shown; the values can be mended in a new form.
                log.info(std::string(" Job refused: ") + refusal.what());
                ui.info_frame->destroy();
                continue;
            }
            if (OS != "macOS") {
                log.info(" Job completed");
                stage = "end-of-job choice";
                desktop::make_buttons(tk, root, ui.info_frame, cont1);
                cont = cont1.get();
            } else {
                cont = false;
            }
            ui.info_frame->destroy();
        }
    } catch (const ProgramExit&) {
        throw;
    } catch (const std::exception& e) {
        log.error(e.what());
        log.error(desktop::failure_trace(e, stage));
        desktop::tell_before_ending(tk, e.what());
    } catch (...) {
        log.error("failure of unknown type");
        log.error("Trace of the failure in the job loop, stage \"" + stage + "\": no details");
        desktop::tell_before_ending(tk, "failure of unknown type");
    }
}

void run_interlace_program(WindowToolkit& tk, const desktop::StartupEnvironment& start) {
    auto root = tk.create_main_window();
    root->set_opacity(0);
    desktop::set_root(*root, kWindowWidth, kWindowHeight);
    root->set_title(kTitle);

    const std::string OS = platform::platform_tag(start.description);
    const std::filesystem::path user_data = desktop::user_data_folder(OS, start.env);
    std::filesystem::create_directories(user_data);
    const bool script = !start.packaged;
    auto log = desktop::make_program_log(script, user_data / kLogName, start.console);

    interlace_loop(tk, *root, OS, {user_data / kPathsName, log, std::nullopt});
    root->destroy();
}

}  // namespace lenvra::interlace_desktop
