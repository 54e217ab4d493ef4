// The memory sink of a row source: the whole image in one allocation.
#include "image/row_source.h"

namespace lenvra {

Image draw_image(const RowSource& source) {
    // draw_rows writes every byte, its threads the first to touch the pages.
    Image out(source.width(), source.height(), source.mode(), Image::uninitialized);
    if (!out.empty()) source.draw_rows(0, out.height(), out.data(), out.row_bytes(), {});
    return out;
}

}  // namespace lenvra
