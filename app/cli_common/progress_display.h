// The progress of a command-line job on standard error: the status texts
// that a window shows in its status label.
//
// On a terminal each new text replaces the one before on a single line
// (carriage return, then clear to the end of the line), and the line is
// ended before any other message and when the job is over. Elsewhere (a
// file, a pipe, a log) each text is a line of its own, as before. Quiet
// shows nothing.
#pragma once

#include <ostream>
#include <string>

#include "toolkit/toolkit.h"

namespace lenvra::cli {

enum class ProgressStyle {
    quiet,     // nothing
    lines,     // one line per text
    in_place,  // one line on a terminal, rewritten in place
};

// Whether standard error is a terminal that understands the clearing
// sequence (not TERM=dumb).
bool stderr_is_terminal();

// Nothing if quiet, else in place on a terminal and lines elsewhere.
inline ProgressStyle progress_style(bool quiet, bool terminal) {
    return quiet ? ProgressStyle::quiet : terminal ? ProgressStyle::in_place : ProgressStyle::lines;
}

class ProgressDisplay : public toolkit::TextVar {
public:
    ProgressDisplay(std::ostream& err, ProgressStyle style) : err_(err), style_(style) {}
    std::string get() const override { return text_; }
    void set(const std::string& text) override;

    // Ends a line rewritten in place, so that what is written next starts on
    // a line of its own. Call before any other output to the stream and when
    // the job is over; does nothing when no line is open.
    void end_line();

private:
    std::ostream& err_;
    ProgressStyle style_;
    std::string text_;
    bool line_open_ = false;
};

}  // namespace lenvra::cli
