// The pattern's job values: the table of its keys, kinds and ranges, from
// which the desktop program's form is built and the command-line program's
// job file is checked.
#pragma once

#include "getjob/job_value_table.h"
#include "getjob/job_values.h"

namespace lenvra {

// In form order: "ppi", "fw", "fh", "marginh", "lpic", "scale" (Numbers,
// every range inclusive) and "comment" (Text); then the Choices "Mode"
// (edge, center) and "Theme" (bright, dark). Defaults: "marginh" the whole
// number 5, "scale" the text "0.1", the other numbers and "comment" empty
// text, so that the user must fill them.
ValueTable pattern_values();

// The form of pattern_values(): its fields and radio groups, shared by the
// desktop program's form and the command-line program's checks.
FormDescription pattern_form();

}  // namespace lenvra
