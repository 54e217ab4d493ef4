// lenvra-pattern: makes the pitch-test pattern of a job file without any
// window.
//
//   lenvra-pattern JOBFILE -o OUT.tif [--date DD/MM/YYYY] [--compress deflate|lzw|none]
//                  [--geometry] [--quiet] [--timings]
//
// The job file is read as the job form reads it (defaults for missing lines)
// and checked with the form's ranges and messages. Options, messages and
// exit statuses as every image job program has them (image_job_program.h).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace lenvra::pattern_cli {

inline constexpr const char* kUsage =
    "usage: lenvra-pattern JOBFILE -o OUT.tif [--date DD/MM/YYYY] [--compress deflate|lzw|none] [--geometry] "
    "[--quiet] [--timings]";

// `args` are the arguments after the program name. When `err_is_terminal`,
// the progress is one line rewritten in place rather than a line per stage.
int run_pattern_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    bool err_is_terminal = false);

}  // namespace lenvra::pattern_cli
