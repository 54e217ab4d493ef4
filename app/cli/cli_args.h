// The command line of lenvra-pattern.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace lenvra::cli {

inline constexpr const char* kUsage =
    "usage: lenvra-pattern JOBFILE -o OUT.tif [--date DD/MM/YYYY] [--compress deflate|lzw|none] [--geometry] [--quiet] "
    "[--timings]";

struct CliOptions {
    std::string jobfile;
    std::string output;   // -o / --output; not needed with --geometry
    std::string date;     // the header's date; empty: today
    std::string compress = "none";  // the TIFF's strips: "none", "deflate" or "lzw"
    bool geometry = false;  // print the derived values as JSON, write no image
    bool quiet = false;     // no progress lines
    bool timings = false;   // each stage's wall time on standard error
    bool help = false;
};

// A command line that cannot be run; the message says why.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses the arguments after the program name. Throws UsageError for an
// unknown option, a missing or repeated job file, an option without its
// value, a compression other than deflate, lzw or none, a missing -o (unless --geometry or --help) or a date that is not a
// real day written DD/MM/YYYY.
CliOptions parse_cli_args(const std::vector<std::string>& args);

// "05/03/2024": two-digit day and month, four-digit year, a day that exists.
bool valid_date(const std::string& text);

}  // namespace lenvra::cli
