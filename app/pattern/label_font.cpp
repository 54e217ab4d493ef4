// The label font's name and size.
#include "pattern/label_font.h"

#include <algorithm>

#include "numbers/rounding.h"

namespace lenvra {

std::string label_font_name(const std::string& OS) {
    return OS == "Windo" ? "arial.ttf" : "Arial.ttf";
}

int label_font_size(int cell_size, std::int64_t lines_gapp) {
    // Cell size 4 and gap 100 give min(40, 60) = 40; a gap of 1 truncates to 0. The 64-bit product
    // cannot overflow.
    return static_cast<int>(
        std::min<std::int64_t>(10 * std::int64_t{cell_size},
                               trunc_to_int(static_cast<double>(lines_gapp) * 0.6)));
}

}  // namespace lenvra
