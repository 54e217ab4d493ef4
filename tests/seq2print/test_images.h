// Small images for the interlacing tests: pixels that encode where they came
// from, and seeded noise.
#pragma once

#include <cstdint>
#include <random>

#include "image/image.h"

namespace lenvra::testing {

// Pixel (x, y) of view `salt` holds a value in 1..254 made from x, y, the
// channel and the salt, so a misplaced column shows up and is never taken
// for the black (0) or white (255) of a background.
inline std::uint8_t code(int x, int y, int c, int salt) {
    return static_cast<std::uint8_t>(1 + (x * 13 + y * 7 + c * 101 + salt * 61) % 254);
}

inline Image encoded(int w, int h, Mode mode, int salt) {
    Image im(w, h, mode);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < im.channels(); ++c) im.at(x, y, c) = code(x, y, c, salt);
    return im;
}

inline Image noise(int w, int h, Mode mode, unsigned seed) {
    Image im(w, h, mode);
    std::mt19937 gen(seed);
    for (std::size_t i = 0; i < im.size_bytes(); ++i) im.data()[i] = static_cast<std::uint8_t>(gen() & 0xFF);
    return im;
}

}  // namespace lenvra::testing
