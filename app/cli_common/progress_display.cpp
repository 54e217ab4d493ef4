#include "cli_common/progress_display.h"

#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace lenvra::cli {

bool stderr_is_terminal() {
#ifdef _WIN32
    const bool terminal = ::_isatty(2) != 0;
#else
    const bool terminal = ::isatty(2) != 0;
#endif
    const char* term = std::getenv("TERM");
    const bool dumb = term != nullptr && std::strcmp(term, "dumb") == 0;
    return terminal && !dumb;
}

void ProgressDisplay::set(const std::string& text) {
    text_ = text;
    switch (style_) {
        case ProgressStyle::quiet:
            return;
        case ProgressStyle::lines:
            err_ << text << '\n' << std::flush;
            return;
        case ProgressStyle::in_place:
            // Back to the start of the line and clear it: a shorter text
            // leaves nothing of a longer one behind.
            err_ << "\r\x1b[K" << text << std::flush;
            line_open_ = true;
            return;
    }
}

void ProgressDisplay::end_line() {
    if (!line_open_) return;
    err_ << '\n' << std::flush;
    line_open_ = false;
}

}  // namespace lenvra::cli
