// Job files: text lines of a name, ":" and a value.
//
// Read form: LF, CR LF and CR end lines; the name is the text before the
// first ":" exactly as it stands; the value is the text up to the second ":"
// with white space trimmed. Unknown names are ignored, the last of repeated
// names counts (job_file_warnings tells of both). Files are read as UTF-8, falling back to Latin-1 for a file
// that is not valid UTF-8.
//
// A line without ":" has the whole line, line end included, as its name, so
// it names nothing ("ppi\n" is not "ppi"). A last line without a line end is
// the one exception: "ppi" there names "ppi", with an empty value.
//
//   "comment:a:b"  -> comment "a"         "ppi: 700 " -> ppi 700.0
//   "ppi:"         -> ppi "" (empty text) "ppi :700", " ppi:700", "ppi=700" -> ignored
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "getjob/job_values.h"

namespace lenvra {

// The loaded values: every field key and group name with the file's value or
// the default. An empty value stays empty text; a numeric field's value is
// parsed with parse_number; a group's value is kept even when no button has
// it. Throws std::runtime_error (naming the file, and the line and the field
// for a value) when the file cannot be read, is a folder or anything else
// that is no regular file, is larger than kTextFileLimit (1 MiB), or a
// numeric field's value is no number.
JobRecord read_job_file(const std::filesystem::path& path, const FormDescription& form);

// A line of a job file that is not read as its writer may have meant it.
// Reading is the same with or without it; programs show it, and may refuse
// the file for it.
struct JobFileWarning {
    std::size_t line;  // the line it is about, from 1; 0 for the count of those left out
    std::string text;
};

// At most this many warnings are listed, then one that counts the rest.
inline constexpr std::size_t kJobFileWarningsShown = 20;

// The warnings of a job file read for `form`, in line order: a name that is
// no key, with the nearest key when one is near (the same in another letter
// case or with blanks around it, else a few letters away); a line without ":"
// that starts with a key; a key on several lines, at the last of them, whose
// value is used. Notes (lines without ":" that start with no key) and blank
// lines give none. Names are quoted with quote_text. Throws as read_job_file
// when the file cannot be read.
//   unknown key "scal" in line 6 (did you mean "scale"?)
//   unknown key "mode" in line 8 (did you mean "Mode"?)
//   unknown key "colour" in line 9
//   line 3 ("ppi=700") has no ":" and is not read (did you mean "ppi:"?)
//   key "ppi" in lines 1 and 7: the value of line 7 is used
//   key "ppi" in 6 lines (1 to 9): the value of line 9 is used  (past five)
//   and 12 more such lines                   (past kJobFileWarningsShown)
std::vector<JobFileWarning> job_file_warnings(const std::filesystem::path& path, const FormDescription& form);

// The defaults of every field and group.
JobRecord default_values(const FormDescription& form);

// Writes "key:value" lines in the record's order, numbers as number text,
// UTF-8 with the platform's line end, replacing the file only when complete.
// Throws std::runtime_error on failure, leaving any previous file as it was.
void write_job_file(const std::filesystem::path& path, const JobRecord& values);

// The same for the values of `form`: the lines in the form's file order, and
// each folder field's value (a folder path) written relative to the job
// file's folder where a relative path can reach it (so that a job file kept
// with its images moves with them, and no drive letter's ":" ends the value
// when it is read), else as it stands. A folder so written that holds a ":"
// (where a read value ends) is refused with std::runtime_error, writing
// nothing.
void write_job_file(const std::filesystem::path& path, const JobRecord& values, const FormDescription& form);

// A folder field's value as a folder: a relative value taken relative to the
// folder of `jobfile` (as given; "" when no job file), in normal form without
// a trailing separator. Empty text stays empty.
std::string job_folder_value(const std::string& value, const std::string& jobfile);

}  // namespace lenvra
