// Column interlacing: column i of view j of a sequence becomes the slot
// i * nim + j of the canvas, cpw pixels wide, each view pixel repeated cpw
// times across. Written as one pass over the canvas rows that copies pixels
// straight from the views, rather than cutting, widening and pasting a
// one-pixel image per column and view; the result is the same.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "seq2print/interlace.h"

namespace lenvra {

Image& interlace(Image& canvas, const Sequence& seq, int cpw, std::int64_t hor_offset,
                 std::int64_t ver_offset) {
    if (seq.empty()) throw std::invalid_argument("interlace: the view sequence is empty");
    if (cpw < 1) throw std::invalid_argument("interlace: the column width must be at least 1 pixel");
    for (const Image& view : seq)
        if (view.mode() != canvas.mode())
            throw std::invalid_argument("interlace: a view's mode (" + mode_name(view.mode()) +
                                        ") differs from the canvas's (" + mode_name(canvas.mode()) +
                                        ")");

    // Every view is read with the first view's size.
    const std::int64_t n = seq.front().width();
    const std::int64_t h = seq.front().height();
    const std::int64_t nim = static_cast<std::int64_t>(seq.size());
    const int ch = canvas.channels();

    // Slots s = i * nim + j cover [hor_offset + s * cpw, hor_offset + (s + 1) * cpw);
    // only those that reach the canvas are visited.
    const std::int64_t slot_end = n * nim;
    const std::int64_t first_slot = std::max<std::int64_t>(0, -hor_offset / cpw - 1);
    const std::int64_t last_slot =
        std::min<std::int64_t>(slot_end, (canvas.width() - hor_offset) / cpw + 1);
    const std::int64_t row_begin = std::max<std::int64_t>(0, ver_offset);
    const std::int64_t row_end = std::min<std::int64_t>(canvas.height(), ver_offset + h);
    if (first_slot >= last_slot || row_begin >= row_end) return canvas;

    const std::int64_t width = canvas.width();
    const std::uint8_t* black = kBlack.v;
    const std::size_t work = static_cast<std::size_t>(row_end - row_begin) * canvas.row_bytes();

#pragma omp parallel if (work > (1u << 18))
    {
        // Per view: its pixels on the current row, or null below its bottom edge.
        std::vector<const std::uint8_t*> src(static_cast<std::size_t>(nim));
#pragma omp for schedule(static)
        for (std::int64_t y = row_begin; y < row_end; ++y) {
            const int r = static_cast<int>(y - ver_offset);
            for (std::size_t j = 0; j < src.size(); ++j)
                src[j] = r < seq[j].height() ? seq[j].row(r) : nullptr;
            std::uint8_t* out = canvas.row(static_cast<int>(y));
            std::int64_t i = first_slot / nim;
            std::int64_t j = first_slot % nim;
            std::int64_t x = hor_offset + first_slot * cpw;
            for (std::int64_t s = first_slot; s < last_slot; ++s) {
                const std::int64_t x0 = std::max<std::int64_t>(0, x);
                const std::int64_t x1 = std::min<std::int64_t>(width, x + cpw);
                const std::uint8_t* row = src[static_cast<std::size_t>(j)];
                const std::uint8_t* pixel =
                    row && i < seq[static_cast<std::size_t>(j)].width() ? row + i * ch : black;
                if (ch == 1) {
                    for (std::int64_t k = x0; k < x1; ++k) out[k] = *pixel;
                } else {
                    for (std::int64_t k = x0; k < x1; ++k)
                        std::memcpy(out + k * ch, pixel, static_cast<std::size_t>(ch));
                }
                x += cpw;
                if (++j == nim) {
                    j = 0;
                    ++i;
                }
            }
        }
    }
    return canvas;
}

}  // namespace lenvra
