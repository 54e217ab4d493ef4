// The job's description in a print's TIFF (print_description.h).
#include "job/print_description.h"

#include <stdexcept>

#include "job/program_version.h"

namespace lenvra {

namespace {

// Turns a job's values into "key=value" lines and back, with the same two character checks on both
// sides, so whatever the writer accepts splits again unambiguously. One malformed line makes the
// reader reject the whole text.
constexpr std::string_view kProgram = "Lenvra";

bool is_key(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// An empty value passes, and so does one holding "=". A line feed (0x0a) is below 0x20, so no
// value can break its line in two.
bool is_value(std::string_view value) {
    for (char c : value)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

}  // namespace

std::string print_description_text(const std::string& job, const DescriptionValues& values) {
    std::string text;
    const auto add = [&text](const std::string& key, const std::string& value) {
        if (!is_key(key)) throw std::invalid_argument("print description: bad key \"" + key + "\"");
        if (!is_value(value)) throw std::invalid_argument("print description: the value of " + key + " is not plain ASCII");
        text += key + "=" + value + "\n";
    };
    add("program", std::string(kProgram));
    add("version", program_version());
    add("job", job);
    for (const auto& [key, value] : values) add(key, value);
    return text;
}

std::optional<std::map<std::string, std::string, std::less<>>> read_print_description(std::string_view text) {
    std::map<std::string, std::string, std::less<>> values;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Each line must end in "\n", so a text cut off inside its last line is rejected, not read
        // in part.
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        // The first "=" separates, since a key cannot hold one: "a=b=c" gives key "a" and value
        // "b=c".
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos || !is_key(line.substr(0, eq)) || !is_value(line.substr(eq + 1)))
            return std::nullopt;
        // emplace keeps the first of repeated keys, so a later "program" line cannot replace the
        // fixed one.
        values.emplace(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    }
    const auto program = values.find("program");
    // An empty text skips the loop and is turned down here; a missing version is accepted.
    if (program == values.end() || program->second != kProgram || !values.contains("job")) return std::nullopt;
    return values;
}

}  // namespace lenvra
