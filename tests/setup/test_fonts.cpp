// The tests' font configuration, made at configure time in the build folder.
#include "setup/test_fonts.h"

#include <cstdlib>

namespace lenvra::testing {

void use_test_fonts() {
#if defined(LENVRA_TEST_FONTCONFIG_FILE) && !defined(_WIN32)
    // Always ours: a configuration from the environment would bring the
    // machine's fonts back.
    ::setenv("FONTCONFIG_FILE", LENVRA_TEST_FONTCONFIG_FILE, 1);
#endif
}

}  // namespace lenvra::testing
