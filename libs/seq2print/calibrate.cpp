// Print-density calibration. A half is resampled as if it were followed by as
// many white columns (doubled width p1, resized bicubically to p2 and cropped
// to the kept width). Instead of building the padded image, each row is
// copied into a row buffer already followed by the few white columns the
// filter reaches; only the kept columns are computed, and the left half is
// read into the buffer mirrored and written mirrored straight into the
// joined result.
#include "seq2print/calibrate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/checked_size.h"
#include "image/ops.h"
#include "seq2print/calibrated_size.h"
#include "seq2print/interlace.h"

namespace lenvra {

namespace {

// The resampling of a half of width w, shared by every row.
struct HalfPlan {
    int w = 0;
    std::int64_t p1 = 0;
    std::int64_t p2 = 0;
    int kept = 0;      // n_pix_hor_crop: width of the result
    int computed = 0;  // columns the resize produces within the kept width
    int reach = 0;     // source columns the computed ones read, white beyond w
    double rfactor = 1.0;
    ResampleWeights weights;  // empty when p2 == p1 (a resize to the same size changes nothing)
    // The same weights with every window `taps` long, padded with zero
    // weights at its end (the line buffer reaches that far, white): adding
    // 0 * v leaves a sum as it is, and the fixed length lets the colour
    // kernels unroll.
    int taps = 0;
    std::vector<double> padded;
};

// A half's sizes as the row code holds them: the resized width p2 must be an
// image side, and so must the joined result, two kept widths.
HalfPlan half_sizes(const CalibratedHalf& sizes) {
    if (sizes.p2 > kMaxImageSide || sizes.kept > kMaxImageSide / 2)
        throw std::overflow_error("calibration: the resampled image would be too wide (" +
                                  std::to_string(sizes.kept) + " pixels per half)");
    HalfPlan plan;
    plan.w = static_cast<int>(sizes.w);
    plan.p1 = sizes.p1;
    plan.p2 = sizes.p2;
    plan.rfactor = sizes.rfactor;
    plan.kept = static_cast<int>(sizes.kept);
    plan.computed = static_cast<int>(std::min(sizes.kept, sizes.p2));
    return plan;
}

// The whole plan for rows of `channels` channels: the weights, padded for
// colour rows.
HalfPlan plan_half(const CalibratedHalf& sizes, int channels) {
    HalfPlan plan = half_sizes(sizes);
    if (plan.computed > 0 && plan.p2 != plan.p1) {
        plan.weights = bicubic_weights(static_cast<int>(plan.p1), static_cast<int>(plan.p2));
        for (int x = 0; x < plan.computed; ++x) {
            plan.reach = std::max(plan.reach, plan.weights.start[x] + plan.weights.count[x]);
            plan.taps = std::max(plan.taps, plan.weights.count[x]);
        }
        if (channels > 1) {
            const ResampleWeights& rw = plan.weights;
            plan.padded.assign(static_cast<std::size_t>(plan.computed) * plan.taps, 0.0);
            for (int x = 0; x < plan.computed; ++x) {
                plan.reach = std::max(plan.reach, rw.start[x] + plan.taps);
                std::copy_n(&rw.weight[static_cast<std::size_t>(x) * rw.taps], rw.count[x],
                            &plan.padded[static_cast<std::size_t>(x) * plan.taps]);
            }
        }
    }
    return plan;
}

// resample_line for colour rows whose windows are padded to TAPS taps. Each
// byte of the line is read by several windows: it is made a double once.
template <int CH, int TAPS>
void resample_colour_line(const HalfPlan& plan, const std::uint8_t* line, std::uint8_t* dst, std::ptrdiff_t step) {
    thread_local std::vector<double> values;
    const std::size_t n = static_cast<std::size_t>(plan.reach) * CH;
    if (values.size() < n) values.resize(n);
    for (std::size_t i = 0; i < n; ++i) values[i] = line[i];
    const double* wt = plan.padded.data();
    const int* start = plan.weights.start.data();
    for (int x = 0; x < plan.computed; ++x, wt += TAPS, dst += step) {
        const double* p = values.data() + static_cast<std::ptrdiff_t>(start[x]) * CH;
        double acc[CH] = {};
        for (int k = 0; k < TAPS; ++k)
            for (int c = 0; c < CH; ++c) acc[c] += wt[k] * p[k * CH + c];
        for (int c = 0; c < CH; ++c) dst[c] = clamp_to_byte(acc[c]);
    }
}

// One row of a half, read from `line`: the half's pixels in reading order
// followed by white up to plan.reach. Output column x goes to dst + x * step
// (a negative step writes a mirrored half). The sums run in the same order as
// resize()'s, so the bytes are the same.
template <int CH>
void resample_line(const HalfPlan& plan, const std::uint8_t* line, std::uint8_t* dst, std::ptrdiff_t step) {
    if (plan.p2 == plan.p1) {
        for (int x = 0; x < plan.computed; ++x)
            for (int c = 0; c < CH; ++c) dst[x * step + c] = line[x * CH + c];
        return;
    }
    const ResampleWeights& rw = plan.weights;
    int x = 0;
    if constexpr (CH == 1) {
        // Four output columns at a time: four independent sums keep the
        // floating-point unit busy, each still added in its own order.
        constexpr int kLanes = 4;
        for (; x + kLanes <= plan.computed; x += kLanes) {
            const double* wt[kLanes];
            const std::uint8_t* p[kLanes];
            int count[kLanes];
            double acc[kLanes];
            int common = rw.count[x];
            for (int l = 0; l < kLanes; ++l) {
                wt[l] = &rw.weight[static_cast<std::size_t>(x + l) * rw.taps];
                p[l] = line + rw.start[x + l];
                count[l] = rw.count[x + l];
                common = std::min(common, count[l]);
                acc[l] = 0.0;
            }
            for (int k = 0; k < common; ++k)
                for (int l = 0; l < kLanes; ++l) acc[l] += wt[l][k] * p[l][k];
            for (int l = 0; l < kLanes; ++l) {
                for (int k = common; k < count[l]; ++k) acc[l] += wt[l][k] * p[l][k];
                dst[(x + l) * step] = clamp_to_byte(acc[l]);
            }
        }
    }
    if constexpr (CH > 1) {
        switch (plan.taps) {
            case 4: return resample_colour_line<CH, 4>(plan, line, dst, step);
            case 5: return resample_colour_line<CH, 5>(plan, line, dst, step);
            case 6: return resample_colour_line<CH, 6>(plan, line, dst, step);
            case 7: return resample_colour_line<CH, 7>(plan, line, dst, step);
            default: break;
        }
    }
    for (; x < plan.computed; ++x) {
        const double* wt = &rw.weight[static_cast<std::size_t>(x) * rw.taps];
        const std::uint8_t* p = line + static_cast<std::ptrdiff_t>(rw.start[x]) * CH;
        const int count = rw.count[x];
        // The channels side by side, one pass over the taps: each sum still
        // adds its terms in tap order.
        double acc[CH] = {};
        for (int k = 0; k < count; ++k)
            for (int c = 0; c < CH; ++c) acc[c] += wt[k] * p[k * CH + c];
        for (int c = 0; c < CH; ++c) dst[x * step + c] = clamp_to_byte(acc[c]);
    }
}

void resample_line(const HalfPlan& plan, int ch, const std::uint8_t* line, std::uint8_t* dst, std::ptrdiff_t step) {
    switch (ch) {
        case 1: return resample_line<1>(plan, line, dst, step);
        case 3: return resample_line<3>(plan, line, dst, step);
        default: return resample_line<4>(plan, line, dst, step);
    }
}

// Kept columns beyond those the resize produces are black (the output rows
// are not filled beforehand): `from` is the first of them in a half.
void black_beyond_computed(const HalfPlan& plan, int ch, std::uint8_t* from) {
    if (plan.kept > plan.computed)
        std::memset(from, 0, static_cast<std::size_t>(plan.kept - plan.computed) * ch);
}

// A row buffer per thread: the half in reading order, then white (the byte
// `white` in every channel).
std::vector<std::uint8_t> make_line(const HalfPlan& plan, int ch, std::uint8_t white) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(std::max(plan.w, plan.reach)) * ch, white);
}

