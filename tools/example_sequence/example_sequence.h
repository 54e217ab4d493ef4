// A small example image sequence for the interlacing programs: numbered PNG
// frames of a shape turning a little from one frame to the next, each frame
// labelled with its number.
#pragma once

#include <filesystem>

#include "image/image.h"

namespace lenvra::examples {

struct SequenceOptions {
    int frames = 12;
    int width = 240;
    int height = 180;
    // "L", "RGB", "RGBA" (the shape opaque on a half-transparent ground), or
    // "CMYK" (Deflate TIFF files "01.tif" ... of the RGB frames' complementary
    // inks)
    Mode mode = Mode::RGB;
    int turn_degrees = 30;  // the shape turns this much over the whole sequence
};

// Frame k (0-based) of the sequence.
Image example_frame(const SequenceOptions& options, int k);

// Writes "01.png" ... (two-digit numbers from 1) into `folder`, creating it.
// Throws std::runtime_error naming the file when one cannot be written.
void write_example_sequence(const std::filesystem::path& folder, const SequenceOptions& options);

}  // namespace lenvra::examples
