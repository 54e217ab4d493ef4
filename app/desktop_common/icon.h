// The window icon: a 100 x 100 RGBA picture of a round lens over a line
// grating, drawn by the program so that it needs no file.
#pragma once

#include "image/image.h"

namespace lenvra::desktop {

Image get_icon_32();

// An "RGBA" picture resized to size x size for a desktop's icon theme
// (16 x 16 to 256 x 256). Colours are resampled weighted by their opacity
// (premultiplied alpha), so the transparent surround does not darken the
// picture's smoothed edge. Throws std::invalid_argument for another mode.
Image scaled_icon(const Image& rgba, int size);

}  // namespace lenvra::desktop
