// lenvra-read-pitch: the lens pitch read from a photo of a printed pitch test.
#include <iostream>

#include "cli_common/program_arguments.h"
#include "pattern_readpitch_cli/read_pitch_cli.h"

int main(int argc, char** argv) {
    lenvra::cli::use_utf8_console();
    const auto args = lenvra::cli::program_arguments(argc, argv);
    return lenvra::readpitch::run_read_pitch_cli(args, std::cout, std::cerr);
}
