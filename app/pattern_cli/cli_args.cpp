/*
 * Turns the pattern program's argument list into a CliOptions, or into an exit status when the
 * command line has already been answered. parse_cli_args binds options to fields of its own
 * result, so the one parse call both checks and stores the values, running the validators defined
 * before it. The rule that spans two options, an output name unless --geometry is given, is tested
 * after that call.
 */
#include "pattern_cli/cli_args.h"

#include <cctype>

#include "cli_common/command_line.h"
#include "files/quoted_text.h"

namespace lenvra::cli {

namespace {

// Century years are leap only when 400 divides them: 2000 is, 1900 is not.
bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, because month - 1 indexes the table.
int days_in_month(int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : days[month - 1];
}

// CLI11 validators: the error text, or "" for a good value.
CLI::Validator not_empty(const std::string& what) {
    // The lambda keeps its own copy of `what`, since the validator runs during the parse, after
    // this call has returned.
    return CLI::Validator([what](std::string& value) { return value.empty() ? what + " is empty" : std::string(); },
                          "");
}

// An empty date fails here too, so an empty CliOptions::date after the parse means that --date was
// not given.
const CLI::Validator date_check(
    [](std::string& value) {
        return valid_date(value) ? std::string() : quote_text(value) + " is not a date DD/MM/YYYY";
    },
    "");

}  // namespace

bool valid_date(const std::string& text) {
    // The length is tested first, so that the fixed positions read here and below exist.
    if (text.size() != 10 || text[2] != '/' || text[5] != '/') return false;
    // With digits at all these places, std::stoi below cannot throw or meet a sign or a space.
    for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    const int day = std::stoi(text.substr(0, 2));
    const int month = std::stoi(text.substr(3, 2));
    const int year = std::stoi(text.substr(6, 4));
    // The month is tested before days_in_month indexes its table by it. 31/04/2024 fails, as April
    // gives 30; 29/02/2024 passes.
    return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(month, year);
}

ParsedArgs parse_cli_args(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ParsedArgs parsed;
    CliOptions& o = parsed.options;
    CommandLine line("lenvra-pattern",
                     "Makes the pitch-test pattern of a job file as an 8-bit grey TIFF at the printing "
                     "density, without any window.",
                     kUsage);
    CLI::App& app = line.app();
    app.add_option("JOBFILE", o.jobfile,
                   wrap_words("the job file: \"name:value\" lines as the desktop program saves them (ppi, "
                              "fw, fh, marginh, lpic, scale, comment, Mode, Theme); missing lines take the "
                              "form's defaults, and the values are checked against the form's ranges"))
        ->required()
        ->option_text(" ")
        ->check(not_empty("the job file name"));
    app.add_option("-o,--output", o.output,
                   wrap_words("the TIFF file to write (\".tif\" is added to a name without extension); it "
                              "is checked before the work starts, and an existing file is replaced only "
                              "when the new one is complete"))
        ->option_text("OUT.tif")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
        ->check(not_empty("the output file name"));
    app.add_option("--date", o.date, wrap_words("the date in the pattern's header (default: today)"))
        ->option_text("DD/MM/YYYY")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
        ->check(date_check);
    app.add_option("--compress", o.compress,
                   wrap_words("the TIFF's strips: \"none\" (the default), or compressed with \"deflate\" or "
                              "\"lzw\", which image editors and RIPs read alike; the pattern's long runs of "
                              "black and white make compressed files a small part of the size"))
        ->option_text("deflate|lzw|none")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
        ->check(CLI::IsMember({"deflate", "lzw", "none"}));
    app.add_flag("--geometry", o.geometry,
                 wrap_words("print the job's derived values and image sizes as JSON on standard output "
                            "and write no image (-o is not needed)"));
    app.add_flag("--quiet", o.quiet,
                 wrap_words("no progress on standard error (by default each stage is named: on a "
                            "terminal on one line updated in place, elsewhere on a line of its own)"));
    app.add_flag("--timings", o.timings, wrap_words("each stage's wall time on standard error"));

    parsed.exit_status = line.parse(args, out, err);
    // An answered line, such as --help, keeps its status. not_empty refuses an empty name, so an
    // empty output here means that -o was absent.
    if (!parsed.exit_status && o.output.empty() && !o.geometry)
        parsed.exit_status = line.usage_error("-o,--output is required (unless --geometry)", err);
    return parsed;
}

}  // namespace lenvra::cli
