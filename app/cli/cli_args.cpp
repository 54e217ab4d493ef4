/*
 * Turns the argument list into a CliOptions in one left-to-right pass, throwing UsageError at the
 * first argument it cannot accept. Checks on a single value happen inside the loop; those that
 * need the whole line, a missing job file or output, wait until it ends. A --date value goes
 * through valid_date, which tests the form first and then the calendar.
 */
#include "cli_args.h"

#include <cctype>

#include "files/quoted_text.h"

namespace lenvra::cli {

namespace {

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : days[month - 1];
}

}  // namespace

bool valid_date(const std::string& text) {
    if (text.size() != 10 || text[2] != '/' || text[5] != '/') return false;
    for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    const int day = std::stoi(text.substr(0, 2));
    const int month = std::stoi(text.substr(3, 2));
    const int year = std::stoi(text.substr(6, 4));
    // The month range is tested first because days_in_month indexes its table with month - 1.
    // 29/02/2024 passes here, 29/02/2023 does not.
    return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(month, year);
}

CliOptions parse_cli_args(const std::vector<std::string>& args) {
    CliOptions o;
    bool have_output = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i onto the next argument, so the loop does not read it again as an option. The
        // value is taken even if it starts with a dash: "-o --quiet" names the output "--quiet".
        auto value = [&](const char* what) -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError(a + " needs " + what);
            return args[++i];
        };
        if (a == "-o" || a == "--output") {
            o.output = value("an output file");
            if (o.output.empty()) throw UsageError("the output file name is empty");
            have_output = true;
        } else if (a == "--date") {
            o.date = value("a date DD/MM/YYYY");
            if (!valid_date(o.date)) throw UsageError(quote_text(o.date) + " is not a date DD/MM/YYYY");
        } else if (a == "--compress") {
            o.compress = value("deflate, lzw or none");
            if (o.compress != "deflate" && o.compress != "lzw" && o.compress != "none")
                throw UsageError("--compress takes deflate, lzw or none, not " + quote_text(o.compress));
        } else if (a == "--geometry") {
            o.geometry = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--timings") {
            o.timings = true;
        } else if (a == "-h" || a == "--help") {
            o.help = true;
        } else if (a.size() > 1 && a[0] == '-') {
            throw UsageError("unknown option " + a);
        } else {
            // A lone "-" also lands here, since the option test above needs more than one
            // character.
            if (!o.jobfile.empty()) throw UsageError("only one job file can be given");
            // An empty jobfile stands for "none given yet", so an empty name cannot be stored.
            if (a.empty()) throw UsageError("the job file name is empty");
            o.jobfile = a;
        }
    }
    // Help skips the required-argument checks, but a bad argument anywhere on the line has already
    // thrown.
    if (o.help) return o;
    if (o.jobfile.empty()) throw UsageError("no job file given");
    if (!have_output && !o.geometry) throw UsageError("no output file given (-o OUT.tif)");
    return o;
}

}  // namespace lenvra::cli
