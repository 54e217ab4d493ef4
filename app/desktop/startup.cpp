/*
 * Prepares what the job loop needs and then runs it: a main window, the platform tag, a per-user
 * data folder, and a log. The loop gets the paths file and the log through its services, and the
 * window is destroyed once it returns.
 */
#include "desktop/startup.h"

#include "desktop/program_log.h"
#include "desktop/window_placement.h"

namespace lenvra::desktop {

std::filesystem::path user_data_folder(const std::string& OS, const platform::Environment& env) {
    return platform::app_data_folder(OS, kVendor, env) / kSoftname;
}

void run_program(toolkit::WindowToolkit& tk, const StartupEnvironment& start) {
    auto root = tk.create_main_window();
    // Fully transparent at first, so the empty window is not seen during the steps below.
    root->set_opacity(0);
    set_root(*root, 300, 500);

    const std::string OS = platform::platform_tag(start.description);

    const std::filesystem::path user_data = user_data_folder(OS, start.env);
    // Must come before the log and paths files are used inside it; an existing folder is no error.
    std::filesystem::create_directories(user_data);
    const std::filesystem::path logfile = user_data / (std::string(kSoftname) + ".log");
    const std::filesystem::path paths_file = user_data / (std::string(kSoftname) + "_paths.txt");

    const bool script = !start.packaged;
    auto log = make_program_log(script, logfile, start.console);

    calibrate(tk, *root, OS, script, {paths_file, log, start.run_job});
    root->destroy();
}

}  // namespace lenvra::desktop
