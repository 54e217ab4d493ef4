#include "desktop_common/icon.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "image/ops.h"

namespace lenvra::desktop {

// A disc of vertical lines, one dark line per 10-pixel lens, under a light
// sheen like the curved face of the lens sheet, with a dark rim. The edge is
// smoothed by how much of each pixel the disc covers.
Image get_icon_32() {
    constexpr int size = 100;
    constexpr double centre = 49.5, radius = 47.0, rim = 4.0;
    Image icon(size, size, Mode::RGBA, Color::rgb(0, 0, 0, 0));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - centre, y - centre);
            const double cover = std::clamp(radius + 0.5 - d, 0.0, 1.0);
            if (cover <= 0) continue;
            double r, g, b;
            if (d > radius - rim) {
                r = 28, g = 44, b = 72;  // rim
            } else {
                const bool line = (x + 3) % 10 < 3;
                // The sheen: brighter toward each lens's middle.
                const double phase = ((x + 3) % 10 - 5.0) / 5.0;
                const double sheen = 1.0 - 0.25 * phase * phase;
                if (line) {
                    r = 20, g = 24, b = 32;
                } else {
                    r = 170 * sheen + 60, g = 200 * sheen + 45, b = 235 * sheen + 20;
                }
            }
            icon.at(x, y, 0) = static_cast<std::uint8_t>(std::clamp(r, 0.0, 255.0));
            icon.at(x, y, 1) = static_cast<std::uint8_t>(std::clamp(g, 0.0, 255.0));
            icon.at(x, y, 2) = static_cast<std::uint8_t>(std::clamp(b, 0.0, 255.0));
            icon.at(x, y, 3) = static_cast<std::uint8_t>(std::lround(255 * cover));
        }
    }
    return icon;
}

Image scaled_icon(const Image& rgba, int size) {
    if (rgba.mode() != Mode::RGBA) throw std::invalid_argument("an icon is an RGBA image");
    Image premultiplied = rgba;
    for (int y = 0; y < premultiplied.height(); ++y) {
        std::uint8_t* p = premultiplied.row(y);
        for (int x = 0; x < premultiplied.width(); ++x, p += 4) {
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>((p[c] * p[3] + 127) / 255);
        }
    }
    Image scaled = resize(premultiplied, size, size, Filter::Bicubic);
    for (int y = 0; y < scaled.height(); ++y) {
        std::uint8_t* p = scaled.row(y);
        for (int x = 0; x < scaled.width(); ++x, p += 4) {
            const int alpha = p[3];
            for (int c = 0; c < 3; ++c)
                p[c] = alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255, (p[c] * 255 + alpha / 2) / alpha));
        }
    }
    return scaled;
}

}  // namespace lenvra::desktop
