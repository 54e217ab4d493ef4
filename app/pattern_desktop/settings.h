// This application's job form: the pattern's fields and radio groups and the
// form settings.
#pragma once

#include <string>

#include "desktop_common/form_settings.h"
#include "paths/paths.h"

namespace lenvra::desktop {

// "title" "Open settings file", "icon" empty, "initialdir" the remembered
// job folder, "label_width" 25, or 20 on macOS.
FormSettings settings(const PathsRecord& paths, const std::string& OS);

}  // namespace lenvra::desktop
