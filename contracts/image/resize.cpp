// Bicubic and nearest-neighbour resizing.
//
// Bicubic works as two separable passes with the weights of each output
// position computed once (bicubic_weights) and shared by every line, so the
// inner loops are plain multiply-adds over a few bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "image/ops.h"

namespace lenvra {

namespace {

constexpr double kCubicA = -0.5;
constexpr double kCubicSupport = 2.0;

double cubic(double x) {
    x = std::fabs(x);
    if (x < 1.0) return ((kCubicA + 2.0) * x - (kCubicA + 3.0)) * x * x + 1.0;
    if (x < 2.0) return (((x - 5.0) * x + 8.0) * x - 4.0) * kCubicA;
    return 0.0;
}

bool worth_threads(std::size_t work) { return work > (1u << 16); }

// The weights of one direction with the same number of taps at every output
// position: each window is moved inside the line where needed and padded with
// zero weights, so the inner loops have a fixed length. Adding 0 * v to a sum
// leaves it unchanged, so the results equal the unpadded sums exactly.
struct PaddedWeights {
    int taps = 0;
    std::vector<int> start;
    std::vector<double> weight;
};

PaddedWeights padded(const ResampleWeights& rw, int in_size) {
    PaddedWeights p;
    p.taps = std::min(rw.taps, in_size);
    const std::size_t out_size = rw.start.size();
    p.start.resize(out_size);
    p.weight.assign(out_size * static_cast<std::size_t>(p.taps), 0.0);
    for (std::size_t i = 0; i < out_size; ++i) {
        const int start = std::min(rw.start[i], in_size - p.taps);
        const int shift = rw.start[i] - start;
        p.start[i] = start;
        for (int k = 0; k < rw.count[i]; ++k)
            p.weight[i * p.taps + shift + k] = rw.weight[i * rw.taps + k];
    }
    return p;
}

// One line of a width change, CH channels per pixel. Each output sample is a
// chain of dependent additions; grey lines run four outputs side by side so
// that their chains overlap, each still summed in the same order.
template <int CH>
void resample_line(const std::uint8_t* s, std::uint8_t* d, int out_w, const PaddedWeights& pw) {
    const int taps = pw.taps;
    int x = 0;
    if constexpr (CH == 1) {
        for (; x + 4 <= out_w; x += 4) {
            const double* w0 = &pw.weight[static_cast<std::size_t>(x) * taps];
            const double* w1 = w0 + taps;
            const double* w2 = w1 + taps;
            const double* w3 = w2 + taps;
            const std::uint8_t* p0 = s + pw.start[x];
            const std::uint8_t* p1 = s + pw.start[x + 1];
            const std::uint8_t* p2 = s + pw.start[x + 2];
            const std::uint8_t* p3 = s + pw.start[x + 3];
            double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
            for (int k = 0; k < taps; ++k) {
                a0 += w0[k] * p0[k];
                a1 += w1[k] * p1[k];
                a2 += w2[k] * p2[k];
                a3 += w3[k] * p3[k];
            }
            d[x] = clamp_to_byte(a0);
            d[x + 1] = clamp_to_byte(a1);
            d[x + 2] = clamp_to_byte(a2);
            d[x + 3] = clamp_to_byte(a3);
        }
    }
    for (; x < out_w; ++x) {
        const double* w = &pw.weight[static_cast<std::size_t>(x) * taps];
        const std::uint8_t* p = s + static_cast<std::size_t>(pw.start[x]) * CH;
        double acc[CH] = {};
        for (int k = 0; k < taps; ++k)
            for (int c = 0; c < CH; ++c) acc[c] += w[k] * p[k * CH + c];
        for (int c = 0; c < CH; ++c) d[static_cast<std::size_t>(x) * CH + c] = clamp_to_byte(acc[c]);
    }
}

template <int CH>
void resample_width_rows(const Image& src, Image& out, const PaddedWeights& pw) {
#pragma omp parallel for schedule(static) if (worth_threads(out.size_bytes()))
    for (int y = 0; y < src.height(); ++y) resample_line<CH>(src.row(y), out.row(y), out.width(), pw);
}

Image resample_width(const Image& src, int out_w) {
    const PaddedWeights pw = padded(bicubic_weights(src.width(), out_w), src.width());
    Image out(out_w, src.height(), src.mode(), Image::uninitialized);
    switch (src.channels()) {
        case 1: resample_width_rows<1>(src, out, pw); break;
        case 3: resample_width_rows<3>(src, out, pw); break;
        default: resample_width_rows<4>(src, out, pw); break;
    }
    return out;
}

// A height change: each output row is a weighted sum of a few source rows,
// accumulated over a block of columns at a time so that the sums stay in the
// first-level cache while the source rows stream past.
constexpr std::size_t kHeightBlock = 2048;

void height_row(const ResampleWeights& rw, const Image& src, int y, std::uint8_t* d, std::vector<double>& acc) {
    const std::size_t n = src.row_bytes();
    if (acc.size() < kHeightBlock) acc.resize(kHeightBlock);
    const double* w = &rw.weight[static_cast<std::size_t>(y) * rw.taps];
    for (std::size_t b = 0; b < n; b += kHeightBlock) {
        const std::size_t len = std::min(kHeightBlock, n - b);
        std::fill_n(acc.begin(), len, 0.0);
        int k = 0;
        // Two rows per sweep halve the traffic through `acc`; each sum
        // still adds its terms in row order.
        for (; k + 2 <= rw.count[y]; k += 2) {
            const std::uint8_t* s0 = src.row(rw.start[y] + k) + b;
            const std::uint8_t* s1 = src.row(rw.start[y] + k + 1) + b;
            const double w0 = w[k], w1 = w[k + 1];
            for (std::size_t i = 0; i < len; ++i) acc[i] = (acc[i] + w0 * s0[i]) + w1 * s1[i];
        }
        for (; k < rw.count[y]; ++k) {
            const std::uint8_t* s = src.row(rw.start[y] + k) + b;
            const double wk = w[k];
            for (std::size_t i = 0; i < len; ++i) acc[i] += wk * s[i];
        }
        for (std::size_t i = 0; i < len; ++i) d[b + i] = clamp_to_byte(acc[i]);
    }
}

Image resample_height(const Image& src, int out_h) {
    const ResampleWeights rw = bicubic_weights(src.height(), out_h);
    Image out(src.width(), out_h, src.mode(), Image::uninitialized);
#pragma omp parallel if (worth_threads(out.size_bytes()))
    {
        std::vector<double> acc(kHeightBlock);
#pragma omp for schedule(static)
        for (int y = 0; y < out_h; ++y) height_row(rw, src, y, out.row(y), acc);
    }
    return out;
}

// floor((i + 0.5) * in / out) in whole numbers: in doubles the product can
// fall just below a whole number and pick the pixel before it.
std::vector<int> nearest_index(int in_size, int out_size) {
    std::vector<int> index(static_cast<std::size_t>(out_size));
    const std::int64_t in = in_size, twice_out = 2 * static_cast<std::int64_t>(out_size);
    for (int i = 0; i < out_size; ++i)
        index[i] = static_cast<int>((2 * static_cast<std::int64_t>(i) + 1) * in / twice_out);
    return index;
}

Image resize_nearest(const Image& src, int width, int height) {
    Image out(width, height, src.mode(), Image::uninitialized);
    if (out.empty()) return out;
    const std::vector<int> xs = nearest_index(src.width(), width);
    const std::vector<int> ys = nearest_index(src.height(), height);
    const int ch = src.channels();
#pragma omp parallel for schedule(static) if (worth_threads(out.size_bytes()))
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* s = src.row(ys[y]);
        std::uint8_t* d = out.row(y);
        for (int x = 0; x < width; ++x)
            std::memcpy(d + static_cast<std::size_t>(x) * ch, s + static_cast<std::size_t>(xs[x]) * ch,
                        static_cast<std::size_t>(ch));
    }
    return out;
}

}  // namespace

