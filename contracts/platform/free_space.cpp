#include "platform/free_space.h"

#include <system_error>

namespace lenvra::platform {

std::optional<std::uint64_t> free_space(const std::filesystem::path& folder) {
    std::error_code ec;
    // Windows answers for the volume of a folder that does not exist.
    if (!std::filesystem::is_directory(folder, ec)) return std::nullopt;
    const std::filesystem::space_info space = std::filesystem::space(folder, ec);
    // static_cast<uintmax_t>(-1) is the standard's "unknown".
    if (ec || space.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
    return static_cast<std::uint64_t>(space.available);
}

}  // namespace lenvra::platform
