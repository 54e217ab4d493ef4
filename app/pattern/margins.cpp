#include "pattern/margins.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/ops.h"
#include "numbers/rounding.h"

namespace lenvra {

namespace {

int checked_size(std::int64_t v, const char* what) {
    if (v < 0 || v > std::numeric_limits<int>::max())
        throw std::length_error(std::string("alignment margins: ") + what + " of " + std::to_string(v) +
                                " pixels is out of range");
    return static_cast<int>(v);
}

bool worth_threads(std::size_t bytes) { return bytes > (1u << 20); }

}  // namespace

StripeCell stripe_cell(int cs) {
    const int nw = static_cast<int>(round_to_int(cs / 4.0));
    return {nw, cs - 2 * nw};
}

SharedRows target_rows(std::int64_t height, std::int64_t cmh, int cell_size, int nsteps, Mode mode) {
    if (cell_size < 1 || nsteps < 1)
        throw std::invalid_argument("alignment target: the cell size and the number of steps must be at least 1");
    const int width = checked_size(static_cast<std::int64_t>(cell_size) * nsteps, "a target width");
    const int h = checked_size(height, "a target height");
    Image out(width, 1, mode, kWhite);  // the row without marks
    if (h == 0) return SharedRows(width, 0, mode, out.row(0));

    // Drawing scale: every cell is drawn nsteps times wider than it will be.
    const int delta = cell_size;
    const int lwidth = 2 * nsteps;
    const int draw_cell_size = checked_size(static_cast<std::int64_t>(nsteps) * delta, "a drawing cell width");
    const int half_lwidth = lwidth / 2;
    const Image full_line(lwidth, 1, mode, kBlack);
    const Image half_line(half_lwidth, 1, mode, kBlack);

    // Every row of a drawing cell is the same and a resize that keeps the
    // height resamples each row on its own, so one row is drawn, reduced and
    // then shared by every row of the target.
    //
    // The drawing cells all have one size, so they share the resampling
    // weights, and each is white but for its line: an output pixel whose
    // window misses the line reads only white and takes the value it has in
    // a white cell. Only the few pixels whose window meets the line are
    // summed again for each step (as the resize sums them: term by term in
    // window order), which keeps wide targets (a cell size of hundreds of
    // pixels drawn hundreds of times wider) from resampling whole rows per step.
    Image cell(draw_cell_size, 1, mode, kWhite);
    const int ch = out.channels();
    std::uint8_t* out_row = out.row(0);
    if (draw_cell_size == cell_size) {
        // One step: the drawing is already at its size and the resize keeps it.
        paste(cell, half_line, 0, 0);
        std::memcpy(out_row, cell.row(0), cell.row_bytes());
    } else {
        const ResampleWeights weights = bicubic_weights(draw_cell_size, cell_size);
        auto reduce = [&](const std::uint8_t* src, int x, std::uint8_t* dst) {
            const double* w = &weights.weight[static_cast<std::size_t>(x) * weights.taps];
            const std::uint8_t* p = src + static_cast<std::size_t>(weights.start[x]) * ch;
            for (int c = 0; c < ch; ++c) {
                double acc = 0.0;
                for (int k = 0; k < weights.count[x]; ++k) acc += w[k] * p[k * ch + c];
                dst[c] = clamp_to_byte(acc);
            }
        };
        std::vector<std::uint8_t> white_reduced(static_cast<std::size_t>(cell_size) * ch);
        for (int x = 0; x < cell_size; ++x)
            reduce(cell.row(0), x, white_reduced.data() + static_cast<std::size_t>(x) * ch);

        for (int i = 0; i < nsteps; ++i) {
            std::int64_t line_left = 0, line_width = half_lwidth;
            if (i == nsteps - 1 && i != 0)
                line_left = draw_cell_size - half_lwidth;
            else if (i != 0) {
                line_left = static_cast<std::int64_t>(i) * delta - half_lwidth;
                line_width = lwidth;
            }
            const Image& line = line_width == lwidth ? full_line : half_line;
            paste(cell, line, line_left, 0);
            const std::int64_t ink_begin = std::max<std::int64_t>(line_left, 0);
            const std::int64_t ink_end = std::min<std::int64_t>(line_left + line_width, draw_cell_size);

            std::uint8_t* dst = out_row + static_cast<std::size_t>(i) * cell_size * ch;
            std::memcpy(dst, white_reduced.data(), white_reduced.size());
            for (int x = 0; x < cell_size; ++x) {
                const std::int64_t first = weights.start[x], last = first + weights.count[x];
                if (first < ink_end && ink_begin < last) reduce(cell.row(0), x, dst + static_cast<std::size_t>(x) * ch);
            }
            fill(cell, Box{line_left, 0, line_left + line_width, 1}, kWhite);  // white again for the next step
        }
    }
    SharedRows rows(width, h, mode, out_row);

    // Centre marks over the middle cell, at the top and at the bottom.
    const int center_mark_width = cell_size + ((width - cell_size) % 2 != 0 ? 1 : 0);
    const std::int64_t center_mark_height = cmh < 0 ? height : cmh;
    const std::int64_t center_mark_col = (width - center_mark_width) / 2;
    fill(out, Box{center_mark_col, 0, center_mark_col + center_mark_width, 1}, kBlack);
    const std::size_t marked = rows.add(out_row);
    rows.assign(0, center_mark_height, marked);
    rows.assign(height - center_mark_height, height, marked);
    return rows;
}

Image target(std::int64_t height, std::int64_t cmh, int cell_size, int nsteps, Mode mode) {
    return target_rows(height, cmh, cell_size, nsteps, mode).image(mode);
}

std::vector<std::uint8_t> stripe_row(std::int64_t ncells, int cs, int ch) {
    const StripeCell stripe = stripe_cell(cs);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(ncells) * cs * ch);
    for (std::int64_t cell = 0; cell < ncells; ++cell) {
        std::uint8_t* p = row.data() + static_cast<std::size_t>(cell) * cs * ch;
        std::memset(p, 255, static_cast<std::size_t>(stripe.nw) * ch);
        std::memset(p + static_cast<std::size_t>(stripe.nw) * ch, 0, static_cast<std::size_t>(stripe.nb) * ch);
        std::memset(p + static_cast<std::size_t>(stripe.nw + stripe.nb) * ch, 255,
                    static_cast<std::size_t>(stripe.nw) * ch);
    }
    return row;
}

