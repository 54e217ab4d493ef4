// The preview step of the desktop programs: the finished image shown before
// its save dialog (the toolkit's preview screen), the picture of the print
// fitted to the screen's room, and the printed size in words.
#pragma once

#include <string>

#include "image/image.h"
#include "toolkit/preview_screen.h"
#include "toolkit/window_toolkit.h"

namespace lenvra::desktop {

// Shows `screen` over `parent` until the user saves (true) or cancels and
// answers Yes to "Drop the image without saving it?" (title "Preview",
// false); No shows the screen again.
bool preview_until_decided(toolkit::WindowToolkit& tk, const void* parent, const toolkit::PreviewScreen& screen);

// The largest picture of a print of width x height pixels at xres x yres
// pixels per inch that fits a room of room_width x room_height in the
// print's physical aspect, with square picture pixels: its width
// min(room_width, floor(room_height * w_mm / h_mm)), its height
// round(width * h_mm / w_mm), each at least 1.
struct PictureSize {
    int width = 0, height = 0;
};
PictureSize fitted_size(int width, int height, double xres, double yres, int room_width, int room_height);

// The print fitted to the room (fitted_size): picture pixel (X, Y) is the
// mean, rounded, of the print's pixels in columns [floor(X * W / w),
// max(that + 1, floor((X + 1) * W / w))) and the rows likewise, in every
// channel; a picture larger than the print repeats its pixels.
Image fitted_print(const Image& print, double xres, double yres, int room_width, int room_height);

// The pitch typed in a preview's pitch field, in lenses per inch: a number
// of at least 1. Throws std::invalid_argument with a text for the user
// ("Type a pitch of at least 1 lens per inch.") for anything else.
double typed_pitch(const std::string& text);

// "199.81 × 150.00 mm printed, 9440 × 8504 pixels at 1200 × 1200 ppi".
std::string printed_size_text(int width, int height, double xres, double yres);

}  // namespace lenvra::desktop
