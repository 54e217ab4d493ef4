// The pattern program: the shared desktop shell with the pattern's form,
// its remembered folders ("job", "out"), its 300 x 500 window and the pattern
// job, whose refusal ends the loop after its own box.
#pragma once

#include <functional>
#include <string>

#include "desktop_common/job_loop.h"
#include "desktop_common/startup.h"
#include "getjob/job_values.h"
#include "pattern/run_pattern_job.h"
#include "toolkit/window_toolkit.h"

namespace lenvra::desktop {

// Runs one pattern job; run_pattern_job in the program, a stand-in in tests.
using JobRunner =
    std::function<void(const JobRecord& user_pars, const std::string& jobfile, PatternJobContext&)>;

// The pattern program: "Lenvra", Lenvra.log, Lenvra_paths.txt, the form of
// settings(), the job `run_job`, whose finished pattern is shown on the
// preview screen (pattern_preview.h) before its save dialog. A form whose entries were refused is shown
// again (after its job-file dialog) holding what was typed, refused entries
// included, in place of the defaults.
DesktopProgram pattern_program(const JobRunner& run_job);

}  // namespace lenvra::desktop
