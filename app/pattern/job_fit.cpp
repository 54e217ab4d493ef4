// Whether a pattern job fits: its image sides and its peak memory.
#include "pattern/job_fit.h"

#include <algorithm>
#include <cstdio>

#include "image/checked_size.h"
#include "image/tiff_band_stream.h"

namespace lenvra {

namespace {

constexpr std::uint64_t kFixedOverhead = 64ull << 20;
// Threads whose row buffers are counted; more threads than this are rare on
// the machines the job runs on, and their rows are small beside the parts.
constexpr std::int64_t kMaxThreadsCounted = 64;

// The pixels of an image of size s (none for a side of 0 or less).
std::uint64_t px(const ImageSize& s) { return saturating_mul({count_bytes(s.width), count_bytes(s.height)}); }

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
    const std::uint64_t rows =
        saturating_add({px({s.canvas.width, 2}), saturating_mul({count_bytes(s.canvas.height), 8}),
                        px({widest, kRowsPerThread * kMaxThreadsCounted})});
    // Two bands (one drawn while the other is written) and, compressed, as
    // many bytes again for their strips.
    const std::uint64_t band =
        saturating_mul({std::max<std::uint64_t>(kBandBytes, count_bytes(s.final_image.width)), 4});
    const std::uint64_t image = output == PatternOutput::InMemory
                                    ? px(s.final_image)
                                    : std::min(band, saturating_add({px(s.final_image), px(s.final_image)}));
    return saturating_add({sides, target, header, rows, image, kFixedOverhead});
}

std::optional<std::string> fit_refusal(const StageSizes& s, std::optional<std::uint64_t> available,
                                       PatternOutput output) {
    for (const ImageSize& size : {s.view, s.canvas, s.warped, s.annotated, s.margins, s.final_image}) {
        if (size.width > kMaxImageSide || size.height > kMaxImageSide)
            return "The pattern would be " + size_text(s.final_image) +
                   ": too large, an image can be at most " + std::to_string(kMaxImageSide) +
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
