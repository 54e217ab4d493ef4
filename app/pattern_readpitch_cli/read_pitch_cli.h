// lenvra-read-pitch: the lens pitch read from a photo of a printed
// pitch-test pattern with the sheet laid on it.
//
//   lenvra-read-pitch PHOTO --job JOB.txt [--json] [--debug-image OUT.png]
//
// PHOTO is a HEIC (HEIF) file, as phones take them, or a JPEG (turned upright
// by its Exif orientation), PNG or TIFF file, read with the image readers'
// limits (open_photo); JOB.txt the job file the pattern was
// made from, read and checked as lenvra-pattern reads it, its geometry worked
// out by the same preflight. On success one line on standard output,
//   "60.117 lpi ± 0.004 (as seen from the camera's distance)"
// or with --json one JSON object (lpi, uncertainty, row, lines_found, ...),
// and exit status 0. A photo that cannot be read, or read as this pattern,
// is one line "Error: <why>" on standard error and exit status 1; a wrong
// command line exit status 2.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace lenvra::readpitch {

inline constexpr const char* kUsage =
    "usage: lenvra-read-pitch PHOTO --job JOB.txt [--json] [--debug-image OUT.png]";

// `args` are the arguments after the program name.
int run_read_pitch_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lenvra::readpitch
