// A print-size grey test image shared by the image benchmarks.
#pragma once

#include <cstdint>

#include "image/image.h"

namespace lenvra::bench {

constexpr int kPrintWidth = 20000;
constexpr int kPrintHeight = 10000;

// Line-pattern-like content: runs of black and white with soft edges, made once.
inline const Image& print_size_grey() {
    static const Image image = [] {
        Image img(kPrintWidth, kPrintHeight);
        for (int y = 0; y < img.height(); ++y) {
            std::uint8_t* row = img.row(y);
            for (int x = 0; x < img.width(); ++x) {
                const int phase = (x + y / 7) % 28;
                row[x] = phase < 13 ? 0 : phase < 15 ? 128 : 255;
            }
        }
        return img;
    }();
    return image;
}

}  // namespace lenvra::bench
