// The image mode of an interlaced canvas made from views of mixed modes, and
// the conversion of a view to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "image/image.h"

namespace lenvra {

// "CMYK" when every view is CMYK; else "RGBA" when any view has alpha, else
// "RGB" when any is colour, else "L". No views: "L". Inks are never mixed
// with light: views of "CMYK" and of another mode have no canvas mode
// (check cmyk_mixed first); std::invalid_argument.
Mode canvas_mode(const std::vector<Mode>& view_modes);

// The positions of the first "CMYK" view and of the first view of another
// mode, when the views hold both; std::nullopt otherwise.
std::optional<std::pair<std::size_t, std::size_t>> cmyk_mixed(const std::vector<Mode>& view_modes);

// A view in `mode`, which must hold at least the view's channels (a view is
// only ever widened to the canvas's mode, never narrowed, and "CMYK" is
// neither widened nor widened to). The rule:
//   L    -> RGB   grey g becomes (g, g, g)
//   L    -> RGBA  (g, g, g, 255)
//   RGB  -> RGBA  (r, g, b, 255): opaque
// The same mode returns the view unchanged (moved, not copied). Throws
// std::invalid_argument for a narrowing (RGB -> L, RGBA -> RGB, ...) and
// for a change to or from "CMYK".
Image widen_mode(Image&& view, Mode mode);

// One row of `width` pixels widened from `from` to `to` channels by the same
// rule (to >= from).
void widen_row(const std::uint8_t* src, int from, std::uint8_t* dst, int to, int width);

}  // namespace lenvra
