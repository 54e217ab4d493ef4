// lenvra-pattern: the pitch-test pattern of a job file, without any window.
#include <iostream>
#include <string>
#include <vector>

#include "pattern_cli/pattern_cli.h"
#include "cli_common/progress_display.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return lenvra::pattern_cli::run_pattern_cli(args, std::cout, std::cerr, lenvra::cli::stderr_is_terminal());
}
