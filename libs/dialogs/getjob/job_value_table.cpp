#include "getjob/job_value_table.h"

#include <stdexcept>

namespace lenvra {

namespace {

// The form's kind of a field row.
std::string field_kind(ValueKind kind) {
    switch (kind) {
        case ValueKind::Number:
            return "float";
        case ValueKind::Whole:
            return "whole";
        case ValueKind::OptionalNumber:
        case ValueKind::Text:
            return "text";
        case ValueKind::Folder:
            return "folder";
        case ValueKind::Choice:
            break;
    }
    throw std::logic_error("a choice has no field");
}

bool is_numeric_field(ValueKind kind) { return kind == ValueKind::Number || kind == ValueKind::Whole; }

}  // namespace

FormDescription form_of(const ValueTable& table) {
    FormDescription form;
    for (const ValueRule& row : table) {
        form.file_order.push_back(row.key);
        if (row.kind == ValueKind::Choice) {
            form.groups.push_back({row.key, row.choices, job_value_text(row.def), row.label});
            continue;
        }
        Field field{row.key, row.label, row.def, field_kind(row.kind)};
        if (is_numeric_field(row.kind)) {
            field.minimum = row.lower.value;
            field.maximum = row.upper.value;
        }
        form.fields.push_back(std::move(field));
    }
    return form;
}

bool in_range(const ValueRule& rule, double v) {
    const bool above = rule.lower.inclusive ? v >= rule.lower.value : v > rule.lower.value;
    const bool below = rule.upper.inclusive ? v <= rule.upper.value : v < rule.upper.value;
    return above && below;
}

std::string choice_list(const ValueRule& rule) {
    std::string list;
    for (std::size_t i = 0; i < rule.choices.size(); ++i) {
        if (i > 0) list += i + 1 == rule.choices.size() ? " or " : ", ";
        list += rule.choices[i].second;
    }
    return list;
}

const ValueRule& rule_of(const ValueTable& table, const std::string& key) {
    for (const ValueRule& row : table)
        if (row.key == key) return row;
    throw std::logic_error("no value \"" + key + "\" in the job's table");
}

}  // namespace lenvra
