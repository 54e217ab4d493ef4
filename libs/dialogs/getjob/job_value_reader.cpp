#include "getjob/job_value_reader.h"

#include <cmath>
#include <system_error>

#include "files/quoted_text.h"
#include "files/utf8_path.h"
#include "numbers/number_parse.h"
#include "numbers/number_text.h"

namespace lenvra {

namespace {

[[noreturn]] void refuse(const std::string& text) { throw ValueRefused(text); }

// A number of the record: defaults are whole numbers, parsed values doubles;
// a text of blanks is no value, any other text is parsed.
std::optional<double> number_in(const JobRecord& values, const std::string& key) {
    const JobValue* v = find_value(values, key);
    if (!v) return std::nullopt;
    if (const auto* i = std::get_if<std::int64_t>(v)) return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(v)) return *d;
    const std::string& text = std::get<std::string>(*v);
    if (text.find_first_not_of(" \t") == std::string::npos) return std::nullopt;
    if (const auto parsed = parse_number(text)) return *parsed;
    refuse(key + " " + quote_text(text) + ": not a number");
}

bool is_whole(double v) { return v == std::floor(v) && v <= kLargestWhole; }

bool is_number(ValueKind kind) {
    return kind == ValueKind::Number || kind == ValueKind::Whole || kind == ValueKind::OptionalNumber;
}

// The row of `key`, which must be of the kind the caller reads.
const ValueRule& row_of(const ValueTable& table, const std::string& key, bool (*of_kind)(ValueKind)) {
    const ValueRule& rule = rule_of(table, key);
    if (!of_kind(rule.kind)) throw std::logic_error("\"" + key + "\" is not read this way");
    return rule;
}

}  // namespace

JobValueReader::JobValueReader(ValueTable table, JobRecord values)
    : table_(std::move(table)), values_(std::move(values)) {}

double JobValueReader::number(const std::string& key, std::optional<double> absent) const {
    const ValueRule& rule = row_of(table_, key, is_number);
    std::optional<double> v = number_in(values_, key);
    if (!v) v = absent;
    if (!v) {
        if (const auto* i = std::get_if<std::int64_t>(&rule.def)) v = static_cast<double>(*i);
        if (const auto* d = std::get_if<double>(&rule.def)) v = *d;
    }
    if (!v) refuse(key + ": " + rule.required + " is required");
    if (!std::isfinite(*v)) refuse(key + " " + number_text(*v) + ": must be a finite number");
    if (!in_range(rule, *v) || (rule.kind == ValueKind::Whole && !is_whole(*v)))
        refuse(key + " " + number_text(*v) + ": " + rule.rule);
    return *v;
}

int JobValueReader::whole(const std::string& key) const {
    row_of(table_, key, [](ValueKind kind) { return kind == ValueKind::Whole; });
    return static_cast<int>(number(key));
}

std::string JobValueReader::text_or_default(const ValueRule& rule) const {
    const JobValue* v = find_value(values_, rule.key);
    if (!v) return job_value_text(rule.def);
    if (const auto* s = std::get_if<std::string>(v)) return s->empty() ? job_value_text(rule.def) : *s;
    return job_value_text(*v);
}

std::string JobValueReader::choice(const std::string& key) const {
    const ValueRule& rule = row_of(table_, key, [](ValueKind kind) { return kind == ValueKind::Choice; });
    const std::string value = text_or_default(rule);
    for (const auto& [label, choice] : rule.choices)
        if (value == choice) return value;
    refuse(key + " " + quote_text(value) + ": must be " + choice_list(rule));
}

std::string JobValueReader::text(const std::string& key) const {
    return text_or_default(row_of(table_, key, [](ValueKind kind) { return kind == ValueKind::Text; }));
}

std::filesystem::path JobValueReader::folder(const std::string& key, const std::filesystem::path& base) const {
    const ValueRule& rule = row_of(table_, key, [](ValueKind kind) { return kind == ValueKind::Folder; });
    const std::string text = text_or_default(rule);
    if (text.empty()) refuse(key + ": " + rule.required + " is required");
    // The system reads a name only up to a NUL: "frames\0x" would be taken
    // for "frames".
    if (text.find('\0') != std::string::npos)
        refuse(key + " " + quote_text(text) + ": a folder's name cannot hold a NUL byte");
    std::filesystem::path folder = utf8_path(text);
    if (folder.is_relative()) folder = base / folder;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        // The folder that was looked for, whatever the current folder.
        const std::filesystem::path looked_for = std::filesystem::absolute(folder, ec);
        refuse(key + " " + quote_text(text) + ": no such folder (" + quote_path(ec ? folder : looked_for) + ")");
    }
    return folder;
}

}  // namespace lenvra
