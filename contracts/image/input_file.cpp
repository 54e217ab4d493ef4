/*
 * Classifies a path by two status queries, the entry itself and then what it leads to, and puts a
 * refusal into words. Both queries use the error_code forms, so a failed one comes back as a kind
 * and a reason, not as an exception.
 */
#include "image/input_file.h"

#include <system_error>

#include "files/quoted_text.h"

namespace lenvra {

namespace {

namespace fs = std::filesystem;

std::string not_a_file(fs::file_type type) {
    switch (type) {
        case fs::file_type::directory: return "it is a folder";
        case fs::file_type::fifo: return "it is a named pipe, not a file";
        case fs::file_type::socket: return "it is a socket, not a file";
        case fs::file_type::block:
        case fs::file_type::character: return "it is a device, not a file";
        default: return "it is not a regular file";
    }
}

}  // namespace

InputEntry input_entry(const fs::path& path) {
    using Kind = InputEntry::Kind;
    std::error_code ec;
    // The entry itself first: a link that leads nowhere is still there.
    const fs::file_status entry = fs::symlink_status(path, ec);
    // Tested before ec, which a missing entry may set as well; the other order could report it as
    // Unresolved.
    if (entry.type() == fs::file_type::not_found) return {Kind::Missing, {}};
    if (ec) return {Kind::Unresolved, ec.message()};
    const fs::file_status target = fs::status(path, ec);
    // The entry itself was found above, so not_found here concerns the target of a link.
    if (target.type() == fs::file_type::not_found)
        return {Kind::Unresolved, "it is a symbolic link to a missing file"};
    if (ec) return {Kind::Unresolved, ec.message()};
    if (target.type() == fs::file_type::regular) return {Kind::File, {}};
    return {Kind::NotAFile, not_a_file(target.type())};
}

std::runtime_error cannot_open_image(const fs::path& path, const std::string& reason) {
    return std::runtime_error("cannot open image " + quote_path(path) + ": " + reason);
}

}  // namespace lenvra
