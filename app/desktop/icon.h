// The window icon: a 100 x 100 RGBA picture of a round lens over a line
// grating, drawn by the program so that it needs no file.
#pragma once

#include "image/image.h"

namespace lenvra::desktop {

Image get_icon_32();

}  // namespace lenvra::desktop