const std::uint8_t* forward(std::vector<std::uint8_t>& bytes, int ch, const std::uint8_t* half, int w) {
    std::copy(half, half + static_cast<std::size_t>(w) * ch, bytes.begin());
    return bytes.data();
}

// `last` is the half's column next to the split; columns are read leftwards.
const std::uint8_t* backward(std::vector<std::uint8_t>& bytes, int ch, const std::uint8_t* last, int w) {
    for (int j = 0; j < w; ++j)
        std::copy(last - static_cast<std::ptrdiff_t>(j) * ch, last - static_cast<std::ptrdiff_t>(j) * ch + ch,
                  bytes.begin() + static_cast<std::ptrdiff_t>(j) * ch);
    return bytes.data();
}

// One row of calim_centered: the left half read from the split leftwards and
// written from the join leftwards, the right half read and written forwards.
void resample_centered_row(const HalfPlan& plan, int ch, int center, const std::uint8_t* row, std::uint8_t* dst,
                           std::vector<std::uint8_t>& line) {
    const std::ptrdiff_t step = ch;
    if (plan.kept > 0)
        resample_line(plan, ch, backward(line, ch, row + (center - 1) * step, center), dst + (plan.kept - 1) * step,
                      -step);
    resample_line(plan, ch, forward(line, ch, row + center * step, center), dst + plan.kept * step, step);
    black_beyond_computed(plan, ch, dst);
    black_beyond_computed(plan, ch, dst + (plan.kept + plan.computed) * step);
}

