#include "cli_common/command_line.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "cli_common/exit_status.h"
#include "job/program_version.h"

namespace lenvra::cli {

namespace {

// CLI11's help with the program's own usage line first, in place of its
// generic "Usage: NAME [OPTIONS] ..." line, and the description under it.
class UsageFormatter : public CLI::Formatter {
public:
    explicit UsageFormatter(std::string usage) : usage_(std::move(usage)) {}
    std::string make_description(const CLI::App*) const override { return ""; }
    std::string make_usage(const CLI::App* app, std::string) const override {
        return usage_ + "\n\n" + app->get_description() + "\n";
    }

private:
    std::string usage_;
};

}  // namespace

std::string wrap_words(const std::string& text, std::size_t width) {
    std::string out;
    std::size_t line = 0;  // characters on the current line
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', i);
        if (start == std::string::npos) break;
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::size_t length = end - start;
        if (line > 0 && line + 1 + length > width) {
            out += '\n';
            line = 0;
        } else if (line > 0) {
            out += ' ';
            ++line;
        }
        out.append(text, start, length);
        line += length;
        i = end;
    }
    return out;
}

CommandLine::CommandLine(std::string name, const std::string& description, std::string usage)
    : name_(std::move(name)), usage_(std::move(usage)), app_(wrap_words(description, 79), name_) {
    app_.formatter(std::make_shared<UsageFormatter>(usage_));
    app_.get_formatter()->column_width(kHelpOptionColumn);
    app_.set_help_flag("-h,--help", "print this help and exit");
    app_.set_version_flag("--version", name_ + " " + program_version(), "print the version and exit");
    app_.footer(kExitStatusHelp);
}

std::optional<int> CommandLine::parse(const std::vector<std::string>& args, std::ostream& out,
                                      std::ostream& err) {
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app_.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app_.help();
        return kDone;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << '\n';
        return kDone;
    } catch (const CLI::RequiredError& e) {
        // CLI11 checks what is missing before what is unknown: "--colour"
        // alone would be told that JOBFILE is required. The unknown
        // argument is the likelier mistake, so it is named first.
        const std::vector<std::string> unknown = app_.remaining();
        if (!unknown.empty()) return usage_error(CLI::ExtrasError(unknown).what(), err);
        return usage_error(e.what(), err);
    } catch (const CLI::ParseError& e) {
        return usage_error(e.what(), err);
    }
    return std::nullopt;
}

int CommandLine::usage_error(const std::string& message, std::ostream& err) const {
    err << name_ << ": " << message << '\n' << usage_ << '\n' << "Run " << name_ << " --help for more.\n";
    return kUsageError;
}

}  // namespace lenvra::cli
