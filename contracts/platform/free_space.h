// How much a file system can still take, for the checks made before a large
// file is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace lenvra::platform {

// The bytes that this program may still write to the file system holding
// `folder` (its space available to an unprivileged user); std::nullopt
// when it cannot be told (no such folder, a file system that does not say).
std::optional<std::uint64_t> free_space(const std::filesystem::path& folder);

}  // namespace lenvra::platform
