// Lenvra, the desktop program: no command line, no environment variables of
// its own; it starts with its window.
//
// A build made with -DLENVRA_PACKAGED=ON is the packaged application and
// logs to Lenvra.log in the per-user data folder; any other build is a
// development run and logs to standard error.
#include <QApplication>
#include <exception>

#include "desktop_common/startup.h"
#include "pattern_desktop/pattern_program.h"
#include "pattern/run_pattern_job.h"
#include "program_exit/program_exit.h"
#include "toolkit/qt/qt_toolkit.h"

#ifndef LENVRA_PACKAGED
#define LENVRA_PACKAGED 0
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program ends when its job loop returns, not when a window closes.
    app.setQuitOnLastWindowClosed(false);
    lenvra::toolkit::qt::QtToolkit tk;

    lenvra::desktop::StartupEnvironment start;
    start.description = lenvra::platform::platform_description();
    start.env = lenvra::platform::process_environment();
    start.packaged = LENVRA_PACKAGED != 0;
    try {
        lenvra::desktop::run_desktop_program(tk, start, lenvra::desktop::pattern_program(lenvra::run_pattern_job));
    } catch (const lenvra::ProgramExit& exit) {
        return exit.status;
    } catch (const std::exception& e) {
        // Before the job loop (data folder, log file, paths file): nothing is
        // logged yet, so the user has to hear of it.
        tk.show_error("Error", std::string("Lenvra could not start: ") + e.what(), nullptr);
        return 1;
    }
    return 0;
}
