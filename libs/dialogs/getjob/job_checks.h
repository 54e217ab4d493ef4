// The job form's checks: of the entries it submits, and of values loaded
// from a job file, which a command line checks as the form would.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "getjob/job_values.h"

namespace lenvra {

struct CheckFailure {
    std::string title;  // "Job error" or "Input error"
    std::string text;   // "Enter numeric values in numeric fields", "Value of <label> is out of range"
    std::string key;    // the failing field's key
    std::string range = {};  // a value out of range: the field's range_text; else ""
};

struct CheckResult {
    JobRecord values;  // all values when ok, else the fields before the failing one
    std::optional<CheckFailure> failure;
    bool ok() const { return !failure; }
};

// Checks field by field in table order: text fields are taken unchanged,
// numeric fields parsed (parse_number) and compared with their inclusive
// bounds (NaN never passes); only the first failure is reported and the
// fields after it are not looked at. `entries` gives each field's entry text
// by key; `group_values` each group's value by name; a key missing from
// either counts as empty text. When all fields pass, the groups' values follow
// the fields in group order.
//   " 700 " -> 700.0    "1e3" -> 1000.0    "inf" passes a maximum of infinity
//   "abc", ""  -> "Job error" / "Enter numeric values in numeric fields"
//   "nan", 0.00009 for a minimum of 0.0001 -> "Input error" / "Value of <label> is out of range"
CheckResult check_entries(const FormDescription& form,
                          const std::vector<std::pair<std::string, std::string>>& entries,
                          const std::vector<std::pair<std::string, std::string>>& group_values);

// A numeric field's range in words, its bounds in number text, whole ones
// as whole numbers: "100 to 20000", "0.0001 to 1", "at least 100" (no
// maximum), "at most 5" (no minimum), "any number".
std::string range_text(const Field& field);

// The same checks of loaded values (read_job_file's record, defaults
// included), with the same failures: a number is taken as it is, as if its
// entry showed its number text; a text in a numeric field is parsed, so an
// empty one (a value the file did not give) is "Job error" and the default
// "0.1" is 0.1; a text field's and a group's value are their text (a group
// the record lacks has its default).
CheckResult check_values(const FormDescription& form, const JobRecord& loaded);

}  // namespace lenvra
