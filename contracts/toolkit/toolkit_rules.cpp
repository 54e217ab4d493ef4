/*
 * Converts window geometry to text and back, completes save paths and builds file filter strings,
 * working on its arguments alone. The parser reads its view from the front through two helpers
 * that shorten it only on success, so chained calls take the fields in order. No state is kept
 * between calls.
 */
#include "toolkit/toolkit_rules.h"

#include <charconv>
#include <cstdio>

namespace lenvra::toolkit {

std::string geometry_text(const WindowGeometry& g) {
    char text[64];
    // With 32-bit ints, four numbers of at most 11 characters, three separators and the terminator
    // need 48 bytes.
    std::snprintf(text, sizeof text, "%dx%d+%d+%d", g.width, g.height, g.x, g.y);
    return text;
}

namespace {

// Reads an integer at the front of `text` and drops it; false when none.
bool take_int(std::string_view& text, int& value, bool allow_sign) {
    if (text.empty() || (!allow_sign && text.front() == '-')) return false;
    // from_chars skips no blanks, takes no plus sign and reports a value beyond int through ec, so
    // all three are refused.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end == text.data()) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool take_char(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

std::optional<WindowGeometry> parse_geometry(std::string_view text) {
    WindowGeometry g;
    if (!take_int(text, g.width, false) || !take_char(text, 'x') ||
        !take_int(text, g.height, false) || !take_char(text, '+') ||
        !take_int(text, g.x, true) || !take_char(text, '+') || !take_int(text, g.y, true) ||
        !text.empty())
        return std::nullopt;
    if (g.width <= 0 || g.height <= 0) return std::nullopt;
    return g;
}

std::string add_default_extension(const std::string& path, const std::string& extension) {
    if (path.empty() || extension.empty()) return path;
    // Only the text after the last separator is checked, so a dot in a folder name is no
    // extension.
    const auto slash = path.find_last_of("/\\");
    const std::string_view name =
        std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    // A leading dot names a hidden file, not an extension.
    if (name.size() > 1 && name.find('.', 1) != std::string_view::npos) return path;
    return path + (extension.front() == '.' ? extension : "." + extension);
}

std::string file_filter_text(const std::vector<FileType>& types) {
    std::string out;
    for (const auto& t : types) {
        if (!out.empty()) out += ";;";
        const bool wildcard = t.pattern.find_first_of("*?") != std::string::npos;
        out += t.description + " (" + (wildcard ? t.pattern : "*" + t.pattern) + ")";
    }
    return out;
}

}  // namespace lenvra::toolkit
