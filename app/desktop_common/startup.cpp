/*
 * Brings a desktop program up and hands control to its job loop. The window is made transparent
 * before set_root shows it, and the data folder is created before the log and the paths file are
 * placed in it.
 */
#include "desktop_common/startup.h"

#include "desktop_common/program_log.h"
#include "desktop_common/window_placement.h"

namespace lenvra::desktop {

std::filesystem::path user_data_folder(const std::string& OS, const platform::Environment& env) {
    return platform::app_data_folder(OS, kVendor, env) / kSoftname;
}

void run_desktop_program(toolkit::WindowToolkit& tk, const StartupEnvironment& start,
                         const DesktopProgram& program) {
    auto root = tk.create_main_window();
    root->set_opacity(0);
    set_root(*root, program.width, program.height, program.name);

    const std::string OS = platform::platform_tag(start.description);

    const std::filesystem::path user_data = user_data_folder(OS, start.env);
    std::filesystem::create_directories(user_data);
    const std::filesystem::path logfile = user_data / program.log_name;
    const std::filesystem::path paths_file = user_data / program.paths_name;

    // A run that is not packaged logs to start.console, and logfile is then left unused.
    const bool script = !start.packaged;
    auto log = make_program_log(script, logfile, start.console);

    run_job_loop(tk, *root, OS, script, program, log, paths_file);
    // Reached only when the loop returns; an exception passes it by.
    root->destroy();
}

}  // namespace lenvra::desktop
