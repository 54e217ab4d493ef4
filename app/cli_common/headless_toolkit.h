// The toolkit of the command-line program: no windows. Status texts become
// progress lines and error boxes messages on standard error, the save dialog
// answers with the output path given on the command line, the other dialogs
// are cancelled and questions answered No.
#pragma once

#include <ostream>
#include <string>

#include "cli_common/progress_display.h"
#include "toolkit/toolkit.h"

namespace lenvra::cli {

class HeadlessToolkit : public toolkit::Toolkit {
public:
    // `output`: the answer of the first save dialog ("" cancels it). A
    // second save dialog means the first name could not be written (its
    // error box has said why): it is cancelled, since the command line has
    // no other name to offer. A name
    // without an extension gets the dialog's default extension, as in a
    // desktop save dialog. Messages end `progress`'s open line first.
    HeadlessToolkit(std::string output, std::ostream& err, ProgressDisplay& progress);

    void show_error(const std::string& title, const std::string& text, const void* parent) override;
    void show_info(const std::string& title, const std::string& text, toolkit::Icon icon,
                   const void* parent) override;
    bool ask_yes_no(const std::string& title, const std::string& text, toolkit::Icon icon, const void* parent,
                    toolkit::Answer preselected = toolkit::Answer::Yes) override;
    std::string open_file(const toolkit::FileDialog& options) override;
    std::string save_file(const toolkit::FileDialog& options) override;
    std::string choose_folder(const toolkit::FileDialog& options) override;

    // Whether an error box has been shown (its message is then on standard error).
    bool error_shown() const { return error_shown_; }

private:
    std::string output_;
    std::ostream& err_;
    ProgressDisplay& progress_;
    bool error_shown_ = false;
    bool save_answered_ = false;
};

// Progress lines are written at once: a forced redraw has nothing to do.
class NoWindowFrame : public toolkit::Frame {
public:
    void redraw_now() override {}
};

}  // namespace lenvra::cli
