// Bicubic and nearest-neighbour resizing.
//
// Bicubic works as two separable passes with the weights of each output
// position computed once (bicubic_weights) and shared by every line, so the
// inner loops are plain multiply-adds over a few bytes.
#include <algorithm>
#include <cmath>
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

Image resample_width(const Image& src, int out_w) {
    const ResampleWeights rw = bicubic_weights(src.width(), out_w);
    Image out(out_w, src.height(), src.mode());
    const int ch = src.channels();
#pragma omp parallel for schedule(static) if (worth_threads(out.size_bytes()))
    for (int y = 0; y < src.height(); ++y) {
        const std::uint8_t* s = src.row(y);
        std::uint8_t* d = out.row(y);
        for (int x = 0; x < out_w; ++x) {
            const double* w = &rw.weight[static_cast<std::size_t>(x) * rw.taps];
            const std::uint8_t* p = s + static_cast<std::size_t>(rw.start[x]) * ch;
            for (int c = 0; c < ch; ++c) {
                double acc = 0.0;
                for (int k = 0; k < rw.count[x]; ++k) acc += w[k] * p[k * ch + c];
                d[static_cast<std::size_t>(x) * ch + c] = clamp_to_byte(acc);
            }
        }
    }
    return out;
}

Image resample_height(const Image& src, int out_h) {
    const ResampleWeights rw = bicubic_weights(src.height(), out_h);
    Image out(src.width(), out_h, src.mode());
    const std::size_t n = src.row_bytes();
#pragma omp parallel if (worth_threads(out.size_bytes()))
    {
        std::vector<double> acc(n);
#pragma omp for schedule(static)
        for (int y = 0; y < out_h; ++y) {
            std::fill(acc.begin(), acc.end(), 0.0);
            const double* w = &rw.weight[static_cast<std::size_t>(y) * rw.taps];
            for (int k = 0; k < rw.count[y]; ++k) {
                const std::uint8_t* s = src.row(rw.start[y] + k);
                const double wk = w[k];
                for (std::size_t i = 0; i < n; ++i) acc[i] += wk * s[i];
            }
            std::uint8_t* d = out.row(y);
            for (std::size_t i = 0; i < n; ++i) d[i] = clamp_to_byte(acc[i]);
        }
    }
    return out;
}

std::vector<int> nearest_index(int in_size, int out_size) {
    std::vector<int> index(static_cast<std::size_t>(out_size));
    const double scale = static_cast<double>(in_size) / out_size;
    for (int i = 0; i < out_size; ++i)
        index[i] = std::min(in_size - 1, static_cast<int>(std::floor((i + 0.5) * scale)));
    return index;
}

Image resize_nearest(const Image& src, int width, int height) {
    Image out(width, height, src.mode());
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
