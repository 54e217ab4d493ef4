#include "getjob/job_file.h"

#include <map>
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

}  // namespace

JobRecord default_values(const FormDescription& form) {
    JobRecord values;
    values.reserve(form.fields.size() + form.groups.size());
    for (const Field& f : form.fields) values.emplace_back(f.key, f.def);
    for (const ButtonGroup& g : form.groups) values.emplace_back(g.name, g.def);
    return values;
}

JobRecord read_job_file(const std::filesystem::path& path, const FormDescription& form) {
    // A folder opens like a file on some systems and would read as empty.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        throw std::runtime_error("cannot read job file " + quote_path(path) + ": it is a folder");
    }
    const std::string text = read_text_file(path);

    std::map<std::string, FileEntry, std::less<>> entries;
    const std::vector<TextLine> lines = text_lines(text);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n].text;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            // The name of a line without ":" is the whole line with its line
            // end, which no key matches. Only a last line without a line end
            // can name a key this way; it gives that key an empty value.
            if (!lines[n].ended) entries.insert_or_assign(std::string(line), FileEntry{"", n + 1});
            continue;
        }
        std::string_view value = line.substr(colon + 1);
        value = value.substr(0, value.find(':'));  // text after a second ":" is not read
        entries.insert_or_assign(std::string(line.substr(0, colon)),
                                 FileEntry{std::string(trim_blanks(value)), n + 1});
    }

    JobRecord values = default_values(form);
    auto value = values.begin();
    for (const Field& f : form.fields) {
        const auto found = entries.find(f.key);
        if (found != entries.end()) {
            const FileEntry& e = found->second;
            if (f.is_text() || e.text.empty()) {
                value->second = e.text;
            } else if (const auto number = parse_number(e.text)) {
                value->second = *number;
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
