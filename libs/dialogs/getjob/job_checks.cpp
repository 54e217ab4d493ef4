/*
 * Turns the texts entered for a form into typed values, field by field, and stops at the first one
 * that fails. The result then carries the failure beside the values gathered before it.
 */
#include "getjob/job_checks.h"

#include "numbers/number_parse.h"

namespace lenvra {

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

std::string entry_of(const Entries& entries, const std::string& key) {
    // The first pair with the key wins; a later duplicate is not looked at.
    for (const auto& [k, text] : entries)
        if (k == key) return text;
    return {};
}

}  // namespace

CheckResult check_entries(const FormDescription& form, const Entries& entries,
                          const Entries& group_values) {
    CheckResult result;
    result.values.reserve(form.fields.size() + form.groups.size());
    for (const Field& f : form.fields) {
        std::string text = entry_of(entries, f.key);
        if (f.is_text()) {
            result.values.emplace_back(f.key, std::move(text));
            continue;
        }
        const auto number = parse_number(text);
        if (!number) {
            result.failure = CheckFailure{"Job error", "Enter numeric values in numeric fields", f.key};
            return result;
        }
        // Written so that a NaN, which compares false with anything, fails.
        if (!(f.minimum <= *number && *number <= f.maximum)) {
            result.failure = CheckFailure{"Input error", "Value of " + f.label + " is out of range", f.key};
            return result;
        }
        // Stored as a double even where the field's default is a whole number; job_value_equal
        // still matches 5 with 5.0.
        result.values.emplace_back(f.key, *number);
    }
    // Reached only when no field failed. A group's value is not compared with its buttons.
    for (const ButtonGroup& g : form.groups) result.values.emplace_back(g.name, entry_of(group_values, g.name));
    return result;
}

}  // namespace lenvra
