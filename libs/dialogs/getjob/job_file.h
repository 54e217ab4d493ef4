// Job files: text lines of a name, ":" and a value.
//
// Read form: LF, CR LF and CR end lines; the name is the text before the
// first ":" exactly as it stands; the value is the text up to the second ":"
// with white space trimmed. Unknown names are ignored, the last of repeated
// names counts. Files are read as UTF-8, falling back to Latin-1 for a file
// that is not valid UTF-8.
#pragma once

#include <filesystem>
#include <string>

#include "getjob/job_values.h"

namespace lenvra {

// The loaded values: every field key and group name with the file's value or
// the default. An empty value stays empty text; a numeric field's value is
// parsed with parse_number. Throws std::runtime_error (naming the file and the
// line) when the file cannot be read or a numeric value is no number.
JobRecord read_job_file(const std::filesystem::path& path, const FormDescription& form);

// The defaults of every field and group.
JobRecord default_values(const FormDescription& form);

// Writes "key:value" lines in the record's order, numbers as number text,
// UTF-8, replacing the file only when complete. Throws on failure.
void write_job_file(const std::filesystem::path& path, const JobRecord& values);

}  // namespace lenvra
