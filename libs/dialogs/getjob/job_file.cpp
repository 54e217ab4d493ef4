#include "getjob/job_file.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "files/text_file.h"
#include "files/text_lines.h"
#include "files/quoted_text.h"
#include "files/utf8_path.h"
#include "numbers/number_parse.h"

namespace lenvra {

namespace {

// The value a job file gives one field or group, and where it stands.
struct FileEntry {
    std::string text;
    std::size_t line_number;
};

// One line of a job file as it is read.
struct FileLine {
    std::string name;   // before the first ":"; a line without ":": the whole line
    std::string value;  // up to a second ":", trimmed
    bool has_colon;
    bool ended;         // false only for a last line without a line end
};

std::vector<FileLine> read_lines(const std::filesystem::path& path) {
    // A folder opens like a file on some systems and would read as empty.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        throw std::runtime_error("cannot read job file " + quote_path(path) + ": it is a folder");
    }
    const std::string text = read_text_file(path);
    std::vector<FileLine> lines;
    for (const TextLine& line : text_lines(text)) {
        const auto colon = line.text.find(':');
        if (colon == std::string_view::npos) {
            lines.push_back({std::string(line.text), "", false, line.ended});
            continue;
        }
        std::string_view value = line.text.substr(colon + 1);
        value = value.substr(0, value.find(':'));  // text after a second ":" is not read
        lines.push_back(
            {std::string(line.text.substr(0, colon)), std::string(trim_blanks(value)), true, line.ended});
    }
    return lines;
}

// The entry a line gives, by the name it is read under; none for a line
// whose name, with its line end, no key can match.
std::optional<std::string> entry_name(const FileLine& line) {
    // The name of a line without ":" is the whole line with its line end,
    // which no key matches. Only a last line without a line end can name a
    // key this way; it gives that key an empty value.
    if (!line.has_colon && line.ended) return std::nullopt;
    return line.name;
}

// Every field key and group name, in the form's order.
std::vector<std::string> keys_of(const FormDescription& form) {
    std::vector<std::string> keys;
    for (const Field& f : form.fields) keys.push_back(f.key);
    for (const ButtonGroup& g : form.groups) keys.push_back(g.name);
    return keys;
}

std::string lower_case(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The edits (insertions, deletions, replacements) that make `a` into `b`.
std::size_t edit_distance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Names longer than this are not compared: no key is near them.
constexpr std::size_t kLongestNearName = 64;

// The key that `name` was most likely meant to be: the same in another
// letter case or with blanks around it, else the one fewest edits away when
// those are few (one for a short name, a third of a longer one's letters);
// on a tie the one that begins as the name does ("lpi": "lpic", not "ppi"),
// then the first in the form's order.
std::optional<std::string> nearest_key(std::string_view name, const std::vector<std::string>& keys) {
    const std::string plain = lower_case(trim_blanks(name));
    if (plain.empty() || plain.size() > kLongestNearName) return std::nullopt;
    for (const std::string& key : keys)
        if (lower_case(key) == plain) return key;
    const auto common_start = [&](const std::string& key) {
        std::size_t n = 0;
        while (n < plain.size() && n < key.size() && plain[n] == key[n]) ++n;
        return n;
    };
    const std::size_t most = std::max<std::size_t>(1, plain.size() / 3);
    std::optional<std::string> nearest;
    std::size_t fewest = most + 1;
    std::size_t longest_start = 0;
    for (const std::string& key : keys) {
        const std::string lower = lower_case(key);
        const std::size_t d = edit_distance(plain, lower);
        const std::size_t start = common_start(lower);
        if (d < fewest || (d == fewest && start > longest_start)) {
            fewest = d;
            longest_start = start;
            nearest = key;
        }
    }
    return nearest;
}

// A line without ":" that starts with a key ("ppi=700", "ppi 700", "ppi"):
// the key.
std::optional<std::string> key_before_separator(std::string_view line, const std::vector<std::string>& keys) {
    const std::string_view text = trim_blanks(line);
    std::size_t end = 0;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
    if (end == 0) return std::nullopt;
    const std::string word = lower_case(text.substr(0, end));
    for (const std::string& key : keys)
        if (lower_case(key) == word) return key;
    return std::nullopt;
}

// "lines 2 and 7", "lines 2, 5 and 7"; past five lines "12 lines (2 to 40)".
std::string line_list(const std::vector<std::size_t>& numbers) {
    if (numbers.size() > 5)
        return std::to_string(numbers.size()) + " lines (" + std::to_string(numbers.front()) + " to " +
               std::to_string(numbers.back()) + ")";
    std::string list = "lines ";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) list += i + 1 == numbers.size() ? " and " : ", ";
        list += std::to_string(numbers[i]);
    }
    return list;
}

}  // namespace

JobRecord default_values(const FormDescription& form) {
    JobRecord values;
    values.reserve(form.fields.size() + form.groups.size());
    for (const Field& f : form.fields) values.emplace_back(f.key, f.def);
    for (const ButtonGroup& g : form.groups) values.emplace_back(g.name, g.def);
    return values;
}

