// The job loop of a desktop program: the job form until it is submitted or
// quit, the program's job, and on Windows and Linux the choice between ending
// and a new job; on macOS the loop ends after one job. Every failure inside
// the loop is logged as two error records and ends it; one that has not shown
// a box of its own yet (every failure but a refused job) is then shown in an
// error box. The programs differ only in what a DesktopProgram describes.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <spdlog/logger.h>

#include "desktop_common/form_settings.h"
#include "job/job_context.h"
#include "getjob/getjob.h"
#include "paths/paths.h"
#include "toolkit/window_toolkit.h"

namespace lenvra::desktop {

// The status area of one pass.
struct StatusArea {
    std::shared_ptr<toolkit::Container> info_frame;
    std::shared_ptr<toolkit::TextVar> info;
};

// What a job gets from the loop in its pass.
struct JobPass {
    toolkit::WindowToolkit& tk;
    toolkit::Window& root;
    const StatusArea& ui;
    PathsRecord& paths;                      // the remembered folders, for the job to update and store
    const std::filesystem::path& paths_file;
    const std::string& OS;
    bool script;                             // a development run
    spdlog::logger& log;

    // A job's context in this pass: status in the pass's status area, one
    // log record per message, the image held for the save dialog (parented
    // to the main window), `paths` updated and stored in `paths_file`
    // (empty: not stored).
    JobContext job_context(PathsRecord& job_paths, const std::filesystem::path& job_paths_file) const {
        return {.tk = tk,
                .info = *ui.info,
                .info_frame = *ui.info_frame,
                .root = root.handle(),
                .paths = job_paths,
                .paths_file = job_paths_file,
                .log = [&log = log](const std::string& m) { log.info(m); },
                .memory_available = {},
                .stream_to = {},
                .compression = TiffCompression::None};
    }
};

// How a job's pass ends: with the end-of-job choice, or (a job refused for
// its values, its box shown) with a new pass whose form comes at once.
enum class JobEnd { done, form_again };

// One desktop program on the shared shell.
struct DesktopProgram {
    std::string name;              // the window's title; the log's "<name> version <project version> launched"
    std::string log_name;          // the log file in the per-user data folder (packaged runs)
    std::string paths_name;        // the paths file in the per-user data folder
    int width = 300, height = 500;  // the window's size
    PathsRecord paths;             // the remembered folders' names and defaults, in file order
    std::string job_stage;         // the job's stage in a failure's trace ("pattern job")
    // The form and its settings for the next showing of the form;
    // `unsubmitted`: the values the last showing in this pass held when it
    // went back without a submit (JobResult::unsubmitted: an entry refused,
    // a folder dialog cancelled), else empty.
    std::function<FormSettings(const PathsRecord& paths, const std::string& OS, const JobRecord& unsubmitted)>
        form;
    // Runs one submitted job. Failures it throws end the loop.
    std::function<JobEnd(const JobResult& submitted, JobPass& pass)> run_job;
};

// A new status frame at the top of the window holding one label bound to a
// new status text, "Arial" at 16 points, 5 pixels above and below.
StatusArea makeui(toolkit::WindowToolkit& tk, toolkit::Window& root);

// The end-of-job buttons, Quit at the bottom left and New job at the bottom
// right; waits until `info_frame` is destroyed. Quit sets `cont1` to false.
void make_buttons(toolkit::WindowToolkit& tk, toolkit::Window& root,
                  const std::shared_ptr<toolkit::Container>& info_frame, toolkit::BoolVar& cont1);

// The loop. A platform tag other than "Windo", "macOS" and "Linux" shows
// "Could not identify operating system." and throws ProgramExit{0} before
// anything is logged. Reads the paths file and writes it back at once; then
// passes: status "Settings", the form (again while cancelled or refused), the
// job, " Job completed" and the end-of-job choice. Each line of an opened
// job file that is not read as written is logged
// (` Warning: job file "<path>": unknown key "scal" in line 6 (did you mean
// "scale"?)`). Returns when the user
// quits, after one job on macOS, after a failure (logged, then shown unless
// it showed its own box), or when the main window was closed.
void run_job_loop(toolkit::WindowToolkit& tk, toolkit::Window& root, const std::string& OS, bool script,
                  const DesktopProgram& program, const std::shared_ptr<spdlog::logger>& log,
                  const std::filesystem::path& paths_file);

}  // namespace lenvra::desktop
