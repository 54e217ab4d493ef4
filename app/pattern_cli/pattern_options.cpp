/*
 * Adds the pattern program's own options and checks to a CLI11 app that already holds JOBFILE and
 * --output, and decides whether a text is a real calendar day. The checks run during parsing and
 * accept a value by returning an empty string. Parsed values are written straight into the
 * caller's PatternOptions, which must therefore outlive the parse.
 */
#include "pattern_cli/pattern_options.h"

#include <cctype>

#include "cli_common/command_line.h"
#include "files/quoted_text.h"

namespace lenvra::pattern_cli {

namespace {

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month indexes the table, so it must be 1 to 12; valid_date tests it before calling.
int days_in_month(int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : days[month - 1];
}

// CLI11 validators: the error text, or "" for a good value.
CLI::Validator not_empty(const std::string& what) {
    return CLI::Validator([what](std::string& value) { return value.empty() ? what + " is empty" : std::string(); },
                          "");
}

const CLI::Validator date_check(
    [](std::string& value) {
        return valid_date(value) ? std::string() : quote_text(value) + " is not a date DD/MM/YYYY";
    },
    "");

}  // namespace

bool valid_date(const std::string& text) {
    if (text.size() != 10 || text[2] != '/' || text[5] != '/') return false;
    for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    // Only digits reach std::stoi, so it cannot throw. 29/02/2023 gets this far but fails below,
    // as February 2023 has 28 days.
    const int day = std::stoi(text.substr(0, 2));
    const int month = std::stoi(text.substr(3, 2));
    const int year = std::stoi(text.substr(6, 4));
    return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(month, year);
}

void add_pattern_job_options(CLI::App& app, PatternOptions& o) {
    // get_option throws when the app lacks the option, so the shared options must be added first.
    app.get_option("JOBFILE")->check(not_empty("the job file name"));
    app.get_option("--output")->check(not_empty("the output file name"));
    app.add_option("--date", o.date, cli::wrap_words("the date in the pattern's header (default: today)"))
        ->option_text("DD/MM/YYYY")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
        ->check(date_check);
}

void add_pattern_run_options(CLI::App& app, PatternOptions& o) {
    app.add_flag("--timings", o.timings, cli::wrap_words("each stage's wall time on standard error"));
}

}  // namespace lenvra::pattern_cli
