/*
 * Runs the preview dialog and works out what it displays. fitted_print takes its size from
 * fitted_size, lets spans share out the print's columns and rows among the picture's pixels, and
 * averages each block. typed_pitch and printed_size_text stand apart: one checks the user's text,
 * the other puts the print's size into words. Nothing is kept between calls.
 */
#include "desktop_common/preview_step.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "numbers/number_parse.h"
#include "numbers/number_text.h"
#include "numbers/rounding.h"

namespace lenvra::desktop {

bool preview_until_decided(toolkit::WindowToolkit& tk, const void* parent, const toolkit::PreviewScreen& screen) {
    while (true) {
        if (tk.show_preview(parent, screen) == toolkit::PreviewAnswer::Save) return true;
        // Return keeps the image: dropping it loses the whole job.
        if (tk.ask_yes_no("Preview", "Drop the image without saving it?", toolkit::Icon::Question, parent,
                          toolkit::Answer::No))
            return false;
    }
}

PictureSize fitted_size(int width, int height, double xres, double yres, int room_width, int room_height) {
    const double aspect = (height / yres) / (width / xres);  // height per width, in mm
    // Rounding down keeps the height within the room. A 9440 x 8504 print at 1200 x 1200 has
    // aspect 0.9008, so a room of 1000 x 600 gives floor(666.04) = 666 wide and round(599.96) =
    // 600 high.
    int w = std::min(room_width, static_cast<int>(std::floor(room_height / aspect)));
    w = std::max(w, 1);
    // The upper limit matters when the width was raised to 1: at aspect 700 in a room 600 high,
    // the height would otherwise be 700.
    const int h = std::clamp(static_cast<int>(std::nearbyint(w * aspect)), 1, std::max(room_height, 1));
    return {w, h};
}

namespace {

// For each picture index, the first print index it averages; entry n is the
// print's size. Picture index i takes [starts[i], max(starts[i] + 1, starts[i + 1])).
std::vector<std::int64_t> spans(int print_size, int picture_size) {
    std::vector<std::int64_t> starts(static_cast<std::size_t>(picture_size) + 1);
    // The product is taken in 64 bits because index times size can pass an int. 10 print columns
    // over 4 picture columns start at 0, 2, 5, 7, 10; 2 over 4 give 0, 0, 1, 1, 2, where equal
    // neighbours make a pixel repeat.
    for (int i = 0; i <= picture_size; ++i)
        starts[static_cast<std::size_t>(i)] = std::int64_t{i} * print_size / picture_size;
    return starts;
}

}  // namespace

Image fitted_print(const Image& print, double xres, double yres, int room_width, int room_height) {
    const PictureSize size = fitted_size(print.width(), print.height(), xres, yres, room_width, room_height);
    Image picture(size.width, size.height, print.mode(), Image::uninitialized);
    const int ch = channels(print.mode());
    const std::vector<std::int64_t> xs = spans(print.width(), size.width);
    const std::vector<std::int64_t> ys = spans(print.height(), size.height);
    const std::size_t row_bytes = static_cast<std::size_t>(print.width()) * ch;
#pragma omp parallel for schedule(dynamic, 4)
    // Each pass has its own sums and writes only its own picture row, so the threads share nothing
    // they change.
    for (int Y = 0; Y < size.height; ++Y) {
        const std::int64_t y0 = ys[Y], y1 = std::max(y0 + 1, ys[Y + 1]);
        // The column sums of the rows under this picture row.
        std::vector<std::uint64_t> sums(row_bytes, 0);
        for (std::int64_t y = y0; y < y1; ++y) {
            const std::uint8_t* row = print.data() + static_cast<std::size_t>(y) * row_bytes;
            for (std::size_t i = 0; i < row_bytes; ++i) sums[i] += row[i];
        }
        std::uint8_t* out = picture.data() + static_cast<std::size_t>(Y) * size.width * ch;
        for (int X = 0; X < size.width; ++X) {
            const std::int64_t x0 = xs[X], x1 = std::max(x0 + 1, xs[X + 1]);
            const std::uint64_t count = static_cast<std::uint64_t>((x1 - x0) * (y1 - y0));
            for (int c = 0; c < ch; ++c) {
                std::uint64_t total = 0;
                for (std::int64_t x = x0; x < x1; ++x) total += sums[static_cast<std::size_t>(x) * ch + c];
                // Adding half the count rounds to nearest, halves up: a total of 5 over 2 pixels
                // gives (5 + 1) / 2 = 3.
                out[static_cast<std::size_t>(X) * ch + c] = static_cast<std::uint8_t>((total + count / 2) / count);
            }
        }
    }
    return picture;
}

double typed_pitch(const std::string& text) {
    const std::optional<double> pitch = parse_number(text);
    // The finite check is needed for NaN, which would pass the comparison with 1.
    if (!pitch || !std::isfinite(*pitch) || *pitch < 1)
        throw std::invalid_argument("Type a pitch of at least 1 lens per inch.");
    return *pitch;
}

std::string printed_size_text(int width, int height, double xres, double yres) {
    char text[160];
    std::snprintf(text, sizeof text, "%.2f \u00d7 %.2f mm printed, %d \u00d7 %d pixels at ",
                  round_to_decimals(width / xres * 25.4, 2), round_to_decimals(height / yres * 25.4, 2), width,
                  height);
    return std::string(text) + number_text(xres) + " \u00d7 " + number_text(yres) + " ppi";
}

}  // namespace lenvra::desktop
