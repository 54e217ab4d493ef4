// Print-density calibration. A half is resampled as if it were followed by as
// many white columns (doubled width p1, resized bicubically to p2 and cropped
// to the kept width); the white area is read as white on the fly instead of
// being built, only the kept columns are computed, and the mirrored left half
// is read backwards and written backwards straight into the joined result.
#include "seq2print/calibrate.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>

#include "image/ops.h"
#include "numbers/rounding.h"
#include "seq2print/interlace.h"

namespace lenvra {

namespace {

constexpr std::int64_t kFactor = 2;  // the half is widened to twice its width with white
constexpr std::uint8_t kWhiteByte = 255;

// The resampling of a half of width w, shared by every row.
struct HalfPlan {
    int w = 0;
    std::int64_t p1 = 0;
    std::int64_t p2 = 0;
    int kept = 0;      // n_pix_hor_crop: width of the result
    int computed = 0;  // columns the resize produces within the kept width
    double rfactor = 1.0;
    ResampleWeights weights;  // empty when p2 == p1 (a resize to the same size changes nothing)
};

HalfPlan plan_half(int w, double interden, double printden) {
    const double pix_den_ratio = printden / interden;
    if (!(pix_den_ratio > 0) || !std::isfinite(pix_den_ratio))
        throw std::invalid_argument("calibration: the density ratio " + std::to_string(printden) + " / " +
                                    std::to_string(interden) + " is not a positive number");
    if (w < 1) throw std::invalid_argument("calibration: an image half 0 pixels wide cannot be resampled");
    HalfPlan plan;
    plan.w = w;
    plan.p1 = kFactor * w;
    plan.p2 = round_to_int(static_cast<double>(plan.p1) * pix_den_ratio);
    plan.rfactor = static_cast<double>(plan.p2) / static_cast<double>(plan.p1);
    const std::int64_t kept = round_to_int(w * pix_den_ratio);
    constexpr std::int64_t kMaxWidth = std::numeric_limits<int>::max() / 2;
    if (plan.p2 > std::numeric_limits<int>::max() || kept > kMaxWidth)
        throw std::overflow_error("calibration: the resampled image would be too wide (" +
                                  std::to_string(kept) + " pixels per half)");
    plan.kept = static_cast<int>(kept);
    plan.computed = static_cast<int>(std::min<std::int64_t>(kept, plan.p2));
    if (plan.computed > 0 && plan.p2 != plan.p1)
        plan.weights = bicubic_weights(static_cast<int>(plan.p1), static_cast<int>(plan.p2));
    return plan;
}

// One row of a half. Source pixel j (j < w) is at src + j * src_step (a
// negative step reads a mirrored half); j >= w is white. Output column x goes
// to dst + x * dst_step. The sums run in the same order as resize()'s, so the
// bytes are the same.
void resample_row(const HalfPlan& plan, const std::uint8_t* src, std::ptrdiff_t src_step, int ch,
                  std::uint8_t* dst, std::ptrdiff_t dst_step) {
    if (plan.p2 == plan.p1) {
        for (int x = 0; x < plan.computed; ++x)
            for (int c = 0; c < ch; ++c) dst[x * dst_step + c] = src[x * src_step + c];
        return;
    }
    const ResampleWeights& rw = plan.weights;
    for (int x = 0; x < plan.computed; ++x) {
        const double* wt = &rw.weight[static_cast<std::size_t>(x) * rw.taps];
        const int start = rw.start[x];
        const int count = rw.count[x];
        std::uint8_t* out = dst + x * dst_step;
        if (start + count <= plan.w) {
            const std::uint8_t* p = src + start * src_step;
            for (int c = 0; c < ch; ++c) {
                double acc = 0.0;
                for (int k = 0; k < count; ++k) acc += wt[k] * p[k * src_step + c];
                out[c] = clamp_to_byte(acc);
            }
        } else {
            for (int c = 0; c < ch; ++c) {
                double acc = 0.0;
                for (int k = 0; k < count; ++k) {
                    const int j = start + k;
                    acc += wt[k] * (j < plan.w ? src[j * src_step + c] : kWhiteByte);
                }
                out[c] = clamp_to_byte(acc);
            }
        }
    }
}

bool worth_threads(const Image& out) { return out.size_bytes() > (1u << 16); }

}  // namespace

Calibrated calim(const Image& half, double interden, double printden) {
    const HalfPlan plan = plan_half(half.width(), interden, printden);
    Calibrated result{Image(plan.kept, half.height(), half.mode()), plan.rfactor};
    Image& out = result.image;
    const int ch = half.channels();
#pragma omp parallel for schedule(static) if (worth_threads(out))
    for (int y = 0; y < half.height(); ++y) resample_row(plan, half.row(y), ch, ch, out.row(y), ch);
    return result;
}

Calibrated calim_centered(const Image& inter, double interden, double printden) {
    if (inter.width() < 2)
        throw std::invalid_argument("calibration: an image narrower than 2 pixels has no halves to resample");
    // An odd last column is dropped so that both halves are resampled alike.
    const int center = inter.width() / 2;
    const HalfPlan plan = plan_half(center, interden, printden);
    Calibrated result{Image(2 * plan.kept, inter.height(), inter.mode()), plan.rfactor};
    Image& out = result.image;
    const int ch = inter.channels();
    const std::ptrdiff_t step = ch;
#pragma omp parallel for schedule(static) if (worth_threads(out))
    for (int y = 0; y < inter.height(); ++y) {
        const std::uint8_t* row = inter.row(y);
        std::uint8_t* dst = out.row(y);
        // Left half: read from the split leftwards, written from the join leftwards.
        if (plan.kept > 0)
            resample_row(plan, row + (center - 1) * step, -step, ch, dst + (plan.kept - 1) * step, -step);
        resample_row(plan, row + center * step, step, ch, dst + plan.kept * step, step);
    }
    return result;
}

void Interlace::calibrate(double lpic_, double print_den_) {
    const double cur_den = lpic_ * cs;
    Calibrated c = calim_centered(im, cur_den, print_den_);
    im = std::move(c.image);
    cs = cs * c.rfactor;
    lpic = (1 / cs) * print_den_;
}

}  // namespace lenvra