bool worth_threads(const Image& out) { return out.size_bytes() > (1u << 16); }

}  // namespace

Calibrated calim(const Image& half, double interden, double printden) {
    const HalfPlan plan = plan_half(calibrated_half(half.width(), interden, printden), half.channels());
    Calibrated result{Image(plan.kept, half.height(), half.mode(), Image::uninitialized), plan.rfactor};
    Image& out = result.image;
    const int ch = half.channels();
#pragma omp parallel if (worth_threads(out))
    {
        std::vector<std::uint8_t> line = make_line(plan, ch, white_of(half.mode()).v[0]);
#pragma omp for schedule(static)
        for (int y = 0; y < half.height(); ++y) {
            std::uint8_t* dst = out.row(y);
            resample_line(plan, ch, forward(line, ch, half.row(y), plan.w), dst, ch);
            black_beyond_computed(plan, ch, dst + static_cast<std::ptrdiff_t>(plan.computed) * ch);
        }
    }
    return result;
}

Calibrated calim_centered(const Image& inter, double interden, double printden) {
    // An odd last column is dropped so that both halves are resampled alike.
    const int center = inter.width() / 2;
    const HalfPlan plan = plan_half(calibrated_size(inter.width(), interden, printden).half, inter.channels());
    Calibrated result{Image(2 * plan.kept, inter.height(), inter.mode(), Image::uninitialized), plan.rfactor};
    Image& out = result.image;
    const int ch = inter.channels();
#pragma omp parallel if (worth_threads(out))
    {
        std::vector<std::uint8_t> line = make_line(plan, ch, white_of(inter.mode()).v[0]);
#pragma omp for schedule(static)
        for (int y = 0; y < inter.height(); ++y) resample_centered_row(plan, ch, center, inter.row(y), out.row(y), line);
    }
    return result;
}

struct CenteredRowResampler::Plan {
    HalfPlan half;
};

CenteredRowResampler::CenteredRowResampler(int width, int channels, double interden, double printden,
                                           std::uint8_t white)
    : channels_(channels), white_(white), center_(width / 2) {
    const CalibratedSize size = calibrated_size(width, interden, printden);
    plan_ = std::make_unique<const Plan>(Plan{plan_half(size.half, channels)});
    identity_ = size.unchanged;
}

CenteredRowResampler::~CenteredRowResampler() = default;
CenteredRowResampler::CenteredRowResampler(CenteredRowResampler&&) noexcept = default;

int CenteredRowResampler::out_width() const { return 2 * plan_->half.kept; }
double CenteredRowResampler::rfactor() const { return plan_->half.rfactor; }
bool CenteredRowResampler::identity() const { return identity_; }

std::vector<std::uint8_t> CenteredRowResampler::make_line() const {
    return lenvra::make_line(plan_->half, channels_, white_);
}

void CenteredRowResampler::resample(const std::uint8_t* in, std::uint8_t* out, std::vector<std::uint8_t>& line) const {
    resample_centered_row(plan_->half, channels_, center_, in, out, line);
}

