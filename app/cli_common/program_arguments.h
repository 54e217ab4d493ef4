// The command line and the console of a command-line program, in UTF-8.
#pragma once

#include <string>
#include <vector>

namespace lenvra::cli {

// The program's arguments after its own name, as UTF-8. On Windows they are
// read as the wide command line (CommandLineToArgvW of GetCommandLineW):
// argv holds them in the ANSI code page, where a Greek, Cyrillic or Japanese
// file name arrives as "?". Elsewhere argv's bytes pass unchanged.
std::vector<std::string> program_arguments(int argc, char** argv);

// Makes the console show the program's UTF-8 output as UTF-8 (Windows; a
// no-op elsewhere, where the terminal already does).
void use_utf8_console();

}  // namespace lenvra::cli
