// The interlacing job's values: the table of its keys, kinds, ranges and
// rules, from which its job form is built and its job files and submitted
// values are checked.
#pragma once

#include "getjob/job_value_table.h"
#include "getjob/job_values.h"

namespace lenvra {

// In job-file order: "seq" (Folder), "format" and "dir" (Choices), "lpic",
// "ppi" (Numbers, required), "vppi" (OptionalNumber: empty means as ppi),
// "fw", "fh" (Numbers, required, more than 0), "marginv" (Number), "tpos"
// (Choice), "nsteps" (Whole), "a", "d" (Numbers), "comment" (Text),
// "sampling" (Choice), "phase" (Number) and "lens" (Choice). The
// form's entry checks take each range with both its ends and any infinity in
// it; the job's reader (interlace_job_from) then refuses an open end, a whole
// number that is not whole and an infinity.
ValueTable interlace_values();

// What a job file holds, and the desktop program's form: the form of
// interlace_values(). "seq" is a folder field (its folder dialog comes after
// Submit; relative in a job file to the job file's folder); job files list
// the keys in table order.
FormDescription interlace_job_file_form();

// The same form without "seq": the fields and radio groups shown in the
// window.
FormDescription interlace_form();

}  // namespace lenvra
