// Lenvra Interlace, the desktop interlacing program; it starts with its
// window. A build made with -DLENVRA_PACKAGED=ON logs to
// Lenvra_interlace.log in the per-user data folder; any other build logs to
// standard error.
#include <QApplication>

#include "desktop_common/desktop_main.h"
#include "interlace_desktop/interlace_program.h"
#include "pitch_reading_common/pitch_test_photo.h"
#include "toolkit/qt/qt_toolkit.h"

#ifndef LENVRA_PACKAGED
#define LENVRA_PACKAGED 0
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);  // the program ends when its loop returns
    lenvra::toolkit::qt::QtToolkit tk;
    // The lens pitch read from a photo with lenvra-read-pitch's own reading.
    return lenvra::desktop::desktop_main(
        tk, lenvra::interlace_desktop::interlace_program({}, lenvra::pitchreading::read_pitch_test_photo),
        LENVRA_PACKAGED != 0);
}
