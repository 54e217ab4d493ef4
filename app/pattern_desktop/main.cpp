// Lenvra, the desktop program: no command line, no environment variables of
// its own; it starts with its window.
//
// A build made with -DLENVRA_PACKAGED=ON is the packaged application and
// logs to Lenvra.log in the per-user data folder; any other build is a
// development run and logs to standard error.
#include <QApplication>

#include "desktop_common/desktop_main.h"
#include "pattern_desktop/pattern_program.h"
#include "toolkit/qt/qt_toolkit.h"

#ifndef LENVRA_PACKAGED
#define LENVRA_PACKAGED 0
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The program ends when its job loop returns, not when a window closes.
    app.setQuitOnLastWindowClosed(false);
    lenvra::toolkit::qt::QtToolkit tk;
    return lenvra::desktop::desktop_main(tk, lenvra::desktop::pattern_program(lenvra::run_pattern_job),
                                         LENVRA_PACKAGED != 0);
}
