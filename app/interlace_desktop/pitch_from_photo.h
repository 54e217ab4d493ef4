// The "From photo…" button beside Lenvra Interlace's lens pitch field: the
// pitch read from a photo of a printed pitch test under the sheet.
#pragma once

#include <string>

#include "getjob/job_values.h"
#include "pitch_reading_common/pitch_test_photo.h"

namespace lenvra::interlace_desktop {

inline constexpr const char* kFromPhoto = "From photo\u2026";

// The action of the button "From photo…": an open dialog for the photo
// ("Open the photo of the pitch test", starting in `photo_folder`: JPEG,
// PNG, TIFF and HEIC files, or any file), then one for the pattern's job
// file ("Open the pattern's job file", starting in `job_folder`), then
// "Reading the photo…" in the form while `reader` reads, then the
// reading's screen: its line ("60.117 lpi ± 0.004 (as seen from the
// camera's distance)") over the photo with what was found drawn on it, OK
// and Cancel. OK gives the pitch as the line writes it ("60.117"); Cancel,
// a cancelled dialog, or a failure of the reading (shown in an error box
// "Error" with its one line) give nothing, leaving the field as it was.
FieldAction pitch_from_photo(pitchreading::PhotoPitchReader reader, std::string photo_folder, std::string job_folder);

}  // namespace lenvra::interlace_desktop
