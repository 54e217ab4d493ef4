// lenvra-preview: a print seen through its lens sheet, as a picture.
#include <iostream>

#include "cli_common/program_arguments.h"
#include "preview_cli/preview_cli.h"

int main(int argc, char** argv) {
    lenvra::cli::use_utf8_console();
    const auto args = lenvra::cli::program_arguments(argc, argv);
    return lenvra::preview_cli::run_preview_cli(args, std::cout, std::cerr);
}
