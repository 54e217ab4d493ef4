/*
 * Works on images as rows of interleaved bytes, one per channel. paste and fill cut their area to
 * the target with clip and then write it row by row, and crop is a paste into a new image at the
 * negated corner of the box. paste and fill change dst in place; the others return an image and
 * leave src alone.
 */
#include "image/ops.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "image/checked_size.h"

namespace lenvra {

namespace {

void require_same_mode(const Image& a, const Image& b, const char* what) {
    if (a.mode() != b.mode()) {
        throw std::invalid_argument(std::string(what) + ": image modes differ (" +
                                    mode_name(a.mode()) + " and " + mode_name(b.mode()) + ")");
    }
}

// The part of [0, size) covered by [pos, pos + len).
struct Span {
    std::int64_t begin, end;
    bool empty() const { return end <= begin; }
};
// With size 5, pos -3 and len 10 give [0, 5), while pos 8 and len 4 give [8, 5): a span that
// misses ends before it begins, so empty() tests <= and not ==.
Span clip(std::int64_t pos, std::int64_t len, std::int64_t size) {
    return {std::max<std::int64_t>(pos, 0), std::min<std::int64_t>(pos + len, size)};
}

}  // namespace

Image screen_rgb(const Image& src) {
    if (src.mode() != Mode::CMYK) return src;
    Image out(src.width(), src.height(), Mode::RGB, Image::uninitialized);
    for (int y = 0; y < src.height(); ++y) {
        const std::uint8_t* in = src.row(y);
        std::uint8_t* o = out.row(y);
        for (int x = 0; x < src.width(); ++x, in += 4, o += 3) {
            const int paper = 255 - in[3];
            // Adding 127 before dividing by 255 rounds to nearest: ink 100 with black 55 gives
            // (155 * 200 + 127) / 255 = 122, where plain division gives 121.
            for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>(((255 - in[c]) * paper + 127) / 255);
        }
    }
    return out;
}

void paste(Image& dst, const Image& src, std::int64_t x, std::int64_t y) {
    // Equal modes also mean equal channel counts, so ch below serves for the offsets in both
    // images.
    require_same_mode(dst, src, "paste");
    const Span xs = clip(x, src.width(), dst.width());
    const Span ys = clip(y, src.height(), dst.height());
    if (xs.empty() || ys.empty()) return;
    const int ch = dst.channels();
    const std::size_t bytes = static_cast<std::size_t>(xs.end - xs.begin) * ch;
    for (std::int64_t r = ys.begin; r < ys.end; ++r) {
        // Back to source coordinates: with x = -2, xs.begin is 0 and the copy starts at source
        // column 2.
        const std::uint8_t* from = src.row(static_cast<int>(r - y)) + (xs.begin - x) * ch;
        std::memcpy(dst.row(static_cast<int>(r)) + xs.begin * ch, from, bytes);
    }
}

void paste(Image& dst, const Image& src, const Box& box) {
    if (box.width() != src.width() || box.height() != src.height()) {
        throw std::invalid_argument("paste: box size does not match the image pasted");
    }
    paste(dst, src, box.left, box.top);
}

void fill(Image& dst, const Box& box, Color color) {
    const Span xs = clip(box.left, box.width(), dst.width());
    const Span ys = clip(box.top, box.height(), dst.height());
    if (xs.empty() || ys.empty()) return;
    const int ch = dst.channels();
    for (std::int64_t r = ys.begin; r < ys.end; ++r) {
        std::uint8_t* p = dst.row(static_cast<int>(r));
        // Replaces each pixel with the first ch bytes of the colour, alpha included; nothing is
        // blended.
        for (std::int64_t c = xs.begin; c < xs.end; ++c)
            std::memcpy(p + c * ch, color.v, static_cast<std::size_t>(ch));
    }
}

Image crop(const Image& src, const Box& box) {
    if (box.width() < 0 || box.height() < 0) throw std::invalid_argument("crop: box has negative size");
    // Checked before the sizes are narrowed to int below.
    if (box.width() > kMaxImageSide || box.height() > kMaxImageSide)
        throw std::invalid_argument("crop: box is too large for an image");
    // Outside the source is 0 in every channel, alpha included.
    Image out(static_cast<int>(box.width()), static_cast<int>(box.height()), src.mode(),
              Color::rgb(0, 0, 0, 0));
    paste(out, src, -box.left, -box.top);
    return out;
}

Image mirror(const Image& src) {
    Image out(src.width(), src.height(), src.mode());
    const int ch = src.channels();
    const int w = src.width();
#pragma omp parallel for schedule(static) if (static_cast<std::size_t>(w) * src.height() > 1u << 20)
    // Each pass writes only its own row of out, so the threads share no output; up to 1,048,576
    // pixels one thread does it all.
    for (int y = 0; y < src.height(); ++y) {
        const std::uint8_t* s = src.row(y);
        std::uint8_t* d = out.row(y);
        for (int x = 0; x < w; ++x)
            std::memcpy(d + static_cast<std::size_t>(w - 1 - x) * ch, s + static_cast<std::size_t>(x) * ch,
                        static_cast<std::size_t>(ch));
    }
    return out;
}

}  // namespace lenvra
