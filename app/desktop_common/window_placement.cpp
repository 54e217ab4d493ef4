/*
 * Computes window positions and applies them. start_geometry and pass_geometry are pure arithmetic
 * on the screen's size; set_root and root_resize read that size from the window, show it and set
 * the result as geometry text.
 */
#include "desktop_common/window_placement.h"

#include <algorithm>

#include "desktop_common/icon.h"

namespace lenvra::desktop {

using toolkit::geometry_text;
using toolkit::ScreenSize;
using toolkit::WindowGeometry;

namespace {

// Drops the half pixel of an odd difference: 362.5 becomes 362, and -0.5 becomes 0.
int truncated(double v) { return static_cast<int>(v); }

}  // namespace

WindowGeometry start_geometry(ScreenSize screen, int width, int height) {
    return {width, height, truncated(screen.width / 2.0 - width / 2.0),
            truncated(screen.height / 2.0 - height / 2.0)};
}

WindowGeometry pass_geometry(ScreenSize screen, int width, int height) {
    const int w = std::min(width, screen.width);
    // On a 1024 x 600 screen a height of 500 becomes 450; y is then 75, and 75 - 100 is raised to
    // 0.
    const int h = std::min(height, screen.height - 150);
    const double x = screen.width / 2.0 - w / 2.0;
    const double y = screen.height / 2.0 - h / 2.0;
    return {w, h, truncated(x), truncated(std::max(0.0, y - 100))};
}

void set_root(toolkit::Window& root, int width, int height, const std::string& title) {
    root.raise();
    root.set_title(title);
    root.set_icon(get_icon_32());
    const ScreenSize screen = root.screen_size();
    root.show();
    root.set_geometry(geometry_text(start_geometry(screen, width, height)));
}

void root_resize(toolkit::Window& root, int width, int height) {
    const WindowGeometry g = pass_geometry(root.screen_size(), width, height);
    root.show();
    root.set_geometry(geometry_text(g));
    root.update();
}

}  // namespace lenvra::desktop
