// The entry of every test program but the Qt ones (desktop_qt/qt_test_main.cpp):
// the tests' own fonts, then GoogleTest. Test discovery and a test program run
// by hand start here too, without ctest's environment.
#include <gtest/gtest.h>

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <windows.h>
#endif

#include "setup/test_fonts.h"

int main(int argc, char** argv) {
    lenvra::testing::use_test_fonts();
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
#ifdef _WIN32
    // Under Wine a program whose OpenMP workers are still parked sometimes
    // hangs while its libraries are unloaded at exit, after every test has
    // passed; the results are written, so the process ends without that step.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
#endif
    return status;
}