ResampleWeights bicubic_weights(int in_size, int out_size) {
    ResampleWeights rw;
    if (out_size <= 0) return rw;
    if (in_size <= 0) {  // nothing to read from: every position has an empty window
        rw.start.assign(static_cast<std::size_t>(out_size), 0);
        rw.count.assign(static_cast<std::size_t>(out_size), 0);
        return rw;
    }
    const double scale = static_cast<double>(in_size) / out_size;
    const double filterscale = std::max(scale, 1.0);
    const double support = kCubicSupport * filterscale;
    const double inv = 1.0 / filterscale;
    rw.taps = static_cast<int>(std::ceil(support)) * 2 + 1;
    rw.start.resize(static_cast<std::size_t>(out_size));
    rw.count.resize(static_cast<std::size_t>(out_size));
    rw.weight.assign(static_cast<std::size_t>(out_size) * rw.taps, 0.0);
    for (int i = 0; i < out_size; ++i) {
        // Centre in coordinates where source pixel j spans [j, j + 1).
        const double center = (i + 0.5) * scale;
        const int lo = std::max(0, static_cast<int>(center - support + 0.5));
        const int hi = std::min(in_size, static_cast<int>(center + support + 0.5));
        const int count = std::max(0, hi - lo);
        double* w = &rw.weight[static_cast<std::size_t>(i) * rw.taps];
        double sum = 0.0;
        for (int k = 0; k < count; ++k) {
            w[k] = cubic((k + lo - center + 0.5) * inv);
            sum += w[k];
        }
        if (sum != 0.0)
            for (int k = 0; k < count; ++k) w[k] /= sum;
        rw.start[i] = lo;
        rw.count[i] = count;
    }
    return rw;
}

