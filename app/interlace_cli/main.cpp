// lenvra-interlace: a numbered image sequence interlaced for a lens sheet,
// from a job file, without any window.
#include <iostream>
#include <string>
#include <vector>

#include "interlace_cli/interlace_cli.h"
#include "cli_common/progress_display.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return lenvra::interlace_cli::run_interlace_cli(args, std::cout, std::cerr, lenvra::cli::stderr_is_terminal());
}
