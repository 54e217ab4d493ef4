// lenvra-interlace: interlaces a numbered image sequence under a lens sheet
// from a job file, without any window.
//
//   lenvra-interlace JOBFILE -o OUT.tif [--geometry] [--quiet] [--keep-direction]
//
// Exit status: 0 done, 1 the job was refused or failed (the message on
// standard error), 2 the command line is wrong.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace lenvra::interlace_cli {

inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsageError = 2;

// `args` are the arguments after the program name.
int run_interlace_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lenvra::interlace_cli
