// lenvra-read-pitch's reading of a photo with its job file, as the programs
// of other jobs are given it (pitch_reading_common/pitch_test_photo.h).
#include "image/photo_file.h"
#include "pattern_readpitch_cli/reader_geometry.h"
#include "pitch_reading_common/debug_image.h"
#include "pitch_reading_common/pitch_test_photo.h"

namespace lenvra::pitchreading {

PhotoReading read_pitch_test_photo(const std::filesystem::path& photo_file, const std::filesystem::path& job_file) {
    const pitch::PitchTestGeometry geometry = readpitch::job_file_geometry(job_file);
    const Image photo = open_photo(photo_file);
    PhotoPitch pitch = pitch_of_photo(photo, geometry);
    Image picture = debug_image(photo, geometry, pitch.reading);
    return {std::move(pitch), std::move(picture)};
}

}  // namespace lenvra::pitchreading
