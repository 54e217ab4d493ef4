// Finding a font file by name.
#include "image/font_lookup.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#if defined(__linux__)
#include <fontconfig/fontconfig.h>
#endif

#include "files/utf8_path.h"

namespace lenvra {

namespace {

namespace fs = std::filesystem;

// Folds one byte at a time. The lambda takes unsigned char because std::tolower is undefined for
// negative values, which bytes above 127 would be where char is signed.
std::string fold_case(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// An unset or empty variable adds nothing. Joining an empty value with "Fonts" would give a
// relative path, and the search would then run under the current directory.
void add_env_folder(std::vector<fs::path>& folders, const char* variable, const char* sub) {
    if (const char* value = std::getenv(variable); value != nullptr && *value != '\0')
        folders.push_back(fs::path(value) / sub);
}

// The order matters: find_font_file stops at the first folder with a match, so a font in an
// earlier folder wins over one of the same name in a later folder.
std::vector<fs::path> font_folders() {
    std::vector<fs::path> folders;
#if defined(_WIN32)
    add_env_folder(folders, "WINDIR", "Fonts");
    add_env_folder(folders, "LOCALAPPDATA", "Microsoft/Windows/Fonts");
#elif defined(__APPLE__)
    folders.push_back("/Library/Fonts");
    folders.push_back("/System/Library/Fonts");
    add_env_folder(folders, "HOME", "Library/Fonts");
#else
    folders.push_back("/usr/share/fonts");
    folders.push_back("/usr/local/share/fonts");
    add_env_folder(folders, "HOME", ".local/share/fonts");
    add_env_folder(folders, "HOME", ".fonts");
#endif
    return folders;
}

// The caller must pass `wanted` already folded, since only the file's side is folded here. The
// whole file name is compared, extension included: "arial.ttf" finds "Arial.TTF", but "arial" does
// not.
std::optional<fs::path> search_folder(const fs::path& folder, const std::string& wanted) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    std::optional<fs::path> best;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    // A failure to open the folder skips the loop, and a failure while advancing ends it; whatever
    // was found up to then is still returned.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (fold_case(path_text(it->path().filename())) != wanted) continue;
        // A separate error code, so that one entry whose status can't be read is passed over
        // without ending the walk through `ec`.
        std::error_code file_ec;
        if (!it->is_regular_file(file_ec)) continue;
        // readdir order is arbitrary: keep the choice stable between runs.
        if (!best || it->path() < *best) best = it->path();
    }
    return best;
}

#if defined(__linux__)
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

bool same_family(const FcChar8* a, const FcChar8* b) { return FcStrCmpIgnoreCase(a, b) == 0; }

// Builds a pattern holding just the family, lets the configuration extend it with aliases and
// defaults, and takes the best match. The extended pattern is kept because its bindings decide
// below whether that match is acceptable.
std::optional<fs::path> ask_fontconfig(const std::string& family) {
    if (family.empty()) return std::nullopt;
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Both substitutions must come before FcFontMatch, which expects a completed pattern. A null
    // configuration means the current one.
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return std::nullopt;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match || result != FcResultMatch) return std::nullopt;

    // fontconfig always offers some font. Accept it only when one of its
    // families is the requested family or a strongly bound alias of it (as
    // "Liberation Sans" is for "Arial"); families added as generic fallbacks
    // are bound weakly.
    bool accepted = false;
    FcChar8* matched = nullptr;
    // The outer loop walks the family names of the font found, the inner one those of the extended
    // request. Each ends when its index runs past the last value, or as soon as one pair is
    // accepted.
    for (int m = 0; !accepted && FcPatternGetString(match.get(), FC_FAMILY, m, &matched) == FcResultMatch; ++m) {
        FcValue value;
        FcValueBinding binding;
        for (int r = 0; !accepted && FcPatternGetWithBinding(pattern.get(), FC_FAMILY, r, &value,
                                                             &binding) == FcResultMatch;
             ++r) {
            accepted = value.type == FcTypeString && binding == FcValueBindingStrong &&
                       same_family(value.u.s, matched);
        }
    }
    FcChar8* file = nullptr;
    if (!accepted || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        return std::nullopt;
    // The string still belongs to `match`, so it is copied into a path while `match` is alive.
    fs::path found(reinterpret_cast<const char*>(file));
    std::error_code ec;
    if (!fs::is_regular_file(found, ec)) return std::nullopt;
    return found;
}
#endif

}  // namespace

// Goes from the most exact reading of the name to the loosest, and returns at the first that gives
// a file.
std::optional<fs::path> find_font_file(std::string_view name) {
    if (name.empty()) return std::nullopt;
    const fs::path given = utf8_path(std::string(name));
    std::error_code ec;
    if (fs::is_regular_file(given, ec)) {
        fs::path whole = fs::absolute(given, ec);
        // If the absolute path can't be formed, the path as given is still usable and is returned.
        return ec ? given : whole;
    }

    // Only the last component is searched for: "fonts/Arial.ttf", when it is no file itself, is
    // looked up as "arial.ttf". A name ending in a slash has no such component and skips the
    // folders.
    const std::string wanted = fold_case(path_text(given.filename()));
    if (!wanted.empty()) {
        for (const fs::path& folder : font_folders())
            if (auto found = search_folder(folder, wanted)) return found;
    }
#if defined(__linux__)
    if (auto found = ask_fontconfig(path_text(given.stem()))) return found;
#endif
    return std::nullopt;
}

}  // namespace lenvra
