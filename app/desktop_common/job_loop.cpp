/*
 * Drives a desktop program through its passes: status area, job form, job, end-of-job choice. The
 * DesktopProgram supplies the form and the job, while the loop owns the frames, the remembered
 * folders and the decision to go on. The current stage is kept in a string as the pass advances,
 * so that a failure caught at the end can be logged with the place it came from.
 */
#include "desktop_common/job_loop.h"

#include "desktop_common/failure_trace.h"
#include "desktop_common/window_placement.h"
#include "job/program_version.h"
#include "job/job_refused.h"
#include "platform/platform.h"
#include "program_exit/program_exit.h"

namespace lenvra::desktop {

using namespace toolkit;

StatusArea makeui(WindowToolkit& tk, Window& root) {
    StatusArea ui;
    ui.info_frame = tk.make_frame(root, {Side::Top});
    ui.info = tk.make_text_var("");
    LabelOptions label;
    label.var = ui.info;
    label.font = {"Arial", 16};
    tk.make_label(*ui.info_frame, label, {Side::Top, Fill::None, false, 0, 5});
    return ui;
}

void make_buttons(WindowToolkit& tk, Window& root, const std::shared_ptr<Container>& info_frame,
                  BoolVar& cont1) {
    auto bframe = tk.make_frame(root, {Side::Bottom, Fill::X, false, 5, 5});
    // The handlers outlive this call inside the buttons: they hold the frames
    // weakly, and cont1 lives as long as the loop that waits here.
    const std::weak_ptr<Container> buttons = bframe;
    const std::weak_ptr<Container> status = info_frame;
    // Destroying the status frame is what ends the wait below, so both buttons go through this. A
    // frame that is already gone fails to lock and is skipped.
    auto close = [buttons, status] {
        if (auto b = buttons.lock()) b->destroy();
        if (auto s = status.lock()) s->destroy();
    };
    tk.make_button(*bframe, "Quit", [close, &cont1] {
        close();
        cont1.set(false);
    }, {Side::Left, Fill::None, false, 5, 5});
    // Leaves cont1 as it is, still true, so the caller starts another pass.
    tk.make_button(*bframe, "New job", close, {Side::Right, Fill::None, false, 5, 5});
    tk.wait_destroyed(*info_frame);
    // A wait ended by closing the window leaves the buttons behind otherwise.
    bframe->destroy();
}

void run_job_loop(WindowToolkit& tk, Window& root, const std::string& OS, bool script,
                  const DesktopProgram& program, const std::shared_ptr<spdlog::logger>& logger,
                  const std::filesystem::path& paths_file) {
    if (!platform::supported_tag(OS)) {
        tk.show_error("Error", "Could not identify operating system.", nullptr);
        throw ProgramExit{0};
    }
    auto& log = *logger;
    log.info(program.name + " version " + program_version() + " launched");
    // The image library puts no limit on image size: nothing to lift.

    bool cont = true;
    // Declared outside the loop because the button handlers refer to it. Only Quit sets it to
    // false, and that ends the loop, so each pass finds it true.
    BoolVar cont1(true);
    PathsRecord paths = openpaths(program.paths, paths_file);
    savepaths(paths, paths_file);
    log.info(" Execution starts...");

    // Lives outside the try block so that the handlers below can read it.
    std::string stage = "status area";
    try {
        // A main window closed through the window manager ends the loop
        // like Quit.
        while (cont && root.exists()) {
            stage = "status area";
            const StatusArea ui = makeui(tk, root);
            root_resize(root, program.width, program.height);
            ui.info->set("Settings");
            // New in each pass, so the first form of a pass gets no unsubmitted values; later
            // showings in the same pass get those of the showing before.
            JobResult job;
            while (!job.job_submitted && !job.job_quitted) {
                // Closing the window ends the form with neither flag set; without this check the
                // form would be built again on a window that is gone.
                if (!root.exists()) return;
                stage = "job form";
                auto settings_frame = tk.make_frame(root, {Side::Bottom});
                // Built anew for each showing, so it picks up folders that an earlier job changed
                // in `paths`. It has to read job.unsubmitted before getjob's result replaces
                // `job`.
                FormSettings form = program.form(paths, OS, job.unsubmitted);
                form.job_pars.warn = [&log](const std::string& warning) { log.warn(" Warning: " + warning); };
                // Start-up leaves the window transparent; this makes it visible once there is a
                // form to show.
                root.set_opacity(1.0);
                job = getjob(tk, form.form, form.job_pars, *settings_frame);
                settings_frame->destroy();
            }
            cont = !job.job_quitted;
            if (!cont) break;

            stage = program.job_stage;
            JobPass pass{tk, root, ui, paths, paths_file, OS, script, log};
            // On form_again `cont` is still true, so the next pass shows the form at once, with no
            // "Job completed" record and no buttons.
            if (program.run_job(job, pass) == JobEnd::form_again) {
                ui.info_frame->destroy();
                continue;
            }
            if (OS != "macOS") {
                log.info(" Job completed");
                stage = "end-of-job choice";
                make_buttons(tk, root, ui.info_frame, cont1);
                cont = cont1.get();
            } else {
                cont = false;
            }
            // After Quit or New job the handler has already destroyed this frame; on macOS, where
            // no buttons are made, this is what removes it.
            ui.info_frame->destroy();
        }
    } catch (const ProgramExit&) {
        // Passed on rather than logged, since it is a request to exit with a status and not a
        // failure.
        throw;
    } catch (const JobRefused& e) {
        // The refusal has shown its own box.
        log.error(e.what());
        // This handler must stand before the std::exception one, which would also catch a refusal
        // and show a second box.
        log.error(failure_trace(e, stage));
    } catch (const std::exception& e) {
        log.error(e.what());
        log.error(failure_trace(e, stage));
        // Logged first, so the records exist even if the box cannot be shown.
        tell_before_ending(tk, e.what());
    } catch (...) {
        log.error("failure of unknown type");
        log.error("Trace of the failure in the job loop, stage \"" + stage + "\": no details");
        tell_before_ending(tk, "failure of unknown type");
    }
}

}  // namespace lenvra::desktop