JobRecord read_job_file(const std::filesystem::path& path, const FormDescription& form) {
    std::map<std::string, FileEntry, std::less<>> entries;
    const std::vector<FileLine> lines = read_lines(path);
    for (std::size_t n = 0; n < lines.size(); ++n)
        if (const auto name = entry_name(lines[n]))
            entries.insert_or_assign(*name, FileEntry{lines[n].value, n + 1});

    JobRecord values = default_values(form);
    auto value = values.begin();
    for (const Field& f : form.fields) {
        const auto found = entries.find(f.key);
        if (found != entries.end()) {
            const FileEntry& e = found->second;
            if (f.is_text() || e.text.empty()) {
                value->second = e.text;
            } else if (const auto number = parse_number(e.text)) {
                value->second = field_number(f, *number);
            } else {
                throw std::runtime_error("job file " + quote_path(path) + ", line " +
                                         std::to_string(e.line_number) + ": the value " + quote_text(e.text) +
                                         " of \"" + f.key + "\" is not a number");
            }
        }
        ++value;
    }
    for (const ButtonGroup& g : form.groups) {
        // Kept as it stands, even when no button of the group has it.
        const auto found = entries.find(g.name);
        if (found != entries.end()) value->second = found->second.text;
        ++value;
    }
    return values;
}

std::vector<JobFileWarning> job_file_warnings(const std::filesystem::path& path, const FormDescription& form) {
    const std::vector<FileLine> lines = read_lines(path);
    const std::vector<std::string> keys = keys_of(form);
    const auto is_key = [&](const std::string& name) {
        return std::find(keys.begin(), keys.end(), name) != keys.end();
    };

    std::map<std::string, std::vector<std::size_t>> key_lines;
    for (std::size_t n = 0; n < lines.size(); ++n)
        if (const auto name = entry_name(lines[n]); name && is_key(*name)) key_lines[*name].push_back(n + 1);

    std::vector<JobFileWarning> warnings;
    std::size_t left_out = 0;
    // The text is made only for the warnings listed: a hostile file may hold
    // a hundred thousand such lines.
    const auto warn = [&](std::size_t number, const auto& text) {
        if (warnings.size() < kJobFileWarningsShown)
            warnings.push_back({number, text()});
        else
            ++left_out;
    };
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const FileLine& line = lines[n];
        const std::size_t number = n + 1;
        const std::string where = std::to_string(number);
        if (const auto name = entry_name(line); name && is_key(*name)) {
            const std::vector<std::size_t>& on = key_lines[*name];
            if (on.size() > 1 && on.back() == number)
                warn(number, [&] {
                    return "key \"" + *name + "\" in " + line_list(on) + ": the value of line " + where + " is used";
                });
            continue;
        }
        if (!line.has_colon) {
            // A note, unless it starts with a key that a ":" should follow.
            if (const auto key = key_before_separator(line.name, keys))
                warn(number, [&] {
                    return "line " + where + " (" + quote_text(line.name) +
                           ") has no \":\" and is not read (did you mean \"" + *key + ":\"?)";
                });
            continue;
        }
        warn(number, [&] {
            std::string text = "unknown key " + quote_text(line.name) + " in line " + where;
            if (const auto key = nearest_key(line.name, keys)) text += " (did you mean \"" + *key + "\"?)";
            return text;
        });
    }
    if (left_out > 0) warnings.push_back({0, "and " + std::to_string(left_out) + " more such lines"});
    return warnings;
}

namespace {

// Normal form, and no trailing separator ("/data/frames/" is "/data/frames").
std::filesystem::path plain_folder(const std::filesystem::path& folder) {
    std::filesystem::path p = folder.lexically_normal();
    if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
    return p;
}

// `folder` as the job file at `path` names it: relative to the file's folder
// when a relative path can reach it.
std::string folder_for_file(const std::string& folder, const std::filesystem::path& path) {
    if (folder.empty()) return folder;
    const std::filesystem::path target = utf8_path(folder);
    if (target.is_relative()) return folder;
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::absolute(path, ec).parent_path();
    if (ec) return folder;
    const std::filesystem::path relative = plain_folder(target).lexically_relative(plain_folder(base));
    return relative.empty() ? folder : path_text(relative);
}

void write_lines(const std::filesystem::path& path, const JobRecord& values) {
    std::string text;
    for (const auto& [key, value] : values) {
        text += key;
        text += ':';
        text += job_value_text(value);
        text += native_line_end;
    }
    write_file_atomically(path, text);
}

}  // namespace

void write_job_file(const std::filesystem::path& path, const JobRecord& values) { write_lines(path, values); }

void write_job_file(const std::filesystem::path& path, const JobRecord& values, const FormDescription& form) {
    JobRecord lines;
    lines.reserve(values.size());
    for (const std::string& key : form.file_order)
        if (const JobValue* v = find_value(values, key)) lines.emplace_back(key, *v);
    for (const auto& entry : values)
        if (!find_value(lines, entry.first)) lines.push_back(entry);
    for (const Field& f : form.fields) {
        if (!f.is_folder()) continue;
        for (auto& [key, value] : lines) {
            if (key != f.key || !std::holds_alternative<std::string>(value)) continue;
            const std::string folder = folder_for_file(std::get<std::string>(value), path);
            // A value is read up to a ":"; the folder would read back as
            // another one, and the job file would name the wrong images.
            if (folder.find(':') != std::string::npos)
                throw std::runtime_error("the folder " + quote_text(folder) + " of \"" + f.key +
                                         "\" cannot be named in a job file, which ends a value at a \":\" "
                                         "(save the job file where the folder can be named relative to it)");
            value = folder;
        }
    }
    write_lines(path, lines);
}

std::string job_folder_value(const std::string& value, const std::string& jobfile) {
    if (value.empty()) return value;
    std::filesystem::path folder = utf8_path(value);
    if (folder.is_relative() && !jobfile.empty()) folder = utf8_path(jobfile).parent_path() / folder;
    return path_text(plain_folder(folder));
}

}  // namespace lenvra
