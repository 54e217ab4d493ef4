/*
 * Maps printed columns to canvas columns by nearest position in the lens grid. The constructor
 * does all the arithmetic once and stores one source index per printed column; resampling then
 * only copies pixels through that table, so it can be repeated for each row.
 */
#include "seq2print/lens_grid_sampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace lenvra {

LensGridSampler::LensGridSampler(int canvas_width, int channels, int cs, double lpic, double printden,
                                 int out_width, double phase)
    : channels_(channels) {
    // Written as !(x > 0) so that NaN is rejected too.
    if (canvas_width < 1 || channels < 1 || cs < 1 || out_width < 1 || !(lpic > 0) || !(printden > 0) ||
        !std::isfinite(lpic) || !std::isfinite(printden))
        throw std::invalid_argument("lens grid: sizes, pitch and density must be positive");
    if (!(phase >= 0 && phase < 1)) throw std::invalid_argument("lens grid: the phase must be in [0, 1)");
    const std::int64_t lenses = std::max(1, canvas_width / cs);
    const double lenses_per_column = lpic / printden;
    source_.resize(static_cast<std::size_t>(out_width));
    identity_ = out_width == canvas_width;
    for (int x = 0; x < out_width; ++x) {
        // With lpic 75, printden 300, cs 8 and phase 0, x = 5 gives 1.375: lens 1, slot 3, canvas
        // column 11.
        const double at = (x + 0.5) * lenses_per_column - phase;
        const double lens = std::floor(at);
        // The slot by the position inside the lens; a rounding up to cs stays in the lens.
        const int slot = std::min(cs - 1, static_cast<int>((at - lens) * cs));
        // Only the lens is clamped, so the slot survives: position -0.375 has slot 5 of 8 and
        // reads column 5.
        const std::int64_t cell = std::clamp<std::int64_t>(static_cast<std::int64_t>(lens), 0, lenses - 1);
        const std::int64_t column = std::min<std::int64_t>(cell * cs + slot, canvas_width - 1);
        source_[static_cast<std::size_t>(x)] = static_cast<std::int32_t>(column);
        identity_ = identity_ && column == x;
    }
}

// `in` and `out` must not overlap, since source columns may be read after earlier output is
// written.
void LensGridSampler::resample(const std::uint8_t* in, std::uint8_t* out) const {
    const std::size_t ch = static_cast<std::size_t>(channels_);
    switch (channels_) {
        case 1:
            for (std::size_t x = 0; x < source_.size(); ++x) out[x] = in[source_[x]];
            break;
        case 3:
            for (std::size_t x = 0; x < source_.size(); ++x) std::memcpy(out + 3 * x, in + 3 * std::size_t(source_[x]), 3);
            break;
        default:
            for (std::size_t x = 0; x < source_.size(); ++x)
                std::memcpy(out + ch * x, in + ch * static_cast<std::size_t>(source_[x]), ch);
    }
}

}  // namespace lenvra
