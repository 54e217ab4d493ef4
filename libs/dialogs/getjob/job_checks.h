// The checks of submitted entries, shared by the job form and the
// command-line program.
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

}  // namespace lenvra
