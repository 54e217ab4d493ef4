// The job loop: the job form until it is submitted or quit, the pattern job,
// and on Windows and Linux the choice between ending and a new job; on macOS
// the loop ends after one job. Every failure inside the loop is logged as two
// error records and ends it; one that has not shown a box of its own yet
// (every failure but a refused pattern job) is then shown in an error box.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <spdlog/logger.h>

#include "getjob/job_values.h"
#include "pattern/run_pattern_job.h"
#include "toolkit/window_toolkit.h"

namespace lenvra::desktop {

inline constexpr const char* kVersion = "7.3";

// Runs one pattern job; run_pattern_job in the program, a stand-in in tests.
using JobRunner =
    std::function<void(const JobRecord& user_pars, const std::string& jobfile, PatternJobContext&)>;

struct JobLoopServices {
    std::filesystem::path paths_file;
    std::shared_ptr<spdlog::logger> log;
    JobRunner run_job;
};

// The status area of one pass.
struct StatusArea {
    std::shared_ptr<toolkit::Container> info_frame;
    std::shared_ptr<toolkit::TextVar> info;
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
// anything is logged. Returns when the user quits, after one job on macOS,
// after a failure (logged, then shown unless it showed its own box), or when
// the main window was closed.
void calibrate(toolkit::WindowToolkit& tk, toolkit::Window& root, const std::string& OS, bool script,
               const JobLoopServices& services);

}  // namespace lenvra::desktop
