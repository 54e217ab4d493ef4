/*
 * Draws numbered frames of a notched square turning about the image centre and writes them to a
 * folder, one file per frame. Each frame depends only on the options and its index, so frames can
 * be drawn in any order. The drawing itself knows grey and RGB colours; CMYK output is made by
 * drawing in RGB and inverting each frame before it is written as TIFF.
 */
#include "example_sequence.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "image/codecs.h"
#include "image/font.h"
#include "image/tiff_strip_writer.h"

namespace lenvra::examples {

namespace {

// Pads with a zero so that file names sort in frame order up to 99; 100 would give three digits.
std::string two_digits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

void set_pixel(Image& im, int x, int y, Color c) {
    for (int ch = 0; ch < im.channels(); ++ch) im.at(x, y, ch) = c.v[ch];
}

}  // namespace

Image example_frame(const SequenceOptions& o, int k) {
    // A sky-blue ground (grey in "L"), half transparent in "RGBA".
    const Color ground = o.mode == Mode::L ? Color::grey(200) : Color::rgb(170, 205, 235, o.mode == Mode::RGBA ? 128 : 255);
    Image im(o.width, o.height, o.mode, ground);

    // An arrow-like shape (a square with a notch) turning about the centre.
    const double turn = o.frames > 1 ? static_cast<double>(k) / (o.frames - 1) : 0.0;
    // The turn is centred on upright: 12 frames over 30 degrees run from -15 to +15 in steps of
    // about 2.7. A single frame has turn 0 and so stands at -15, not upright.
    const double angle = (turn - 0.5) * o.turn_degrees * std::numbers::pi / 180.0;
    const double cx = o.width / 2.0, cy = o.height / 2.0;
    // Half the square's side: 54 for 240 x 180. Its corners then reach about 76 pixels from the
    // centre, less than the 90 to the nearest edge, so no angle cuts them off.
    const double half = std::min(o.width, o.height) * 0.3;
    const Color body = o.mode == Mode::L ? Color::grey(40) : Color::rgb(200, 40, 30);
    const Color notch = o.mode == Mode::L ? Color::grey(240) : Color::rgb(250, 220, 60);
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            // The pixel's offset is turned back by the angle into the shape's own axes, where
            // square and notch are plain range tests on u and v.
            const double u = dx * std::cos(angle) + dy * std::sin(angle);
            const double v = -dx * std::sin(angle) + dy * std::cos(angle);
            if (std::abs(u) > half || std::abs(v) > half) continue;
            set_pixel(im, x, y, (u > half * 0.3 && std::abs(v) < half * 0.25) ? notch : body);
        }

    // The frame's number at the top left.
    const Font font = Font::load("Arial.ttf", std::max(10, o.height / 8));
    const std::string label = std::to_string(k + 1);
    font.draw(im, o.height / 30 + 2, o.height / 30 + 2, label, o.mode == Mode::L ? kBlack : Color::rgb(20, 20, 90));
    return im;
}

void write_example_sequence(const std::filesystem::path& folder, const SequenceOptions& o) {
    std::filesystem::create_directories(folder);
    if (o.mode != Mode::CMYK) {
        for (int k = 0; k < o.frames; ++k) write_png(example_frame(o, k), folder / (two_digits(k + 1) + ".png"));
        return;
    }
    // Inks for benchmarks and trials: the RGB drawing's complement, no black.
    SequenceOptions rgb = o;
    // example_frame has no ink colours, so it is given a copy of the options set to RGB.
    rgb.mode = Mode::RGB;
    for (int k = 0; k < o.frames; ++k) {
        const Image light = example_frame(rgb, k);
        // Starting uninitialized is fine only because the loop below writes all four channels of
        // every pixel.
        Image inks(light.width(), light.height(), Mode::CMYK, Image::uninitialized);
        for (int y = 0; y < light.height(); ++y)
            for (int x = 0; x < light.width(); ++x) {
                // The ground 170, 205, 235 becomes the inks 85, 50, 20.
                for (int c = 0; c < 3; ++c) inks.at(x, y, c) = static_cast<std::uint8_t>(255 - light.at(x, y, c));
                inks.at(x, y, 3) = 0;
            }
        // Compressed, as the PNG frames are: a reader holds them decoded, not mapped.
        TiffStripWriter writer(folder / (two_digits(k + 1) + ".tif"), inks.width(), inks.height(), Mode::CMYK, 72, 72,
                               TiffCompression::Deflate);
        writer.write_rows(inks.data(), inks.height());
        writer.commit();
    }
}

}  // namespace lenvra::examples
