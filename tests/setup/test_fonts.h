// The tests' fonts: a font configuration of their own, so that no test
// depends on the machine's fonts.
#pragma once

namespace lenvra::testing {

// Points fontconfig at the tests' configuration (FONTCONFIG_FILE, made in
// the build folder from fonts.conf.in), which finds only fonts that
// scripts/install-deps.sh installs: call before anything looks a font up
// (fontconfig reads its configuration once). The programs the tests start
// inherit it. Nothing to do where fontconfig is not used.
void use_test_fonts();

}  // namespace lenvra::testing