CenteredColumnResampler::CenteredColumnResampler(int height, double interden, double printden) {
    const CalibratedSize size = calibrated_size(height, interden, printden);
    const HalfPlan plan = plan_half(size.half, 1);
    const int center = height / 2;
    kept_ = plan.kept;
    rfactor_ = plan.rfactor;
    identity_ = size.unchanged;
    first_.reserve(static_cast<std::size_t>(2 * kept_) + 1);
    copy_.reserve(static_cast<std::size_t>(2 * kept_));
    // Output row y is position x of a half's resized line: the left half is
    // read from the split upwards and written mirrored, the right half read
    // and written downwards. Line position i is the half's row i, white
    // beyond it.
    for (int y = 0; y < 2 * kept_; ++y) {
        const bool left = y < kept_;
        const int x = left ? kept_ - 1 - y : y - kept_;
        auto source = [&](int i) -> std::int32_t {
            if (i >= plan.w) return kWhiteRow;
            return left ? center - 1 - i : center + i;
        };
        first_.push_back(static_cast<std::int64_t>(rows_.size()));
        const bool copy = x < plan.computed && plan.p2 == plan.p1;
        copy_.push_back(copy);
        if (x >= plan.computed) continue;  // black
        if (copy) {
            rows_.push_back(source(x));
            weights_.push_back(1.0);
            continue;
        }
        const ResampleWeights& rw = plan.weights;
        for (int k = 0; k < rw.count[x]; ++k) {
            rows_.push_back(source(rw.start[x] + k));
            weights_.push_back(rw.weight[static_cast<std::size_t>(x) * rw.taps + k]);
        }
        max_taps_ = std::max(max_taps_, rw.count[x]);
    }
    first_.push_back(static_cast<std::int64_t>(rows_.size()));
}

CenteredColumnResampler::Taps CenteredColumnResampler::taps(int y) const {
    const std::size_t i = static_cast<std::size_t>(y);
    const std::size_t at = static_cast<std::size_t>(first_[i]);
    return {rows_.data() + at, weights_.data() + at, static_cast<int>(first_[i + 1] - first_[i]), copy_[i] != 0};
}

void CenteredColumnResampler::blend(int y, const std::uint8_t* const* rows, std::size_t bytes, std::uint8_t* out,
                                    std::vector<double>& acc) const {
    const Taps t = taps(y);
    if (t.count == 0) {
        std::memset(out, 0, bytes);
        return;
    }
    if (t.copy) {
        std::memcpy(out, rows[0], bytes);
        return;
    }
    // Each pixel's sum adds its terms in tap order, as the row form does; a
    // block of the row at a time, so that the sums stay in the first-level
    // cache while the rows stream past.
    constexpr std::size_t kBlock = 2048;
    if (acc.size() < kBlock) acc.resize(kBlock);
    double* a = acc.data();
    for (std::size_t b = 0; b < bytes; b += kBlock) {
        const std::size_t len = std::min(kBlock, bytes - b);
        std::fill_n(a, len, 0.0);
        for (int k = 0; k < t.count; ++k) {
            const double w = t.weights[k];
            const std::uint8_t* r = rows[k] + b;
            for (std::size_t i = 0; i < len; ++i) a[i] += w * r[i];
        }
        for (std::size_t i = 0; i < len; ++i) out[b + i] = clamp_to_byte(a[i]);
    }
}

void Interlace::note_calibration(double rfactor, double print_den_) {
    cs = cs * rfactor;
    lpic = (1 / cs) * print_den_;
}

void Interlace::calibrate(double lpic_, double print_den_) {
    const double cur_den = lpic_ * cs;
    // A canvas of even width already at the print density (p2 == p1) comes
    // out exactly as it is: keep it rather than copy a print-sized image.
    if (im.width() >= 2) {
        const CalibratedSize size = calibrated_size(im.width(), cur_den, print_den_);
        if (size.unchanged) return note_calibration(size.half.rfactor, print_den_);
    }
    Calibrated c = calim_centered(im, cur_den, print_den_);
    im = std::move(c.image);
    note_calibration(c.rfactor, print_den_);
}

}  // namespace lenvra
