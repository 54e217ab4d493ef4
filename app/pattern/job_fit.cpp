#include "pattern/job_fit.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <limits>

#include "image/tiff_band_stream.h"

namespace lenvra {

namespace {

constexpr std::uint64_t kFixedOverhead = 64ull << 20;
// Threads whose row buffers are counted; more threads than this are rare on
// the machines the job runs on, and their rows are small beside the parts.
constexpr std::int64_t kMaxThreadsCounted = 64;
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

std::uint64_t peak_memory(const StageSizes& s, PatternOutput output) {
    // Both sides of a "center" pattern: two rulers and two label columns.
    const std::uint64_t sides = px({2 * (s.layout.ruler_width + s.layout.lpi_column_width), s.warped.height});
    const std::uint64_t target = px({s.target_width, s.margins.height});
    const std::uint64_t header = px({s.annotated.width, s.layout.headerhp});
    constexpr std::int64_t kRowsPerThread = 4;  // margins row, annotated row, calibration line, slack
    const std::int64_t widest = std::max({s.canvas.width, s.annotated.width, s.margins.width, s.final_image.width});
    const std::uint64_t rows = add({px({s.canvas.width, 2}), mul(static_cast<std::uint64_t>(std::max<std::int64_t>(s.canvas.height, 0)), 8),
                                    px({widest, kRowsPerThread * kMaxThreadsCounted})});
    // Two bands (one drawn while the other is written) and, compressed, as
    // many bytes again for their strips.
    const std::uint64_t band =
        mul(std::max<std::uint64_t>(kBandBytes, static_cast<std::uint64_t>(std::max<std::int64_t>(s.final_image.width, 0))), 4);
    const std::uint64_t image = output == PatternOutput::InMemory ? px(s.final_image) : std::min(band, add(px(s.final_image), px(s.final_image)));
    return add({sides, target, header, rows, image, kFixedOverhead});
}

std::optional<std::string> fit_refusal(const StageSizes& s, std::optional<std::uint64_t> available,
                                       PatternOutput output) {
    for (const ImageSize& size : {s.view, s.canvas, s.warped, s.annotated, s.margins, s.final_image}) {
        if (size.width > kMaxSide || size.height > kMaxSide)
            return "The pattern would be " + size_text(s.final_image) +
                   ": too large, an image can be at most " + std::to_string(kMaxSide) +
                   " pixels wide and high";
    }
    const std::uint64_t need = peak_memory(s, output);
    if (available && need > *available)
        return "The pattern would be " + size_text(s.final_image) + " (" + pixel_count_text(s.final_image) +
               ") and needs about " + memory_text(need) + " of memory, but only " +
               memory_text(*available) + " is available";
    return std::nullopt;
}

}  // namespace lenvra
