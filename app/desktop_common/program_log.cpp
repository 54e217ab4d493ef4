#include "desktop_common/program_log.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

namespace lenvra::desktop {

namespace {

// The file name in spdlog's terms. A narrow name is in the ANSI code page on
// Windows, which cannot hold every user's data folder; a build of spdlog
// with wide file names takes any.
spdlog::filename_t log_file_name(const std::filesystem::path& logfile) {
#ifdef SPDLOG_WCHAR_FILENAMES
    return logfile.wstring();
#else
    return logfile.string();
#endif
}

}  // namespace

std::shared_ptr<spdlog::logger> make_program_log(bool script, const std::filesystem::path& logfile,
                                                 spdlog::sink_ptr console) {
    spdlog::sink_ptr sink;
    if (script)
        sink = console ? console : std::make_shared<spdlog::sinks::stderr_sink_mt>();
    else
        sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(log_file_name(logfile), true);
    // Not registered with spdlog: the program has one log and no global lookup.
    auto log = std::make_shared<spdlog::logger>("Lenvra", std::move(sink));
    log->set_pattern(kLogPattern);
    log->set_level(spdlog::level::info);
    // Every record reaches the file at once: the program may end at any time.
    log->flush_on(spdlog::level::info);
    return log;
}

}  // namespace lenvra::desktop
