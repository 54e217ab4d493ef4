// Which paths the image readers may open: regular files only, told without
// opening them.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace lenvra {

// What a path names, told from its status alone (never by opening it, so a
// named pipe is not waited on and a device is not touched).
struct InputEntry {
    enum class Kind {
        Missing,     // no entry of that name, not even a link
        File,        // a regular file, or a link that leads to one
        NotAFile,    // a folder, a named pipe, a socket or a device
        Unresolved,  // there, but its status cannot be told: a link that leads
                     // nowhere or in a loop, a folder that may not be searched
    };
    Kind kind = Kind::Missing;
    // Why it cannot be read, for NotAFile and Unresolved: "it is a folder",
    // "it is a named pipe, not a file", "it is a symbolic link to a missing
    // file", or the system's reason ("Too many levels of symbolic links").
    std::string reason;
};
InputEntry input_entry(const std::filesystem::path& path);

// The readers' failure to open `path`, as every reader reports it:
// std::runtime_error("cannot open image \"<path>\": <reason>").
std::runtime_error cannot_open_image(const std::filesystem::path& path, const std::string& reason);

}  // namespace lenvra
