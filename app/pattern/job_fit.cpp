#include "pattern/job_fit.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <limits>

namespace lenvra {

namespace {

constexpr std::uint64_t kFixedOverhead = 64ull << 20;
constexpr std::int64_t kMaxSide = std::numeric_limits<int>::max();

// Byte counts saturate instead of wrapping: an absurd job must still read as
// needing more than any machine has.
constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

std::uint64_t mul(std::uint64_t a, std::uint64_t b) {
    std::uint64_t out = 0;
    return __builtin_mul_overflow(a, b, &out) ? kSaturated : out;
}

std::uint64_t add(std::uint64_t a, std::uint64_t b) {
    std::uint64_t out = 0;
    return __builtin_add_overflow(a, b, &out) ? kSaturated : out;
}

std::uint64_t add(std::initializer_list<std::uint64_t> terms) {
    std::uint64_t sum = 0;
    for (std::uint64_t t : terms) sum = add(sum, t);
    return sum;
}

std::uint64_t px(const ImageSize& s) {
    if (s.width <= 0 || s.height <= 0) return 0;
    return mul(static_cast<std::uint64_t>(s.width), static_cast<std::uint64_t>(s.height));
}

std::string size_text(const ImageSize& s) {
    return std::to_string(s.width) + " x " + std::to_string(s.height) + " pixels";
}

std::string pixel_count_text(const ImageSize& s) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f million pixels", static_cast<double>(px(s)) / 1e6);
    return buf;
}

}  // namespace

std::uint64_t peak_memory(const StageSizes& s) {
    const std::uint64_t sequence = mul(static_cast<std::uint64_t>(s.views), px(s.view));
    const std::uint64_t annotation_parts =
        px({2 * s.layout.ruler_width + s.layout.lpi_column_width, s.warped.height});
    const std::uint64_t target = px({s.target_width, s.margins.height});
    const std::uint64_t stages = std::max({
        add({sequence, px(s.canvas)}),                            // interlacing
        add({px(s.canvas), px(s.warped)}),                        // warp
        add({px(s.warped), px(s.annotated), annotation_parts}),   // annotation
        add({px(s.annotated), px(s.margins), target}),            // alignment margins
        add({px(s.margins), px(s.final_image)}),                  // calibration
    });
    return add(stages, kFixedOverhead);
}

std::optional<std::string> fit_refusal(const StageSizes& s, std::optional<std::uint64_t> available) {
    for (const ImageSize& size : {s.view, s.canvas, s.warped, s.annotated, s.margins, s.final_image}) {
        if (size.width > kMaxSide || size.height > kMaxSide)
            return "The pattern would be " + size_text(s.final_image) +
                   ": too large, an image can be at most " + std::to_string(kMaxSide) +
                   " pixels wide and high";
    }
    const std::uint64_t need = peak_memory(s);
    if (available && need > *available)
        return "The pattern would be " + size_text(s.final_image) + " (" + pixel_count_text(s.final_image) +
               ") and needs about " + memory_text(need) + " of memory, but only " +
               memory_text(*available) + " is available";
    return std::nullopt;
}

}  // namespace lenvra
