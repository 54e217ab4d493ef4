// A job's values in one table: each key's kind, default, range and the text
// of its rule. The job's form is built from it, and its job files and
// submitted values are checked against it.
#pragma once

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "getjob/job_values.h"

namespace lenvra {

enum class ValueKind {
    Number,          // a numeric field
    Whole,           // a numeric field whose value must be a whole number up to kLargestWhole,
                     // kept, shown and saved as a whole number
    OptionalNumber,  // a number that may be left empty: a text field, so that the form takes ""
    Text,            // a text field
    Folder,          // a folder, chosen in its dialog after Submit (a folder field)
    Choice,          // one value of a radio group
};

// Whole values are counts that a job keeps as an int, up to this many. The
// limit is the job reader's check; the form's bounds are the range's ends.
inline constexpr double kLargestWhole = 1'000'000;

// One end of a value's range.
struct Bound {
    double value;
    bool inclusive = true;  // whether `value` itself is in the range
};

struct ValueRule {
    std::string key = {};    // the value's key and its name in job files
    std::string label = {};  // the form's label of a field, a radio group's caption (empty: its key)
    ValueKind kind = ValueKind::Number;
    JobValue def = std::string();  // as the form shows it; "" for a value the user must give
    Bound lower = {-std::numeric_limits<double>::infinity()};
    Bound upper = {std::numeric_limits<double>::infinity()};
    // A job reader's refusal of a number outside the range (or not whole):
    // "<key> <number>: <rule>" ("lpic 0.5: the lens pitch must be at least 1
    // lens per inch"). A Choice's rule is made from its values.
    std::string rule = {};
    // The name of a value that has no default and that a job reader needs:
    // "<key>: <required> is required". A form refuses an empty numeric entry
    // whatever this says.
    std::string required = {};
    std::vector<std::pair<std::string, std::string>> choices = {};  // a Choice's buttons: (label, value)
};

// Rows in the order a job file lists them.
using ValueTable = std::vector<ValueRule>;

// The form of a table: a field for every row but the Choices, in table
// order (Number and Whole as numeric fields, kind "float" and "whole", whose
// inclusive bounds are the ends of the range, open or not; OptionalNumber and
// Text as text fields; Folder as a folder field), a radio group for every
// Choice in table order captioned with its label, and the table's order as
// the file order. The form thus takes
// every value the range holds and its open ends too; whether an end is open,
// a value whole and finite is the job reader's check (JobValueReader).
FormDescription form_of(const ValueTable& table);

// Whether `v` lies in the rule's range, each end inclusive or not as stated
// (a NaN never does). Not the check of a Whole's wholeness.
bool in_range(const ValueRule& rule, double v);

// "LR or RL", "int, ec or ext": a Choice's values as its rule names them.
std::string choice_list(const ValueRule& rule);

// The row of `key`; throws std::logic_error when the table has none.
const ValueRule& rule_of(const ValueTable& table, const std::string& key);

}  // namespace lenvra
