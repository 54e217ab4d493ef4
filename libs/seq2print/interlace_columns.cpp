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

namespace {

// Beyond a view's edge it reads as a crop does, 0 in every channel (alpha
// included).
constexpr std::uint8_t kOutside[4] = {0, 0, 0, 0};

}  // namespace

RowInterlacer::RowInterlacer(std::int64_t canvas_width, int channels, std::int64_t view_width, int nim, int cpw,
                             std::int64_t hor_offset)
    : width_(canvas_width), nim_(nim), hor_offset_(hor_offset), ch_(channels), cpw_(cpw) {
    if (cpw < 1) throw std::invalid_argument("interlace: the column width must be at least 1 pixel");
    if (nim < 1) throw std::invalid_argument("interlace: the view sequence is empty");
    // Slots s = i * nim + j cover [hor_offset + s * cpw, hor_offset + (s + 1) * cpw).
    // Those in [first_slot, last_slot) reach the canvas; those in
    // [full_begin, full_end) lie wholly on it and need no clipping.
    const std::int64_t slot_count = view_width * nim_;
    first_slot_ = std::max<std::int64_t>(0, floor_div(-hor_offset, cpw));
    last_slot_ = std::min(slot_count, -floor_div(hor_offset - width_, cpw));
    full_begin_ = std::clamp<std::int64_t>(-floor_div(hor_offset, cpw), first_slot_, std::max(first_slot_, last_slot_));
    full_end_ = std::clamp<std::int64_t>(floor_div(width_ - hor_offset, cpw), full_begin_,
                                         std::max(full_begin_, last_slot_));
    if (first_slot_ >= last_slot_) first_slot_ = last_slot_ = full_begin_ = full_end_ = 0;
}

void RowInterlacer::lay(std::uint8_t* out, const std::uint8_t* const* rows, const std::int64_t* limit) const {
    const int ch = ch_;
    const std::int64_t nim = nim_;
    auto pixel = [&](std::int64_t i, std::int64_t j) { return i < limit[j] ? rows[j] + i * ch : kOutside; };
    // Clipped slots at either edge.
    auto lay_clipped = [&](std::int64_t s) {
        const std::int64_t x0 = std::max<std::int64_t>(0, hor_offset_ + s * cpw_);
        const std::int64_t x1 = std::min<std::int64_t>(width_, hor_offset_ + (s + 1) * cpw_);
        const std::uint8_t* p = pixel(s / nim, s % nim);
        for (std::int64_t x = x0; x < x1; ++x) std::memcpy(out + x * ch, p, static_cast<std::size_t>(ch));
    };
    for (std::int64_t s = first_slot_; s < full_begin_; ++s) lay_clipped(s);
    for (std::int64_t s = full_end_; s < last_slot_; ++s) lay_clipped(s);
    if (full_begin_ == full_end_) return;

    std::int64_t i = full_begin_ / nim;
    std::int64_t j = full_begin_ % nim;
    std::uint8_t* o = out + (hor_offset_ + full_begin_ * cpw_) * ch;
    if (ch == 1 && cpw_ == 1) {
        // The common case of one grey byte per slot.
        for (std::int64_t s = full_begin_; s < full_end_; ++s) {
            *o++ = i < limit[j] ? rows[j][i] : kOutside[0];
            if (++j == nim) {
                j = 0;
                ++i;
            }
        }
    } else if (ch == 3 && cpw_ == 1) {
        // Colour views at one column per view: three bytes per slot.
        for (std::int64_t s = full_begin_; s < full_end_; ++s, o += 3) {
            const std::uint8_t* p = pixel(i, j);
            o[0] = p[0];
            o[1] = p[1];
            o[2] = p[2];
            if (++j == nim) {
                j = 0;
                ++i;
            }
        }
    } else if (ch == 4 && cpw_ == 1) {
        // RGBA or ink views at one column per view: one 4-byte copy per slot.
        for (std::int64_t s = full_begin_; s < full_end_; ++s, o += 4) {
            std::memcpy(o, pixel(i, j), 4);
            if (++j == nim) {
                j = 0;
                ++i;
            }
        }
    } else {
        for (std::int64_t s = full_begin_; s < full_end_; ++s) {
            const std::uint8_t* p = pixel(i, j);
            for (int k = 0; k < cpw_; ++k, o += ch) std::memcpy(o, p, static_cast<std::size_t>(ch));
            if (++j == nim) {
                j = 0;
                ++i;
            }
        }
    }
}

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
    const std::int64_t h = seq.front().height();
    const RowInterlacer interlacer(canvas.width(), canvas.channels(), seq.front().width(),
                                   static_cast<int>(seq.size()), cpw, hor_offset);
    const std::int64_t row_begin = std::max<std::int64_t>(0, ver_offset);
    const std::int64_t row_end = std::min<std::int64_t>(canvas.height(), ver_offset + h);
    if (row_begin >= row_end) return canvas;

    const std::size_t work = static_cast<std::size_t>(row_end - row_begin) * canvas.row_bytes();
#pragma omp parallel if (work > (1u << 18))
    {
        // Per view on the current row: its pixels, and how many columns it has
        // there (0 below its bottom edge).
        std::vector<const std::uint8_t*> rows(seq.size());
        std::vector<std::int64_t> limit(seq.size());
#pragma omp for schedule(static)
        for (std::int64_t y = row_begin; y < row_end; ++y) {
            const int r = static_cast<int>(y - ver_offset);
            for (std::size_t j = 0; j < rows.size(); ++j) {
                const bool has_row = r < seq[j].height();
                rows[j] = has_row ? seq[j].row(r) : nullptr;
                limit[j] = has_row ? seq[j].width() : 0;
            }
            interlacer.lay(canvas.row(static_cast<int>(y)), rows.data(), limit.data());
        }
    }
    return canvas;
}

}  // namespace lenvra
