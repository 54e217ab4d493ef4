// Lenvra Interlace, the desktop interlacing program: the shell of the
// pattern program (an invisible main window at first, the per-user data
// folder, the log, a loop of jobs) around the interlacing job. Each pass shows
// the job form (an optional job file, then the values), a folder dialog for
// the image sequence, runs the job with its save dialog, and offers Quit or
// New job (on macOS it ends after one job).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <spdlog/logger.h>

#include "desktop/startup.h"
#include "interlace/interlace_job.h"
#include "paths/paths.h"
#include "toolkit/window_toolkit.h"

namespace lenvra::interlace_desktop {

inline constexpr const char* kTitle = "Lenvra Interlace";
inline constexpr const char* kLogName = "Lenvra_interlace.log";
inline constexpr const char* kPathsName = "Lenvra_interlace_paths.txt";
inline constexpr int kWindowWidth = 380;
inline constexpr int kWindowHeight = 780;

// The remembered folders: the last sequence folder, job folder and output folder.
PathsRecord default_paths();

// The folder dialog's first folder: the job file's "seq" (relative to the
// job file's folder) when the job file names one, else the remembered
// sequence folder.
std::string sequence_dialog_folder(const std::string& jobfile, const PathsRecord& paths);

struct LoopServices {
    std::filesystem::path paths_file;
    std::shared_ptr<spdlog::logger> log;
    std::optional<std::uint64_t> memory_available;  // empty: what the machine has
};

// The loop. A platform tag other than "Windo", "macOS" and "Linux" shows
// "Could not identify operating system." and throws ProgramExit{0}. A job
// refused for its values or its size shows its error box and the form comes
// again; any other failure is logged as two error records, shown in an error
// box and ends the loop.
void interlace_loop(toolkit::WindowToolkit& tk, toolkit::Window& root, const std::string& OS,
                    const LoopServices& services);

// Start-up (window, platform tag, data folder, log "Lenvra_interlace.log",
// paths file "Lenvra_interlace_paths.txt"), the loop, and the main window
// destroyed when it returns. `start.run_job` is not used.
void run_interlace_program(toolkit::WindowToolkit& tk, const desktop::StartupEnvironment& start);

}  // namespace lenvra::interlace_desktop
