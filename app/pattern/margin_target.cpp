// The margin target, drawn as its two distinct rows, and where the three
// targets go.
#include "pattern/margin_target.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "image/checked_size.h"
#include "image/ops.h"
#include "numbers/rounding.h"

namespace lenvra {

namespace {

// Sizes past the int range are faults here: the job's checks bound them.
constexpr std::string_view kStage = "alignment margins";

}  // namespace

SharedRows target_rows(std::int64_t height, std::int64_t cmh, int cell_size, int nsteps, Mode mode) {
    if (cell_size < 1 || nsteps < 1)
        throw std::invalid_argument("alignment target: the cell size and the number of steps must be at least 1");
    const int width = checked_side(static_cast<std::int64_t>(cell_size) * nsteps, kStage, "a target width");
    const int h = checked_side(height, kStage, "a target height");
    Image out(width, 1, mode, kWhite);  // the row without marks
    if (h == 0) return SharedRows(width, 0, mode, out.row(0));

    // Drawing scale: every cell is drawn nsteps times wider than it will be.
    const int delta = cell_size;
    const int lwidth = 2 * nsteps;
    const int draw_cell_size = checked_side(static_cast<std::int64_t>(nsteps) * delta, kStage, "a drawing cell width");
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

std::array<std::int64_t, 3> target_columns(std::int64_t W, std::int64_t w, int cell_size) {
    std::int64_t c_col = (W - w) / 2;  // truncated toward zero
    c_col -= floor_mod(c_col, cell_size);
    return {0, W - w, c_col};
}

}  // namespace lenvra
