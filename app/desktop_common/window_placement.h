// Where the main window goes: centred at start-up, a little above the centre
// at every pass, always within the screen.
#pragma once

#include <string>

#include "toolkit/toolkit_rules.h"
#include "toolkit/window_toolkit.h"

namespace lenvra::desktop {

// Centred: X = screen width / 2 - width / 2 and Y likewise, in real numbers,
// truncated toward zero. 1920 x 1080, 300 x 500 -> 300x500+810+290.
toolkit::WindowGeometry start_geometry(toolkit::ScreenSize screen, int width, int height);

// At most the screen's width and its height less 150, 100 pixels above the
// centre but never above the top edge. 1920 x 1080 -> 300x500+810+190;
// 1024 x 600 -> 300x450+362+0.
toolkit::WindowGeometry pass_geometry(toolkit::ScreenSize screen, int width, int height);

// First placement: raise, the title, the icon, show, centre.
void set_root(toolkit::Window& root, int width, int height, const std::string& title = "Lenvra");

// Placement at the start of a pass: show, place, then process every pending
// event and redraw.
void root_resize(toolkit::Window& root, int width, int height);

}  // namespace lenvra::desktop
