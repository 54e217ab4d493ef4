/*
 * Answers a toolkit's dialogs without a window: messages go to the error stream, and a save dialog
 * gets the output name held since construction. Two flags carry state between calls, one recording
 * that an error was shown, the other that the save name has been given out.
 */
#include "cli_common/headless_toolkit.h"

#include <utility>

#include "toolkit/toolkit_rules.h"

namespace lenvra::cli {

HeadlessToolkit::HeadlessToolkit(std::string output, std::ostream& err, ProgressDisplay& progress)
    : output_(std::move(output)), err_(err), progress_(progress) {}

void HeadlessToolkit::show_error(const std::string& title, const std::string& text, const void*) {
    progress_.end_line();
    err_ << title << ": " << text << '\n' << std::flush;
    error_shown_ = true;
}

// Unlike show_error, this leaves error_shown_ as it is.
void HeadlessToolkit::show_info(const std::string& title, const std::string& text, toolkit::Icon,
                                const void*) {
    progress_.end_line();
    err_ << title << ": " << text << '\n' << std::flush;
}

// The answer is No even when the caller preselects Yes.
bool HeadlessToolkit::ask_yes_no(const std::string&, const std::string&, toolkit::Icon, const void*,
                                 toolkit::Answer) {
    return false;
}

std::string HeadlessToolkit::open_file(const toolkit::FileDialog&) { return ""; }

std::string HeadlessToolkit::save_file(const toolkit::FileDialog& options) {
    // The command line names one output: a second dialog is a cancel.
    if (save_answered_) return "";
    // Set even when output_ is empty, so the first call uses up the answer either way.
    save_answered_ = true;
    if (options.defaultextension.empty()) return output_;
    return toolkit::add_default_extension(output_, options.defaultextension);
}

std::string HeadlessToolkit::choose_folder(const toolkit::FileDialog&) { return ""; }

}  // namespace lenvra::cli
