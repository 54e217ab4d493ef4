// The text of the annotation's header strip: the date, the printing density
// and the comment.
#pragma once

#include <string>

#include "pattern/pattern_job.h"

namespace lenvra {

// The header's text: " " + date + ", printing density: " + the number text of
// printden, then "ppi, " + comment when the comment is not empty.
//   " 05/03/2024, printing density: 700.0"
//   " 05/03/2024, printing density: 700.0ppi, sheet B"
std::string header_text(const PatternJob& job, const std::string& date);

// The local date as "%d/%m/%Y" ("05/03/2024"), used when job.date is empty.
std::string local_date_text();

}  // namespace lenvra
