// The alignment margins as a whole-image stage: stripes, targets, then the
// annotated image over them.
#include "support/staged_margins.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "image/checked_size.h"
#include "image/ops.h"
#include "pattern/margin_stripes.h"
#include "pattern/margin_target.h"

namespace lenvra {

namespace {

// True only above 1 MiB (1,048,576 bytes); at or below that the loops that ask it run on one
// thread, with the same bytes as the result.
bool worth_threads(std::size_t bytes) { return bytes > (1u << 20); }

}  // namespace

Image target(std::int64_t height, std::int64_t cmh, int cell_size, int nsteps, Mode mode) {
    return target_rows(height, cmh, cell_size, nsteps, mode).image(mode);
}

Image& paste_targets(Image& back, const Image& tpat, int cell_size) {
    const std::int64_t H = back.height(), w = tpat.width();
    // Each x is a target's left edge. The box spans the full height H, which is why the target
    // must be as high as the background. Where two targets overlap, the one later in
    // target_columns ends on top.
    for (const std::int64_t x : target_columns(back.width(), w, cell_size)) paste(back, tpat, Box{x, 0, x + w, H});
    return back;
}

void add_margins(Interlace& inter, std::int64_t vmargin, int margin_cells, std::int64_t cmh, int nsteps) {
    if (!inter.ncells)
        throw std::logic_error("alignment margins: the annotated image's width in cells is not known");
    const int cs = inter.whole_cs();
    const Image& im = inter.im;
    const int ch = im.channels();

    // The sum is widened to 64 bits first, so it cannot overflow before checked_side looks at it.
    // With 100 cells, 5 margin cells and a cell size of 10, the background is 110 cells and 1100
    // pixels wide.
    const std::int64_t back_ncells = static_cast<std::int64_t>(*inter.ncells) + 2 * static_cast<std::int64_t>(margin_cells);
    const int back_ncells_int = checked_side(back_ncells, "alignment margins", "a background width in cells");
    const int back_width = checked_side(back_ncells * cs, "alignment margins", "a background width");
    const int back_height = checked_side(im.height() + 2 * vmargin, "alignment margins", "a background height");
    Image back(back_width, back_height, im.mode());

    // One striped row; every row of the background is the same.
    const std::vector<std::uint8_t> row = stripe_row(back_ncells, cs, ch);

    // The annotated image is pasted last over its box, so the stripes are
    // only laid where it will not cover them.
    const Box box{static_cast<std::int64_t>(margin_cells) * cs, vmargin,
                  static_cast<std::int64_t>(margin_cells) * cs + im.width(), vmargin + im.height()};
    // Byte offsets into a row, hence the factor ch: 2 margin cells of 10 pixels in RGB give 60.
    // Clamping keeps both offsets inside the row when the box reaches past the background, as it
    // does with a negative margin.
    const std::size_t left_end = static_cast<std::size_t>(std::clamp<std::int64_t>(box.left, 0, back_width)) * ch;
    const std::size_t right_begin =
        static_cast<std::size_t>(std::clamp<std::int64_t>(box.right, 0, back_width)) * ch;
    const std::size_t n = back.row_bytes();
#pragma omp parallel for schedule(static) if (worth_threads(back.size_bytes()))
    for (int y = 0; y < back_height; ++y) {
        std::uint8_t* dst = back.row(y);
        // Rows beside the annotated image get only their two ends, and the gap is filled by the
        // last copy below. Rows above and below it, or a box with no width inside the background,
        // take the whole striped row.
        if (y >= box.top && y < box.bottom && right_begin > left_end) {
            std::memcpy(dst, row.data(), left_end);
            std::memcpy(dst + right_begin, row.data() + right_begin, n - right_begin);
        } else {
            std::memcpy(dst, row.data(), n);
        }
    }

    // The targets go over the stripes but before the annotated image, which then hides whatever
    // part of a target lies under it, leaving the centre one visible only in the top and bottom
    // margins.
    paste_targets(back, target(back_height, cmh, cs, nsteps, im.mode()), cs);

    // The annotated image, row by row in parallel (the same bytes as paste()).
    const std::int64_t x0 = std::max<std::int64_t>(box.left, 0);
    // The box is cut to the background here, and the source offsets in the loop make up for the
    // cut. With box.left at -10, x0 is 0 and copying starts at column 10 of the annotated image.
    const std::int64_t x1 = std::min<std::int64_t>(box.right, back_width);
    const std::int64_t y0 = std::max<std::int64_t>(box.top, 0);
    const std::int64_t y1 = std::min<std::int64_t>(box.bottom, back_height);
    if (x0 < x1) {
        const std::size_t bytes = static_cast<std::size_t>(x1 - x0) * ch;
#pragma omp parallel for schedule(static) if (worth_threads(im.size_bytes()))
        for (std::int64_t y = y0; y < y1; ++y)
            std::memcpy(back.row(static_cast<int>(y)) + x0 * ch,
                        im.row(static_cast<int>(y - box.top)) + (x0 - box.left) * ch, bytes);
    }

    // Must come after the last read of im, which is a reference to inter.im and names the new
    // background from here on. The size checks above throw before inter is touched, so a refused
    // size leaves it unchanged.
    inter.im = std::move(back);
    inter.ncells = back_ncells_int;
}

}  // namespace lenvra
