// The interlacing job's values: the fields and radio groups of its job form
// and the keys of its job files.
#pragma once

#include <array>

#include "getjob/job_values.h"

namespace lenvra {

// Job-file keys in the order a job file lists them.
inline constexpr std::array<const char*, 14> kInterlaceJobKeys = {
    "seq", "format", "dir", "lpic", "ppi", "vppi", "fw", "fh", "marginv", "tpos", "nsteps", "a", "d", "comment"};

// The form of the desktop program: every value but "seq", which a folder
// dialog chooses. Numeric fields carry the form's own bounds (inclusive);
// the stricter rules (fw > 0, a whole nsteps, ...) are the job's checks.
// "vppi" is a text field: empty means "as ppi". Groups "format" (png, jpg,
// jpeg, tif, tiff), "dir" (LR, RL) and "tpos" (int, ec, ext).
FormDescription interlace_form();

// What a job file holds, and the desktop program's form: "seq", a folder
// field (its folder dialog comes after Submit; relative in a job file to the
// job file's folder), before the form's values; job files list the keys in
// kInterlaceJobKeys order.
FormDescription interlace_job_file_form();

}  // namespace lenvra
