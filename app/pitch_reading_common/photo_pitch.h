// A photo's reading of the lens pitch as the programs tell it: the reading,
// its uncertainty as shown, and its line of text.
#pragma once

#include <string>

#include "image/image.h"
#include "pitch_reader/read_pitch.h"

namespace lenvra::pitchreading {

struct PhotoPitch {
    pitch::PitchReading reading;
    double uncertainty = 0;  // as told: the reading's, at least 0.001 lpi
    // "60.117 lpi ± 0.004 (as seen from the camera's distance)": the pitch
    // and its uncertainty to three decimals.
    std::string line;
};

// Reads `photo` (upright, any mode) of the pattern of `geometry`. Throws
// std::runtime_error with the reader's one-line refusal when it reads
// nothing.
PhotoPitch pitch_of_photo(const Image& photo, const pitch::PitchTestGeometry& geometry);

// The reading's pitch as its line writes it, "60.117": what a lens pitch
// field is filled with.
std::string pitch_text(const PhotoPitch& pitch);

}  // namespace lenvra::pitchreading
