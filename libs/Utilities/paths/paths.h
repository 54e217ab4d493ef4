// The paths file: named folders remembered between runs, one "name?folder"
// line each.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace lenvra {

// Ordered names with folder values ("" when none is known).
using PathsRecord = std::vector<std::pair<std::string, std::string>>;

// The normal form of a path: repeated separators, "." steps and a trailing
// separator dropped, ".." kept; "" becomes ".".
std::string normal_path(const std::string& path);
// The folder of a path in normal form; "." for a bare name and for "".
std::string folder_of(const std::string& path);

// The record with exactly the names of `files`, each read from the file or
// else from its default (a default naming an existing file gives its folder).
PathsRecord openpaths(const PathsRecord& files, const std::filesystem::path& paths_file);

// Writes one "name?folder" line per entry, in order; a value naming an
// existing file is written as its folder. Replaces the file only when complete.
void savepaths(const PathsRecord& files, const std::filesystem::path& paths_file);

}  // namespace lenvra
