// The progress of a command-line job on standard error, in each style.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli_common/progress_display.h"

namespace lenvra {
namespace {

TEST(ProgressDisplay, EachStyleWritesTheTextsItsOwnWay) {
    struct Case {
        cli::ProgressStyle style;
        std::string written;
    };
    // Two texts, a message from elsewhere, a third text, the end of the job.
    const Case cases[] = {
        {cli::ProgressStyle::quiet, "message\n"},
        {cli::ProgressStyle::lines, "Creating pattern...\nInterlacing...\nmessage\nJob completed.\n"},
        {cli::ProgressStyle::in_place,
         "\r\x1b[KCreating pattern...\r\x1b[KInterlacing...\nmessage\n\r\x1b[KJob completed.\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream err;
        cli::ProgressDisplay progress(err, c.style);
        progress.set("Creating pattern...");
        progress.set("Interlacing...");
        progress.end_line();
        err << "message\n";
        progress.end_line();  // no line open: nothing
        progress.set("Job completed.");
        EXPECT_EQ(progress.get(), "Job completed.");
        progress.end_line();
        EXPECT_EQ(err.str(), c.written) << static_cast<int>(c.style);
    }
}

}  // namespace
}  // namespace lenvra
