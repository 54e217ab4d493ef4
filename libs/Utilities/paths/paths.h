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

// The folder remembered under `name`, "" when the record has none.
std::string path_value(const PathsRecord& paths, const std::string& name);
// Remembers `folder` under `name`: replaces its value, or adds the name at the end.
void set_path(PathsRecord& paths, const std::string& name, const std::string& folder);

// The normal form of a path, worked out on the text alone: repeated
// separators, "." steps and a trailing separator dropped, ".." kept (a ".."
// after a link is not the link's parent); "" becomes ".". On Windows the slash
// and the backslash both separate, the backslash is written and a drive
// ("C:") is kept.
//   "a//b/./c/" -> "a/b/c"    "../x/.." -> "../x/.."    "/" -> "/"
std::string normal_path(const std::string& path);
// The folder of a path: the normal form without its last step; "." for a bare
// name and for "", the root for the root.
//   "/data/jobs/a.txt" -> "/data/jobs"    "a.txt" -> "."    "x/.." -> "x"
std::string folder_of(const std::string& path);

// The record with exactly the names of `files`, in their order, each with the
// folder read from the file or else its default (a default naming an existing
// file gives that file's folder, any other default is kept as it stands).
// Each line: the name before the first "?" and the folder up to the next "?",
// both trimmed of blanks; the folder in normal form, the folder of a file it
// names; the last line of a name counts. Lines without "?" are ignored. LF,
// CR LF and CR end lines; a file that is not UTF-8 is read as Latin-1.
// A missing file, or a folder in its place, reads as no lines. Throws
// std::runtime_error when the file exists but cannot be read, is no regular
// file (a device, a pipe) or is larger than kTextFileLimit.
PathsRecord openpaths(const PathsRecord& files, const std::filesystem::path& paths_file);

// Writes one "name?folder" line per entry, in order, UTF-8 with the platform's
// line end: a value naming an existing file is written as its folder, any
// other value in normal form, an empty value as nothing ("job?"). Replaces the
// file only when complete; throws std::runtime_error on failure, leaving the
// previous file as it was.
void savepaths(const PathsRecord& files, const std::filesystem::path& paths_file);

}  // namespace lenvra
