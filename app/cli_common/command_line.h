// What every command-line program shares in reading its command line:
// --help describing each option and the exit statuses, --version, and
// errors that name the option, on standard error with the usage line and
// exit status 2. Parsing is CLI11's.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace lenvra::cli {

// A program's command line: `name` as it is run, a one-line `description`,
// and the `usage` line shown at the top of --help and after every error
// ("usage: lenvra-pattern JOBFILE -o OUT.tif [...]").
class CommandLine {
public:
    CommandLine(std::string name, const std::string& description, std::string usage);

    // The program's options are added here.
    CLI::App& app() { return app_; }
    const std::string& usage() const { return usage_; }

    // Parses `args` (the arguments after the program name). Returns nothing
    // when the program is to run with the values parsed; otherwise the exit
    // status after writing what was asked: --help or --version to `out`
    // (kDone), or the error, naming the option, and the usage line to `err`
    // (kUsageError).
    std::optional<int> parse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

    // Writes a usage error found after parsing (a combination of options
    // that does not go together) like those found while parsing.
    int usage_error(const std::string& message, std::ostream& err) const;

private:
    std::string name_;
    std::string usage_;
    CLI::App app_;
};

// The width of the option column in --help; descriptions start after it.
inline constexpr std::size_t kHelpOptionColumn = 26;

// `text` broken at blanks into lines of at most `width` characters, joined
// by "\n" (CLI11 indents each continuation line to the description column).
// A word longer than `width` stands on a line of its own.
std::string wrap_words(const std::string& text, std::size_t width = 80 - kHelpOptionColumn);

}  // namespace lenvra::cli
