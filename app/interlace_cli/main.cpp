// lenvra-interlace: a numbered image sequence interlaced for a lens sheet,
// from a job file, without any window.
#include <iostream>

#include "interlace_cli/interlace_cli.h"
#include "cli_common/program_arguments.h"
#include "cli_common/progress_display.h"

int main(int argc, char** argv) {
    lenvra::cli::use_utf8_console();
    const auto args = lenvra::cli::program_arguments(argc, argv);
    return lenvra::interlace_cli::run_interlace_cli(args, std::cout, std::cerr, lenvra::cli::stderr_is_terminal());
}
