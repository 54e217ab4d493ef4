// The program's log: info and error records, one per event, as
// "05-Mar-24 14:03:07 - <message>" with no level name. A packaged run writes
// to its log file, emptied at every start; a development run writes to the
// console (standard error).
#pragma once

#include <filesystem>
#include <memory>

#include <spdlog/logger.h>
#include <spdlog/sinks/sink.h>

namespace lenvra::desktop {

// "%d-%b-%y %H:%M:%S - message" in spdlog's flags, whose two-digit year is
// %C (it has no %y).
inline constexpr const char* kLogPattern = "%d-%b-%C %H:%M:%S - %v";

// `console` is where a development run writes; nullptr: standard error.
// Throws spdlog::spdlog_ex when the log file cannot be opened.
std::shared_ptr<spdlog::logger> make_program_log(bool script, const std::filesystem::path& logfile,
                                                 spdlog::sink_ptr console = nullptr);

}  // namespace lenvra::desktop
