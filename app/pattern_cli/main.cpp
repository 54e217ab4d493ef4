// lenvra-pattern: the pitch-test pattern of a job file, without any window.
#include <iostream>

#include "pattern_cli/pattern_cli.h"
#include "cli_common/program_arguments.h"
#include "cli_common/progress_display.h"

int main(int argc, char** argv) {
    lenvra::cli::use_utf8_console();
    const auto args = lenvra::cli::program_arguments(argc, argv);
    return lenvra::pattern_cli::run_pattern_cli(args, std::cout, std::cerr, lenvra::cli::stderr_is_terminal());
}
