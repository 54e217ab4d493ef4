/*
 * Runs the pitch reader on a photo and turns its outcome into the figures and text to show, a
 * refusal becoming an exception.
 */
#include "pitch_reading_common/photo_pitch.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace lenvra::pitchreading {

namespace {

// snprintf cuts the text at 47 characters rather than overrunning the buffer.
std::string fixed(double v, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// A fit can be tighter than the three decimals the line tells.
constexpr double kSmallestUncertainty = 0.001;

}  // namespace

PhotoPitch pitch_of_photo(const Image& photo, const pitch::PitchTestGeometry& geometry) {
    pitch::PitchOutcome outcome = pitch::read_pitch(photo, geometry);
    if (!outcome.reading) throw std::runtime_error(outcome.refusal);
    PhotoPitch p{.reading = std::move(*outcome.reading)};
    // A fit of 0.0002 is told as 0.001; unraised, it would print as 0.000.
    p.uncertainty = std::max(p.reading.uncertainty, kSmallestUncertainty);
    p.line = fixed(p.reading.lpi, 3) + " lpi \u00b1 " + fixed(p.uncertainty, 3) + " (as seen from the camera's distance)";
    return p;
}

std::string pitch_text(const PhotoPitch& pitch) { return fixed(pitch.reading.lpi, 3); }

}  // namespace lenvra::pitchreading
