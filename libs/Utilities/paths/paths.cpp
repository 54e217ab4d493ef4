#include "paths/paths.h"

#include <cctype>
#include <map>
#include <string_view>
#include <system_error>

#include "files/text_file.h"
#include "files/text_lines.h"
#include "files/utf8_path.h"

namespace lenvra {

namespace {

constexpr char separator = static_cast<char>(std::filesystem::path::preferred_separator);

#ifdef _WIN32
bool is_separator(char c) { return c == '/' || c == '\\'; }
#else
bool is_separator(char c) { return c == '/'; }
#endif

// A path taken apart lexically: a drive or network prefix (Windows only),
// whether it starts at a root, and its steps without "." and empty ones.
struct PathParts {
    std::string prefix;
    bool rooted = false;
    std::vector<std::string> steps;
};

PathParts split_path(std::string_view path) {
    PathParts parts;
#ifdef _WIN32
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        parts.prefix = std::string(path.substr(0, 2));
        path.remove_prefix(2);
    } else if (path.size() >= 3 && is_separator(path[0]) && is_separator(path[1]) &&
               !is_separator(path[2])) {
        // A network path (\\server\share) keeps its double separator.
        parts.prefix = std::string(1, separator);
    }
#endif
    parts.rooted = !path.empty() && is_separator(path.front());
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && is_separator(path[i])) ++i;
        std::size_t j = i;
        while (j < path.size() && !is_separator(path[j])) ++j;
        const std::string_view step = path.substr(i, j - i);
        if (!step.empty() && step != ".") parts.steps.emplace_back(step);
        i = j;
    }
    return parts;
}

std::string join_path(const PathParts& parts) {
    std::string out = parts.prefix;
    if (parts.rooted) out += separator;
    for (std::size_t k = 0; k < parts.steps.size(); ++k) {
        if (k > 0) out += separator;
        out += parts.steps[k];
    }
    return out.empty() ? std::string(".") : out;
}

// True when a file that is not a folder exists there, links followed. Any
// question the file system cannot answer counts as "no such file".
bool names_regular_file(const std::string& text) {
    if (text.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(utf8_path(text), ec);
}

// What a remembered value stands for: the folder of a file it names, else
// the value itself in normal form ("" stays "").
std::string folder_text(const std::string& value) {
    if (value.empty()) return value;
    if (names_regular_file(value)) return folder_of(value);
    return normal_path(value);
}

}  // namespace

std::string path_value(const PathsRecord& paths, const std::string& name) {
    for (const auto& [key, value] : paths)
        if (key == name) return value;
    return "";
}

void set_path(PathsRecord& paths, const std::string& name, const std::string& folder) {
    for (auto& [key, value] : paths)
        if (key == name) {
            value = folder;
            return;
        }
    paths.emplace_back(name, folder);
}

std::string normal_path(const std::string& path) { return join_path(split_path(path)); }

std::string folder_of(const std::string& path) {
    PathParts parts = split_path(path);
    if (!parts.steps.empty()) parts.steps.pop_back();
    return join_path(parts);
}

PathsRecord openpaths(const PathsRecord& files, const std::filesystem::path& paths_file) {
    std::map<std::string, std::string, std::less<>> read;
    // A missing file or a folder in its place reads as no lines; anything
    // else is read, and a device, a pipe or an oversized file is refused.
    std::error_code ec;
    const auto status = std::filesystem::status(paths_file, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status)) {
        const std::string text = read_text_file(paths_file);
        for (const TextLine& text_line : text_lines(text)) {
            const std::string_view line = text_line.text;
            // Blank lines and other text without "?" name nothing.
            const auto mark = line.find('?');
            if (mark == std::string_view::npos) continue;
            const std::string_view name = trim_blanks(line.substr(0, mark));
            std::string_view folder = line.substr(mark + 1);
            folder = folder.substr(0, folder.find('?'));
            const std::string path = normal_path(std::string(trim_blanks(folder)));
            read.insert_or_assign(std::string(name), names_regular_file(path) ? folder_of(path) : path);
        }
    }

    PathsRecord result;
    result.reserve(files.size());
    for (const auto& [name, value] : files) {
        const auto found = read.find(name);
        if (found != read.end()) {
            result.emplace_back(name, found->second);
        } else {
            result.emplace_back(name, names_regular_file(value) ? folder_of(value) : value);
        }
    }
    return result;
}

void savepaths(const PathsRecord& files, const std::filesystem::path& paths_file) {
    std::string text;
    for (const auto& [name, value] : files) {
        text += name;
        text += '?';
        text += folder_text(value);
        text += native_line_end;
    }
    write_file_atomically(paths_file, text);
}

}  // namespace lenvra
