// The pattern's job form: its fields and radio groups, shared by the desktop
// program's form and the command-line program's checks.
#pragma once

#include "getjob/job_values.h"

namespace lenvra {

// Fields in form order: "ppi", "fw", "fh", "marginh", "lpic", "scale"
// (numeric, kind "float", inclusive bounds) and "comment" (kind "text");
// groups "Mode" (edge, center) and "Theme" (bright, dark).
// Defaults: "marginh" the whole number 5, "scale" the text "0.1", the other
// numeric fields and "comment" empty text, so that the user must fill them.
FormDescription pattern_form();

}  // namespace lenvra
