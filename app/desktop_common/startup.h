// A desktop program's start: the main window (invisible at first), the
// platform tag, the per-user data folder, the log, then the job loop; the
// main window is destroyed when the loop returns.
#pragma once

#include <filesystem>
#include <string>

#include <spdlog/sinks/sink.h>

#include "desktop_common/job_loop.h"
#include "platform/platform.h"
#include "toolkit/window_toolkit.h"

namespace lenvra::desktop {

// The maker and the product, whose per-user data folder every Lenvra
// program shares.
inline constexpr const char* kVendor = "Orvanta";
inline constexpr const char* kSoftname = "Lenvra";

// What the start needs from outside; the program fills it from the platform
// and the build, tests from temporary folders.
struct StartupEnvironment {
    std::string description;      // the platform's description text
    platform::Environment env;    // where the per-user data folder is found
    bool packaged = false;        // packaged application: log to the file
    spdlog::sink_ptr console;     // development runs' log; nullptr: standard error
};

// The per-user data folder: the platform's application-data folder for
// "Orvanta", then "Lenvra".
std::filesystem::path user_data_folder(const std::string& OS, const platform::Environment& env);

// Runs the start-up steps of `program` and its job loop. Throws
// ProgramExit{0} when the platform is not recognised (after its box), and the
// failures before the loop (data folder, log file, paths file) as they are.
void run_desktop_program(toolkit::WindowToolkit& tk, const StartupEnvironment& start,
                         const DesktopProgram& program);

}  // namespace lenvra::desktop
