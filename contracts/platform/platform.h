// What the program asks of the platform: its description and tag, the
// per-user application-data folder, and the local clock.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace lenvra::platform {

// The platform's description text: "Windows 10.0.19045", "macOS 14.2",
// "Linux 6.1.0-18-amd64".
std::string platform_description();

// The platform tag: the description's first five characters ("Windo",
// "macOS", "Linux").
std::string platform_tag(const std::string& description);

// The tags the program runs on. "Linux" behaves like "Windo".
bool supported_tag(const std::string& tag);

// Looks up an environment variable, giving its value as UTF-8 text (on
// Windows from the wide environment); nullopt when it is not set.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;
Environment process_environment();

// The per-user application-data folder of `vendor` for the platform with
// this tag, worked out from the environment: on Windows %APPDATA%\vendor, on
// macOS ~/Library/Application Support/vendor, on Linux $XDG_DATA_HOME/vendor
// or ~/.local/share/vendor (an unset or relative $XDG_DATA_HOME is ignored).
// The folder need not exist. Throws std::runtime_error when the environment
// names no home folder.
std::filesystem::path app_data_folder(const std::string& tag, const std::string& vendor,
                                      const Environment& env);

// The local time of `when` in a strftime format ("%d/%m/%Y").
std::string local_time_text(const char* format, std::time_t when = std::time(nullptr));

}  // namespace lenvra::platform
