// The pitch read from a photo of a printed pitch test and the pattern's job
// file, with its picture: what a program that offers the reading is given.
//
// Working out where a job file's pattern lies takes the pattern job's own
// preflight, which no shared folder and no other job may include. So the
// reading is declared here and defined by the pattern job's program
// lenvra-read-pitch (app/pattern_readpitch_cli/, library
// lenvra_pattern_readpitch); another job's program takes it as a
// PhotoPitchReader given at start-up, its main() passing
// read_pitch_test_photo, and links that library.
#pragma once

#include <filesystem>
#include <functional>

#include "image/image.h"
#include "pitch_reading_common/photo_pitch.h"

namespace lenvra::pitchreading {

struct PhotoReading {
    PhotoPitch pitch;
    Image picture;  // the photo with what was found drawn on it (debug_image)
};

// Reads `photo` (HEIC, JPEG turned by its Exif orientation, PNG or TIFF,
// read with the image readers' limits: open_photo) of the pattern printed
// from `job_file` (read and checked as lenvra-pattern reads it; its date
// does not matter). Throws std::exception with a one-line text: the
// reader's refusal, a file that cannot be read, a job file's wrong value.
PhotoReading read_pitch_test_photo(const std::filesystem::path& photo, const std::filesystem::path& job_file);

using PhotoPitchReader =
    std::function<PhotoReading(const std::filesystem::path& photo, const std::filesystem::path& job_file)>;

}  // namespace lenvra::pitchreading
