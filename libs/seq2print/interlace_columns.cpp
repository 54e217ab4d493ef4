// Column interlacing: column i of view j of a sequence becomes the slot
// i * nim + j of the canvas, cpw pixels wide, each view pixel repeated cpw
// times across. Written as one pass over the canvas rows that copies pixels
// straight from the views, rather than cutting, widening and pasting a
// one-pixel image per column and view; the result is the same.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "numbers/rounding.h"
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

    // Every view is read with the first view's size; beyond a smaller view's
    // edge it reads as a crop does, 0 in every channel (alpha included).
    static constexpr std::uint8_t kOutside[4] = {0, 0, 0, 0};
    const std::int64_t n = seq.front().width();
    const std::int64_t h = seq.front().height();
    const std::int64_t nim = static_cast<std::int64_t>(seq.size());
    const int ch = canvas.channels();

    // Slots s = i * nim + j cover [hor_offset + s * cpw, hor_offset + (s + 1) * cpw).
    // Those in [first_slot, last_slot) reach the canvas; those in
    // [full_begin, full_end) lie wholly on it and need no clipping.
    const std::int64_t width = canvas.width();
    const std::int64_t slot_count = n * nim;
    const std::int64_t first_slot = std::max<std::int64_t>(0, floor_div(-hor_offset, cpw));
    const std::int64_t last_slot = std::min(slot_count, -floor_div(hor_offset - width, cpw));
    const std::int64_t full_begin = std::clamp<std::int64_t>(-floor_div(hor_offset, cpw), first_slot, last_slot);
    const std::int64_t full_end = std::clamp<std::int64_t>(floor_div(width - hor_offset, cpw), full_begin, last_slot);
    const std::int64_t row_begin = std::max<std::int64_t>(0, ver_offset);
    const std::int64_t row_end = std::min<std::int64_t>(canvas.height(), ver_offset + h);
    if (first_slot >= last_slot || row_begin >= row_end) return canvas;

    const std::size_t work = static_cast<std::size_t>(row_end - row_begin) * canvas.row_bytes();

#pragma omp parallel if (work > (1u << 18))
    {
        // Per view on the current row: its pixels, and how many columns it has
        // there (0 below its bottom edge); beyond them it reads kOutside.
        std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(nim));
        std::vector<std::int64_t> limit(static_cast<std::size_t>(nim));
#pragma omp for schedule(static)
        for (std::int64_t y = row_begin; y < row_end; ++y) {
            const int r = static_cast<int>(y - ver_offset);
            for (std::size_t j = 0; j < rows.size(); ++j) {
                const bool has_row = r < seq[j].height();
                rows[j] = has_row ? seq[j].row(r) : nullptr;
                limit[j] = has_row ? seq[j].width() : 0;
            }
            std::uint8_t* out = canvas.row(static_cast<int>(y));
            auto pixel = [&](std::int64_t i, std::int64_t j) {
                return i < limit[j] ? rows[j] + i * ch : kOutside;
            };
            // Clipped slots at either edge.
            auto lay_clipped = [&](std::int64_t s) {
                const std::int64_t x0 = std::max<std::int64_t>(0, hor_offset + s * cpw);
                const std::int64_t x1 = std::min<std::int64_t>(width, hor_offset + (s + 1) * cpw);
                const std::uint8_t* p = pixel(s / nim, s % nim);
                for (std::int64_t x = x0; x < x1; ++x) std::memcpy(out + x * ch, p, static_cast<std::size_t>(ch));
            };
            for (std::int64_t s = first_slot; s < full_begin; ++s) lay_clipped(s);
            for (std::int64_t s = full_end; s < last_slot; ++s) lay_clipped(s);
            if (full_begin == full_end) continue;

            std::int64_t i = full_begin / nim;
            std::int64_t j = full_begin % nim;
            std::uint8_t* o = out + (hor_offset + full_begin * cpw) * ch;
            if (ch == 1 && cpw == 1) {
                // The common case of one grey byte per slot.
                for (std::int64_t s = full_begin; s < full_end; ++s) {
                    *o++ = i < limit[j] ? rows[j][i] : kOutside[0];
                    if (++j == nim) {
                        j = 0;
                        ++i;
                    }
                }
            } else {
                for (std::int64_t s = full_begin; s < full_end; ++s) {
                    const std::uint8_t* p = pixel(i, j);
                    for (int k = 0; k < cpw; ++k, o += ch) std::memcpy(o, p, static_cast<std::size_t>(ch));
                    if (++j == nim) {
                        j = 0;
                        ++i;
                    }
                }
            }
        }
    }
    return canvas;
}

}  // namespace lenvra