std::array<std::int64_t, 3> target_columns(std::int64_t W, std::int64_t w, int cell_size) {
    std::int64_t c_col = (W - w) / 2;  // truncated toward zero
    c_col -= floor_mod(c_col, cell_size);
    return {0, W - w, c_col};
}

Image& paste_targets(Image& back, const Image& tpat, int cell_size) {
    const std::int64_t H = back.height(), w = tpat.width();
    for (const std::int64_t x : target_columns(back.width(), w, cell_size)) paste(back, tpat, Box{x, 0, x + w, H});
    return back;
}

void add_margins(Interlace& inter, std::int64_t vmargin, int margin_cells, std::int64_t cmh, int nsteps) {
    if (!inter.ncells)
        throw std::logic_error("alignment margins: the annotated image's width in cells is not known");
    const int cs = inter.whole_cs();
    const Image& im = inter.im;
    const int ch = im.channels();

    const std::int64_t back_ncells = static_cast<std::int64_t>(*inter.ncells) + 2 * static_cast<std::int64_t>(margin_cells);
    const int back_ncells_int = checked_size(back_ncells, "a background width in cells");
    const int back_width = checked_size(back_ncells * cs, "a background width");
    const int back_height = checked_size(im.height() + 2 * vmargin, "a background height");
    Image back(back_width, back_height, im.mode());

    // One striped row; every row of the background is the same.
    const std::vector<std::uint8_t> row = stripe_row(back_ncells, cs, ch);

    // The annotated image is pasted last over its box, so the stripes are
    // only laid where it will not cover them.
    const Box box{static_cast<std::int64_t>(margin_cells) * cs, vmargin,
                  static_cast<std::int64_t>(margin_cells) * cs + im.width(), vmargin + im.height()};
    const std::size_t left_end = static_cast<std::size_t>(std::clamp<std::int64_t>(box.left, 0, back_width)) * ch;
    const std::size_t right_begin =
        static_cast<std::size_t>(std::clamp<std::int64_t>(box.right, 0, back_width)) * ch;
    const std::size_t n = back.row_bytes();
#pragma omp parallel for schedule(static) if (worth_threads(back.size_bytes()))
    for (int y = 0; y < back_height; ++y) {
        std::uint8_t* dst = back.row(y);
        if (y >= box.top && y < box.bottom && right_begin > left_end) {
            std::memcpy(dst, row.data(), left_end);
            std::memcpy(dst + right_begin, row.data() + right_begin, n - right_begin);
        } else {
            std::memcpy(dst, row.data(), n);
        }
    }

    paste_targets(back, target(back_height, cmh, cs, nsteps, im.mode()), cs);

    // The annotated image, row by row in parallel (the same bytes as paste()).
    const std::int64_t x0 = std::max<std::int64_t>(box.left, 0);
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

    inter.im = std::move(back);
    inter.ncells = back_ncells_int;
}

}  // namespace lenvra
