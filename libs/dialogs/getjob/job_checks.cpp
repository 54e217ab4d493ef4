#include "getjob/job_checks.h"

#include <cmath>
#include <cstdint>

#include "numbers/number_parse.h"
#include "numbers/number_text.h"

namespace lenvra {

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

std::string entry_of(const Entries& entries, const std::string& key) {
    // The first pair with the key wins; a later duplicate is not looked at.
    for (const auto& [k, text] : entries)
        if (k == key) return text;
    return {};
}

// A bound as the range's words write it: "100", "0.0001".
std::string bound_text(double bound) {
    if (bound == std::trunc(bound) && std::fabs(bound) < 9007199254740992.0)
        return number_text(static_cast<std::int64_t>(bound));
    return number_text(bound);
}

// A numeric field's number: a number as it is, a text parsed.
std::optional<double> number_of(const JobValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&value)) return *d;
    return parse_number(std::get<std::string>(value));
}

// The form's checks, field by field in table order, of the values that
// `value_of` gives by key; then the groups' values.
template <typename ValueOf, typename GroupOf>
CheckResult check_fields(const FormDescription& form, const ValueOf& value_of, const GroupOf& group_of) {
    CheckResult result;
    result.values.reserve(form.fields.size() + form.groups.size());
    for (const Field& f : form.fields) {
        const JobValue value = value_of(f.key);
        if (f.is_text()) {
            result.values.emplace_back(f.key, job_value_text(value));
            continue;
        }
        const auto number = number_of(value);
        if (!number) {
            result.failure = CheckFailure{"Job error", "Enter numeric values in numeric fields", f.key};
            return result;
        }
        // Written so that a NaN, which compares false with anything, fails.
        if (!(f.minimum <= *number && *number <= f.maximum)) {
            result.failure =
                CheckFailure{"Input error", "Value of " + f.label + " is out of range", f.key, range_text(f)};
            return result;
        }
        result.values.emplace_back(f.key, field_number(f, *number));
    }
    for (const ButtonGroup& g : form.groups) result.values.emplace_back(g.name, group_of(g));
    return result;
}

}  // namespace

std::string range_text(const Field& field) {
    const bool has_min = std::isfinite(field.minimum);
    const bool has_max = std::isfinite(field.maximum);
    if (has_min && has_max) return bound_text(field.minimum) + " to " + bound_text(field.maximum);
    if (has_min) return "at least " + bound_text(field.minimum);
    if (has_max) return "at most " + bound_text(field.maximum);
    return "any number";
}

CheckResult check_entries(const FormDescription& form, const Entries& entries,
                          const Entries& group_values) {
    return check_fields(
        form, [&](const std::string& key) { return JobValue(entry_of(entries, key)); },
        [&](const ButtonGroup& g) { return entry_of(group_values, g.name); });
}

CheckResult check_values(const FormDescription& form, const JobRecord& loaded) {
    const auto value_of = [&](const std::string& key) {
        const JobValue* v = find_value(loaded, key);
        return v ? *v : JobValue(std::string());
    };
    const auto group_of = [&](const ButtonGroup& g) {
        const JobValue* v = find_value(loaded, g.name);
        return v ? job_value_text(*v) : g.def;
    };
    return check_fields(form, value_of, group_of);
}

}  // namespace lenvra
