// Lenvra's preview screen: the pitch-test pattern fitted to the screen, or as
// it looks through a lens sheet of the pitch typed in its "lens pitch" field,
// where the row labelled with the sheet's true pitch looks uniform.
#pragma once

#include "image/image.h"
#include "toolkit/preview_screen.h"

namespace lenvra::desktop {

// The screen of `pattern` (the image about to be saved, at xres x yres): its
// printed size, and the field "lens pitch" starting at `lpic`, the pattern's
// centre pitch. Through the sheet the pattern is seen from straight in front
// (lens_model/view_render.h). The screen refers to `pattern`, which must
// outlive it.
toolkit::PreviewScreen pattern_preview(const Image& pattern, double xres, double yres, double lpic);

}  // namespace lenvra::desktop
