// The entry of every test program but the Qt ones (desktop_qt/qt_test_main.cpp):
// the tests' own fonts, then GoogleTest. Test discovery and a test program run
// by hand start here too, without ctest's environment.
#include <gtest/gtest.h>

#include "setup/test_fonts.h"

int main(int argc, char** argv) {
    lenvra::testing::use_test_fonts();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
