/*
 * Tells which platform the program runs on, where the user's application data belongs and what the
 * local time is. The description is cut to a tag, and the tag picks the rule for the data folder.
 * The environment is passed in as a function, so that rule can be worked out for any platform from
 * any set of variables.
 */
#include "platform/platform.h"

#include <cstdlib>
#include <stdexcept>

#include "files/utf8_path.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__APPLE__)
#include <sys/sysctl.h>
#else
#include <sys/utsname.h>
#endif

namespace lenvra::platform {

std::string platform_description() {
#if defined(_WIN32)
    return "Windows";
#elif defined(__APPLE__)
    char version[64] = {};
    std::size_t size = sizeof version;
    if (sysctlbyname("kern.osproductversion", version, &size, nullptr, 0) == 0)
        return std::string("macOS ") + version;
    // Without a version the text still begins with the five characters the tag is cut from.
    return "macOS";
#else
    utsname u{};
    if (uname(&u) == 0) return std::string(u.sysname) + " " + u.release;
    return "Linux";
#endif
}

std::string platform_tag(const std::string& description) { return description.substr(0, 5); }

bool supported_tag(const std::string& tag) {
    return tag == "Windo" || tag == "macOS" || tag == "Linux";
}

Environment process_environment() {
    return [](const std::string& name) -> std::optional<std::string> {
#if defined(_WIN32)
        // The wide environment: getenv gives the ANSI code page, which cannot
        // hold every user name. The names asked for are ASCII.
        const std::wstring wide_name(name.begin(), name.end());
        const wchar_t* value = ::_wgetenv(wide_name.c_str());
        if (!value) return std::nullopt;
        return path_text(std::filesystem::path(value));
#else
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
#endif
    };
}

namespace {

std::filesystem::path required(const Environment& env, const std::string& name) {
    const auto value = env(name);
    // An empty value counts as unset, since joining the vendor to it would give a path relative to
    // the current folder.
    if (!value || value->empty())
        throw std::runtime_error("cannot find the user's data folder: " + name + " is not set");
    return utf8_path(*value);
}

}  // namespace

std::filesystem::path app_data_folder(const std::string& tag, const std::string& vendor,
                                      const Environment& env) {
    // The tag is not checked here: whatever is neither of these two takes the XDG route below.
    if (tag == "Windo") return required(env, "APPDATA") / vendor;
    if (tag == "macOS") return required(env, "HOME") / "Library" / "Application Support" / vendor;
    // XDG: a relative $XDG_DATA_HOME is invalid and must be ignored.
    if (const auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty()) {
        const std::filesystem::path base = utf8_path(*xdg);
        if (base.is_absolute()) return base / vendor;
    }
    return required(env, "HOME") / ".local" / "share" / vendor;
}

std::string local_time_text(const char* format, std::time_t when) {
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    char text[128];
    // strftime returns 0 when the result does not fit, and the buffer's contents are then
    // unspecified. Building the string from the returned length gives an empty text in that case.
    const std::size_t n = std::strftime(text, sizeof text, format, &local);
    return std::string(text, n);
}

}  // namespace lenvra::platform
