// Sizes and byte counts checked once, the same way everywhere: pixel counts
// are worked out in 64 bits and narrowed to an image side only through
// checked_side; byte counts for memory estimates saturate instead of
// wrapping, so that an absurd job still reads as needing more than any
// machine has.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lenvra {

// The largest side an image can have.
inline constexpr std::int64_t kMaxImageSide = std::numeric_limits<int>::max();

// A byte count too large to hold: more than any machine has.
inline constexpr std::uint64_t kSaturatedBytes = std::numeric_limits<std::uint64_t>::max();

// The product and the sum of `terms`, kSaturatedBytes when they pass it.
//   saturating_mul({1 << 20, 1 << 20, 1 << 30}) == kSaturatedBytes
constexpr std::uint64_t saturating_mul(std::initializer_list<std::uint64_t> factors) {
    std::uint64_t out = 1;
    for (std::uint64_t f : factors)
        if (__builtin_mul_overflow(out, f, &out)) return kSaturatedBytes;
    return out;
}
constexpr std::uint64_t saturating_add(std::initializer_list<std::uint64_t> terms) {
    std::uint64_t out = 0;
    for (std::uint64_t t : terms)
        if (__builtin_add_overflow(out, t, &out)) return kSaturatedBytes;
    return out;
}

// A signed count as a byte-count factor: negative counts (nothing to hold)
// count as 0.
constexpr std::uint64_t count_bytes(std::int64_t v) { return v > 0 ? static_cast<std::uint64_t>(v) : 0; }

// `v` as an image side (0 .. kMaxImageSide), or std::length_error
// "<stage>: <what> of <v> pixels is out of range". For sizes that the job's
// checks have already bounded: passing the bound is a fault, not a refusal.
inline int checked_side(std::int64_t v, std::string_view stage, std::string_view what) {
    if (v < 0 || v > kMaxImageSide)
        throw std::length_error(std::string(stage) + ": " + std::string(what) + " of " + std::to_string(v) +
                                " pixels is out of range");
    return static_cast<int>(v);
}

}  // namespace lenvra
