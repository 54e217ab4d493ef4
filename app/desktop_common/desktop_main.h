// What a desktop program's main does once its toolkit exists: the start-up
// environment from the platform and the build, the program run, and the
// exit status.
#pragma once

#include <string>

#include "desktop_common/job_loop.h"
#include "toolkit/window_toolkit.h"

namespace lenvra::desktop {

// Runs `program` with the platform's description and environment; a
// packaged build logs to its file. Returns the exit status: a ProgramExit's
// (the platform refused), 1 after "<name> could not start: <reason>" in an
// error box when a step before the job loop fails (nothing is logged yet, so
// the user has to hear of it), else 0.
int desktop_main(toolkit::WindowToolkit& tk, const DesktopProgram& program, bool packaged);

}  // namespace lenvra::desktop
