// Lenvra Interlace, the desktop interlacing program: the shared desktop
// shell (an invisible main window at first, the per-user data folder, the
// log, the job loop) around the interlacing job. Each pass shows the job form
// (an optional job file, then the values, then a folder dialog for the image
// sequence), runs the job with its save dialog, and offers Quit or New job
// (on macOS it ends after one job).
#pragma once

#include <filesystem>

#include "desktop_common/job_loop.h"
#include "desktop_common/startup.h"
#include "paths/paths.h"
#include "pitch_reading_common/pitch_test_photo.h"
#include "toolkit/window_toolkit.h"

namespace lenvra::interlace_desktop {

inline constexpr const char* kTitle = "Lenvra Interlace";
inline constexpr const char* kLogName = "Lenvra_interlace.log";
inline constexpr const char* kPathsName = "Lenvra_interlace_paths.txt";
// Wide enough for the lens pitch's entry and its "From photo…" button
// beside it.
inline constexpr int kWindowWidth = 480;
inline constexpr int kWindowHeight = 780;

// The remembered folders: the last sequence folder, job folder and output folder.
PathsRecord default_paths();

// The form: every value of an interlacing job file, the sequence folder
// chosen in its folder dialog after Submit (starting in the job file's
// "seq", else in the remembered sequence folder); its save offer is left to
// the job (JobPars::save_offer_later); job files saved from it hold every
// key in job-file order.
// `start`: values the form shows in place of its defaults (a refused job's,
// so that they can be mended rather than typed again).
desktop::FormSettings interlace_settings(const PathsRecord& paths, const std::string& OS,
                                         const JobRecord& start = {});

// The program: "Lenvra Interlace", its log and paths files, a 480 x 780
// window. Changed values are offered for saving as a job file once the job
// has checked them, the folder and the images' headers, before any pixel. A
// job refused for its values, its size or its images shows its error box and
// the form comes again, holding the refused values (as it does after refused
// entries or a cancelled folder dialog); any other failure is logged as two
// error records, shown in an error box and ends the loop. The image's save
// dialog starts in the last output folder, else in `pictures` (the user's
// pictures folder), while either exists, after the preview screen
// (interlace_preview.h): Cancel there, confirmed, drops the image as a
// cancelled dialog does; "Image saved to <path>" follows a
// save, "Image not saved." a cancelled dialog. The job folder is remembered
// only from a job file opened or saved.
// With a `read_pitch` the lens pitch field has the button "From photo…"
// (pitch_from_photo.h), which reads the pitch with it: its photo dialog
// starts in `pictures`, its job file dialog in the remembered job folder.
desktop::DesktopProgram interlace_program(const std::filesystem::path& pictures = {},
                                          pitchreading::PhotoPitchReader read_pitch = {});

// Start-up, the loop, and the main window destroyed when it returns; the
// pictures folder is the platform's for the start's environment.
void run_interlace_program(toolkit::WindowToolkit& tk, const desktop::StartupEnvironment& start,
                           pitchreading::PhotoPitchReader read_pitch = {});

}  // namespace lenvra::interlace_desktop
