// Lenvra Interlace, the desktop interlacing program; it starts with its
// window. A build made with -DLENVRA_PACKAGED=ON logs to
// Lenvra_interlace.log in the per-user data folder; any other build logs to
// standard error.
#include <QApplication>
#include <exception>

#include "interlace_desktop/interlace_program.h"
#include "program_exit/program_exit.h"
#include "toolkit/qt/qt_toolkit.h"

#ifndef LENVRA_PACKAGED
#define LENVRA_PACKAGED 0
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);  // the program ends when its loop returns
    lenvra::toolkit::qt::QtToolkit tk;

    lenvra::desktop::StartupEnvironment start;
    start.description = lenvra::platform::platform_description();
    start.env = lenvra::platform::process_environment();
    start.packaged = LENVRA_PACKAGED != 0;
    try {
        lenvra::interlace_desktop::run_interlace_program(tk, start);
    } catch (const lenvra::ProgramExit& exit) {
        return exit.status;
    } catch (const std::exception& e) {
        tk.show_error("Error", std::string("Lenvra Interlace could not start: ") + e.what(), nullptr);
        return 1;
    }
    return 0;
}
