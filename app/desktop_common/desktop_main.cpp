/*
 * Gathers the start-up environment, runs the program and turns the way it ended into an exit
 * status.
 */
#include "desktop_common/desktop_main.h"

#include <exception>

#include "desktop_common/startup.h"
#include "platform/platform.h"
#include "program_exit/program_exit.h"

namespace lenvra::desktop {

int desktop_main(toolkit::WindowToolkit& tk, const DesktopProgram& program, bool packaged) {
    StartupEnvironment start;
    start.description = platform::platform_description();
    start.env = platform::process_environment();
    start.packaged = packaged;
    try {
        run_desktop_program(tk, start, program);
    } catch (const ProgramExit& exit) {
        // No box here: run_job_loop, for one, shows its own before throwing ProgramExit{0}, which
        // comes out as status 0.
        return exit.status;
    } catch (const std::exception& e) {
        tk.show_error("Error", program.name + " could not start: " + e.what(), nullptr);
        return 1;
    }
    return 0;
}

}  // namespace lenvra::desktop
