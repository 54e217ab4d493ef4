// The Qt tests' entry: one QApplication on the offscreen platform (unless
// the environment names another, to watch the tests on a display), with the
// tests' own fonts. Qt's own settings (the file dialog's history) go to a
// temporary folder, never to the user's configuration.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>
#include <cstdlib>

#include "setup/test_fonts.h"

int main(int argc, char** argv) {
    lenvra::testing::use_test_fonts();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir user_folders;
    if (!user_folders.isValid()) return 1;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
        setenv(name, user_folders.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
