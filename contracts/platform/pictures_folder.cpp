/*
 * Works out where the user's pictures live from environment variables and, on platforms other than
 * Windows and macOS, from the XDG user-dirs.dirs file. pictures_folder() picks the rule by tag,
 * finds the home folder first, and falls back to its "Pictures" when the XDG lookup gives nothing.
 */
#include "platform/pictures_folder.h"

#include <exception>
#include <string_view>

#include "files/text_file.h"
#include "files/text_lines.h"
#include "files/utf8_path.h"

namespace lenvra::platform {

namespace {

// A variable set to an empty string counts as unset.
std::optional<std::filesystem::path> set_folder(const Environment& env, const std::string& name) {
    const auto value = env(name);
    if (!value || value->empty()) return std::nullopt;
    return utf8_path(*value);
}

// XDG_PICTURES_DIR as user-dirs.dirs gives it: XDG_PICTURES_DIR="$HOME/Bilder"
// or an absolute path in double quotes. The file is the user's own and may
// be missing or odd: anything else gives nothing.
std::optional<std::filesystem::path> xdg_pictures(const std::filesystem::path& config,
                                                  const std::filesystem::path& home) {
    std::string text;
    try {
        text = read_text_file(config / "user-dirs.dirs");
    } catch (const std::exception&) {
        return std::nullopt;
    }
    constexpr std::string_view key = "XDG_PICTURES_DIR=";
    std::optional<std::filesystem::path> found;
    // There is no early exit, so the last usable line wins, and a malformed one leaves an earlier
    // result in place.
    for (const TextLine& line : text_lines(text)) {
        std::string_view l = trim_blanks(line.text);
        if (l.substr(0, key.size()) != key) continue;
        l.remove_prefix(key.size());
        // The length test rejects a lone quote, which would pass as both first and last character
        // and make size() - 2 wrap around.
        if (l.size() < 2 || l.front() != '"' || l.back() != '"') continue;
        l = l.substr(1, l.size() - 2);
        constexpr std::string_view home_prefix = "$HOME";
        if (l.substr(0, home_prefix.size()) == home_prefix) {
            // Leading slashes must go, since joining an absolute path would discard home:
            // "$HOME/Bilder" leaves "Bilder", giving home / "Bilder", while "$HOME/" gives home
            // itself.
            l.remove_prefix(home_prefix.size());
            while (!l.empty() && l.front() == '/') l.remove_prefix(1);
            found = l.empty() ? home : home / utf8_path(std::string(l));
        } else if (!l.empty() && l.front() == '/') {
            found = utf8_path(std::string(l));
        }
    }
    return found;
}

}  // namespace

std::optional<std::filesystem::path> pictures_folder(const std::string& tag, const Environment& env) {
    if (tag == "Windo") {
        const auto profile = set_folder(env, "USERPROFILE");
        if (!profile) return std::nullopt;
        return *profile / "Pictures";
    }
    const auto home = set_folder(env, "HOME");
    if (!home) return std::nullopt;
    if (tag != "macOS") {
        // A relative $XDG_CONFIG_HOME is invalid and must be ignored.
        std::filesystem::path config = *home / ".config";
        if (const auto xdg = set_folder(env, "XDG_CONFIG_HOME"); xdg && xdg->is_absolute()) config = *xdg;
        if (const auto xdg = xdg_pictures(config, *home)) return xdg;
    }
    return *home / "Pictures";
}

}  // namespace lenvra::platform