HeightResampler::HeightResampler(int in_height, int out_height)
    : in_height_(in_height), weights_(bicubic_weights(in_height, out_height)) {
    if (in_height < 0 || out_height < 0) throw std::invalid_argument("resize: negative height");
}

void HeightResampler::row(const Image& src, int y, std::uint8_t* dst, std::vector<double>& acc) const {
    if (src.height() != in_height_)
        throw std::invalid_argument("resize: an image of " + std::to_string(src.height()) +
                                    " rows for a height pass planned for " + std::to_string(in_height_));
    height_row(weights_, src, y, dst, acc);
}

struct WidthResampler::Weights : PaddedWeights {};

WidthResampler::WidthResampler(int in_width, int out_width) : in_width_(in_width), out_width_(out_width) {
    if (in_width < 1 || out_width < 0) throw std::invalid_argument("resize: a width pass needs a source pixel");
    weights_ = std::make_unique<const Weights>(Weights{padded(bicubic_weights(in_width, out_width), in_width)});
}

WidthResampler::~WidthResampler() = default;
WidthResampler::WidthResampler(WidthResampler&&) noexcept = default;

void WidthResampler::row(const std::uint8_t* src, std::uint8_t* dst, int channels) const {
    switch (channels) {
        case 1: return resample_line<1>(src, dst, out_width_, *weights_);
        case 3: return resample_line<3>(src, dst, out_width_, *weights_);
        default: return resample_line<4>(src, dst, out_width_, *weights_);
    }
}

Image resize(const Image& src, int width, int height, Filter filter) {
    if (width < 0 || height < 0) throw std::invalid_argument("resize: negative target size");
    if (width == src.width() && height == src.height()) return src;
    if ((src.empty()) && width > 0 && height > 0)
        throw std::invalid_argument("resize: cannot resize an empty image to a non-empty size");
    if (width == 0 || height == 0) return Image(width, height, src.mode());
    if (filter == Filter::Nearest) return resize_nearest(src, width, height);

    if (width == src.width()) return resample_height(src, height);
    Image horizontal = resample_width(src, width);
    if (height == src.height()) return horizontal;
    return resample_height(horizontal, height);
}

}  // namespace lenvra
