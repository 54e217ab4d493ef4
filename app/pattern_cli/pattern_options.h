// The options lenvra-pattern adds to those of every image job program.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

namespace lenvra::pattern_cli {

struct PatternOptions {
    std::string date;               // the header's date; empty: today
    bool timings = false;           // each stage's wall time on standard error
};

// --date, taking its last value when repeated. An empty job file or output
// name and a date that is not a real day written DD/MM/YYYY are usage errors
// naming the option.
void add_pattern_job_options(CLI::App& app, PatternOptions& o);

// --timings.
void add_pattern_run_options(CLI::App& app, PatternOptions& o);

// "05/03/2024": two-digit day and month, four-digit year, a day that exists.
bool valid_date(const std::string& text);

}  // namespace lenvra::pattern_cli
