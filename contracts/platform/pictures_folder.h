// The user's pictures folder, where a save dialog starts when no folder of
// the program's own is known.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace lenvra::platform {

// The pictures folder for the platform with this tag, worked out from the
// environment: on Windows %USERPROFILE%\Pictures, on macOS ~/Pictures, on
// Linux the XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs (or
// ~/.config/user-dirs.dirs; "$HOME/..." or an absolute path), else
// ~/Pictures. The folder need not exist. Empty when the environment names no
// home folder.
std::optional<std::filesystem::path> pictures_folder(const std::string& tag, const Environment& env);

}  // namespace lenvra::platform
