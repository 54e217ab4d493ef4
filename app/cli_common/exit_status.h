// Exit statuses of the command-line programs, the same for every program.
#pragma once

namespace lenvra::cli {

inline constexpr int kDone = 0;        // the job is done
inline constexpr int kFailed = 1;      // the job was refused or failed; the message says why
inline constexpr int kUsageError = 2;  // the command line is wrong

// The exit statuses as --help lists them.
inline constexpr const char* kExitStatusHelp =
    "Exit status:\n"
    "  0  done\n"
    "  1  the job was refused or failed (the message is on standard error)\n"
    "  2  the command line is wrong (unknown option, missing or bad value)";

}  // namespace lenvra::cli
