// lenvra-interlace: interlaces a numbered image sequence under a lens sheet
// from a job file, without any window.
//
//   lenvra-interlace JOBFILE -o OUT.tif [--compress deflate|lzw|none] [--geometry] [--quiet]
//                    [--keep-direction]
//
// Exit status: 0 done, 1 the job was refused or failed (the message on
// standard error), 2 the command line is wrong.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli_common/exit_status.h"

namespace lenvra::interlace_cli {

using cli::kDone;
using cli::kFailed;
using cli::kUsageError;

// `args` are the arguments after the program name; `err_is_terminal`: the
// progress is shown on one line updated in place.
int run_interlace_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      bool err_is_terminal = false);

}  // namespace lenvra::interlace_cli
