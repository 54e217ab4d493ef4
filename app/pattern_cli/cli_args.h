// The command line of lenvra-pattern.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace lenvra::cli {

inline constexpr const char* kUsage =
    "usage: lenvra-pattern JOBFILE -o OUT.tif [--date DD/MM/YYYY] [--compress deflate|lzw|none] [--geometry] "
    "[--quiet] [--timings]";

struct CliOptions {
    std::string jobfile;
    std::string output;   // -o / --output; not needed with --geometry
    std::string date;     // the header's date; empty: today
    std::string compress = "none";  // the TIFF's strips: "none", "deflate" or "lzw"
    bool geometry = false;  // print the derived values as JSON, write no image
    bool quiet = false;     // no progress lines
    bool timings = false;   // each stage's wall time on standard error
};

// The options to run with, or the exit status when the command line has
// been answered: --help and --version (0, written to `out`), or an error
// naming the option with the usage line (2, written to `err`): an unknown
// option, a missing or second job file, an option without its value, an
// empty name, no -o (unless --geometry), a date that is not a real day
// written DD/MM/YYYY, a compression other than deflate, lzw or none. A
// repeated option takes its last value.
struct ParsedArgs {
    CliOptions options;
    std::optional<int> exit_status;
};
ParsedArgs parse_cli_args(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// "05/03/2024": two-digit day and month, four-digit year, a day that exists.
bool valid_date(const std::string& text);

}  // namespace lenvra::cli
