// lenvra-pattern: makes the pitch-test pattern of a job file without any
// window.
//
//   lenvra-pattern JOBFILE -o OUT.tif [--date DD/MM/YYYY] [--geometry] [--quiet] [--timings]
//
// The job file is read as the job form reads it (defaults for missing lines)
// and checked with the form's ranges and messages. Exit status
// (exit_status.h): 0 done, 1 the job was refused or failed (the message on
// standard error), 2 the command line is wrong (with the usage line).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace lenvra::cli {

// `args` are the arguments after the program name. When `err_is_terminal`,
// the progress is one line rewritten in place rather than a line per stage.
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            bool err_is_terminal = false);

}  // namespace lenvra::cli
