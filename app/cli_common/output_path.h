// The output file named on a command line, checked before any work: a job
// that runs for minutes must not fail at its end over a name that could
// never be written.
#pragma once

#include <stdexcept>
#include <string>

namespace lenvra::cli {

// An output name that cannot be used; the message says why.
struct OutputRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The TIFF file that `typed` names, with ".tif" added when the name has no
// extension, after checking that it can be written: the name is no folder
// (`"DIR" is a folder`, the name quoted as typed; a name ending in a
// separator names a folder too), it names a TIFF file (`the <what> can only
// be saved as a TIFF file (".tif"), not as "out.png"`), its folder exists and
// takes a new file, and the name is within the file system's length limit.
// Throws OutputRefused.
//   "out" -> "out.tif"    "out.tif" -> "out.tif"    "/tmp" -> refused
std::string checked_tiff_path(const std::string& typed, const std::string& what);

}  // namespace lenvra::cli
