// Geometric operations on images: paste, crop, mirror, resize.
// The shared rules (boxes, clipping, out-of-range reads as 0) are in image.h.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "image/image.h"

namespace lenvra {

// Copies src onto dst with src's top-left corner at (x, y). Parts outside dst
// are dropped. The modes must match (std::invalid_argument otherwise).
void paste(Image& dst, const Image& src, std::int64_t x, std::int64_t y);

// Pastes src into a box of src's size (std::invalid_argument for another size).
void paste(Image& dst, const Image& src, const Box& box);

// Fills a box of dst with a colour, clipped at the edges.
void fill(Image& dst, const Box& box, Color color);

// The box of src as a new image of the box's size; parts outside src are 0
// in every channel (for "RGBA" transparent, not the opaque black of a new image).
Image crop(const Image& src, const Box& box);

// Column order reversed ("mirror"): x -> width - 1 - x.
Image mirror(const Image& src);

// A CMYK image as a screen shows it, without a profile: each channel of
// light is what its ink and the black ink leave of the paper,
// (255 - ink) * (255 - black) / 255, rounded. Other modes come back as they are.
Image screen_rgb(const Image& src);

enum class Filter { Nearest = 0, Bicubic = 3 };

// Resize to width x height.
//
// Bicubic: separable; each changed direction is resampled line by line (width
// first, then height, through 8-bit intermediate rows) with the cubic kernel
// of a = -0.5 and support 2, stretched by the reduction factor when
// shrinking. With scale = in / out, output pixel x is centred on
// (x + 0.5) * scale - 0.5 of the source; the window is cut at the image edges
// and the weights renormalised; results are rounded and clamped to 0..255.
// A direction whose size does not change is not touched, so a resize to the
// same size returns an identical image.
//
// Nearest: output x takes source floor((x + 0.5) * scale), so widening a one
// pixel column repeats it.
//
// Rows are processed in parallel; results do not depend on the thread count.
Image resize(const Image& src, int width, int height, Filter filter);

// The resampling weights of one direction, computed once per output position
// and shared by every line. Output position i reads source positions
// start[i] .. start[i] + count[i] - 1 with weights weight[i * taps + k].
struct ResampleWeights {
    int taps = 0;  // stride of `weight`
    std::vector<int> start;
    std::vector<int> count;
    std::vector<double> weight;
};

// Bicubic weights for resampling in_size positions to out_size.
ResampleWeights bicubic_weights(int in_size, int out_size);

// The height pass of a bicubic resize one output row at a time, for images
// whose rows are wanted a band at a time rather than all at once: row y is
// the same bytes as row y of resize()'s height pass over the same image.
class HeightResampler {
public:
    HeightResampler(int in_height, int out_height);

    int in_height() const { return in_height_; }
    int out_height() const { return static_cast<int>(weights_.start.size()); }

    // Output row y of `src` (in_height() rows) into dst (src.row_bytes()
    // bytes). `acc`: scratch, one per thread.
    void row(const Image& src, int y, std::uint8_t* dst, std::vector<double>& acc) const;

private:
    int in_height_ = 0;
    ResampleWeights weights_;
};

// The width pass of a bicubic resize one row at a time, for images kept
// narrower than wanted and widened a row when it is asked for: the row is
// the same bytes as that row of resize()'s width pass over the same image.
class WidthResampler {
public:
    WidthResampler(int in_width, int out_width);
    ~WidthResampler();
    WidthResampler(WidthResampler&&) noexcept;

    int in_width() const { return in_width_; }
    int out_width() const { return out_width_; }

    // `src` (in_width() pixels of `channels` channels: 1, 3 or 4) resampled
    // into `dst` (out_width() pixels).
    void row(const std::uint8_t* src, std::uint8_t* dst, int channels) const;

private:
    struct Weights;
    std::unique_ptr<const Weights> weights_;
    int in_width_ = 0, out_width_ = 0;
};

// Rounds an accumulated value to a byte: nearest, halves up, clamped to 0..255
// (NaN to 0). Without branches: resampled values near 0 and 255 come and go
// at random along a row, and mispredicted branches cost more than the sums.
inline std::uint8_t clamp_to_byte(double v) {
    const double c = std::min(v > 0.0 ? v : 0.0, 255.0);
    // Adding 0.5 itself would round the sum for the double just below 0.5 up
    // to 1.0; one bit less gives floor(v + 0.5) for every v. From 254.5 up
    // the sum rounds to 255.
    return static_cast<std::uint8_t>(static_cast<int>(c + 0.49999999999999994));
}

}  // namespace lenvra
