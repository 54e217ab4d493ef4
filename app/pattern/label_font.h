// The label font of the lpi scale annotation: its file name and pixel size.
#pragma once

#include <cstdint>
#include <string>

namespace lenvra {

// The label font's file name: "arial.ttf" on Windows ("Windo"), "Arial.ttf"
// elsewhere (file names are case-sensitive there).
std::string label_font_name(const std::string& OS);

// Label font size in pixels: the smaller of 10 * cell_size and
// trunc(lines_gapp * 0.6).
int label_font_size(int cell_size, std::int64_t lines_gapp);

}  // namespace lenvra
