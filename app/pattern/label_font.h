// The label font of the lpi scale annotation: its file name, its pixel size,
// and how the job loads it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "image/font.h"

namespace lenvra {

// The label font's file name: "arial.ttf" on Windows ("Windo"), "Arial.ttf"
// elsewhere (file names are case-sensitive there).
std::string label_font_name(const std::string& OS);

// Label font size in pixels: the smaller of 10 * cell_size and
// trunc(lines_gapp * 0.6).
int label_font_size(int cell_size, std::int64_t lines_gapp);

// Finds and loads a font by file name at a pixel size: Font::load in the
// programs. The job looks its label font up by name once, through this.
using LoadFont = std::function<Font(std::string_view name, int pixel_size)>;

}  // namespace lenvra
