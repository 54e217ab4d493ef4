/*
 * Turns an image into a reduced plane of grey floats, and makes blurred or turned planes of the
 * same size from such a plane. Inputs are only read and results go to new planes, so the parallel
 * loops write separate rows or columns and need no locking. Turning reads its source through the
 * bilinear sampler, which label_lines.cpp also uses to read between rows.
 */
#include "pitch_reader/grey_plane.h"

#include <algorithm>
#include <cmath>

namespace lenvra::pitch {

double GreyPlane::sample(double x, double y) const {
    x = std::clamp(x, 0.0, static_cast<double>(width - 1));
    y = std::clamp(y, 0.0, static_cast<double>(height - 1));
    // Stopping at width - 2 keeps a right-hand neighbour: with width 5, x = 4 gives x0 = 3 and fx
    // = 1, which is exactly pixel 4. A plane one pixel wide uses column 0 for both.
    const int x0 = std::min(static_cast<int>(x), width - 2 < 0 ? 0 : width - 2);
    const int y0 = std::min(static_cast<int>(y), height - 2 < 0 ? 0 : height - 2);
    const int x1 = std::min(x0 + 1, width - 1);
    const int y1 = std::min(y0 + 1, height - 1);
    const double fx = x - x0, fy = y - y0;
    const double top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
    const double bottom = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
    return top * (1 - fy) + bottom * fy;
}

GreyPlane grey_plane_of(const Image& image, int factor) {
    factor = std::max(factor, 1);
    // Whole blocks only: 10 columns at factor 4 give 2 pixels, and the last 2 columns are not
    // read.
    const int w = image.width() / factor, h = image.height() / factor;
    GreyPlane out(w, h);
    const int ch = image.channels();
    // Divides by the block's pixel count as well as 255, so an all-white block comes out as 1.
    const float norm = 1.0f / (255.0f * static_cast<float>(factor * factor));
#pragma omp parallel for schedule(static)
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int dy = 0; dy < factor; ++dy) {
                const std::uint8_t* p = image.row(y * factor + dy) + static_cast<std::size_t>(x) * factor * ch;
                for (int dx = 0; dx < factor; ++dx, p += ch)
                    sum += ch >= 3 ? 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2] : p[0];
            }
            out.at(x, y) = sum * norm;
        }
    }
    return out;
}

GreyPlane box_blurred(const GreyPlane& in, int rx, int ry) {
    GreyPlane across = in;
    if (rx > 0) {
#pragma omp parallel for schedule(static)
        for (int y = 0; y < in.height; ++y) {
            double sum = 0;
            int n = 0;
            // Preloads the window one pixel short, as the loop adds x + rx before dividing. With
            // rx = 2 and width 5, n runs 3, 4, 5, 4, 3: edge pixels average only the neighbours
            // that exist.
            for (int x = 0; x < std::min(rx, in.width); ++x) sum += in.at(x, y), ++n;
            for (int x = 0; x < in.width; ++x) {
                if (x + rx < in.width) sum += in.at(x + rx, y), ++n;
                if (x - rx - 1 >= 0) sum -= in.at(x - rx - 1, y), --n;
                across.at(x, y) = static_cast<float>(sum / n);
            }
        }
    }
    if (ry <= 0) return across;
    GreyPlane out = across;
#pragma omp parallel for schedule(static)
    // Reads the finished across pass and writes elsewhere, since the running sum must later
    // subtract values as they were added.
    for (int x = 0; x < in.width; ++x) {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < std::min(ry, in.height); ++y) sum += across.at(x, y), ++n;
        for (int y = 0; y < in.height; ++y) {
            if (y + ry < in.height) sum += across.at(x, y + ry), ++n;
            if (y - ry - 1 >= 0) sum -= across.at(x, y - ry - 1), --n;
            out.at(x, y) = static_cast<float>(sum / n);
        }
    }
    return out;
}

GreyPlane rotated(const GreyPlane& in, double radians) {
    GreyPlane out(in.width, in.height);
    const double cx = (in.width - 1) / 2.0, cy = (in.height - 1) / 2.0;
    const double c = std::cos(radians), s = std::sin(radians);
#pragma omp parallel for schedule(static)
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            const double dx = x - cx, dy = y - cy;
            // Looks up a source position for each result pixel, so no holes appear; corners that
            // fall outside repeat the edge.
            out.at(x, y) = static_cast<float>(in.sample(cx + c * dx - s * dy, cy + s * dx + c * dy));
        }
    return out;
}

}  // namespace lenvra::pitch
