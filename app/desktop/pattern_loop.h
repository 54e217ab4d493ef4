// The pattern program's job loop: the shared loop with the pattern's form,
// its remembered folders ("job", "out"), its 300 x 500 window and the pattern
// job, whose refusal ends the loop after its own box.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <spdlog/logger.h>

#include "desktop/job_loop.h"
#include "getjob/job_values.h"
#include "pattern/run_pattern_job.h"
#include "toolkit/window_toolkit.h"

namespace lenvra::desktop {

inline constexpr const char* kSoftname = "Lenvra";
inline constexpr const char* kVendor = "Orvanta";

// Runs one pattern job; run_pattern_job in the program, a stand-in in tests.
using JobRunner =
    std::function<void(const JobRecord& user_pars, const std::string& jobfile, PatternJobContext&)>;

struct JobLoopServices {
    std::filesystem::path paths_file;
    std::shared_ptr<spdlog::logger> log;
    JobRunner run_job;
};

// The pattern program: "Lenvra", Lenvra.log, Lenvra_paths.txt, the form of
// settings(), the job `run_job`.
DesktopProgram pattern_program(const JobRunner& run_job);

// The loop of the pattern program (run_job_loop with pattern_program()).
void calibrate(toolkit::WindowToolkit& tk, toolkit::Window& root, const std::string& OS, bool script,
               const JobLoopServices& services);

}  // namespace lenvra::desktop
