/*
 * Builds images, translates modes and colours from and to their names, and moves grey pixels
 * between Image and ByteGrid without copying them. The constructors and conversions keep one
 * invariant, on which row and pixel access rely: the buffer holds exactly width x height x
 * channels bytes.
 */
#include "image/image.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace lenvra {

int channels(Mode mode) {
    switch (mode) {
        case Mode::L: return 1;
        case Mode::RGB: return 3;
        case Mode::RGBA: return 4;
        case Mode::CMYK: return 4;
    }
    // Reached only by a value that is none of the enumerators; it is then treated as grey, as in
    // mode_name.
    return 1;
}

std::string mode_name(Mode mode) {
    switch (mode) {
        case Mode::L: return "L";
        case Mode::RGB: return "RGB";
        case Mode::RGBA: return "RGBA";
        case Mode::CMYK: return "CMYK";
    }
    return "L";
}

// The inverse of mode_name. Matching is exact, so "rgb" throws.
Mode mode_from_name(std::string_view name) {
    if (name == "L") return Mode::L;
    if (name == "RGB") return Mode::RGB;
    if (name == "RGBA") return Mode::RGBA;
    if (name == "CMYK") return Mode::CMYK;
    throw std::invalid_argument("unknown image mode \"" + std::string(name) + "\"");
}

Color color_from_name(std::string_view name) {
    if (name == "white" || name == "White") return kWhite;
    if (name == "black" || name == "Black") return kBlack;
    throw std::invalid_argument("unknown colour \"" + std::string(name) + "\"");
}

Image::Image(int width, int height, Mode mode, Uninitialized)
    : width_(width), height_(height), mode_(mode) {
    // Must come before the multiplication: a negative side converted to size_t would become a huge
    // number.
    if (width < 0 || height < 0) {
        throw std::invalid_argument("negative image size " + std::to_string(width) + " x " +
                                    std::to_string(height));
    }
    // Multiplied as size_t because int could overflow: 30000 x 30000 in RGB is 2,700,000,000
    // bytes.
    pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                   static_cast<std::size_t>(channels()));
}

Image::Image(int width, int height, Mode mode, Color fill)
    : Image(width, height, mode, uninitialized) {
    const int ch = channels();
    const std::size_t n = pixels_.size();
    bool uniform = true;
    // Only the channels the mode has are compared. kBlack is {0, 0, 0, 255}, so it is uniform in
    // RGB and takes the memset, but in RGBA its alpha differs and the pixels are written one by
    // one.
    for (int c = 1; c < ch; ++c) uniform = uniform && fill.v[c] == fill.v[0];
    if (uniform) {
        if (n > 0) std::memset(pixels_.data(), fill.v[0], n);
    } else {
        for (std::size_t i = 0; i < n; i += ch) std::copy(fill.v, fill.v + ch, pixels_.data() + i);
    }
}

ByteGrid to_byte_grid(Image&& image) {
    if (image.mode_ != Mode::L) {
        throw std::invalid_argument("only an \"L\" image converts to a byte array, not \"" +
                                    mode_name(image.mode_) + "\"");
    }
    ByteGrid grid{image.height_, image.width_, std::move(image.pixels_)};
    // Resets the source to 0 x 0, since its old width and height would no longer fit the buffer
    // that was moved away.
    image = Image();
    return grid;
}

Image from_byte_grid(ByteGrid&& grid) {
    // Signs are tested before the product is formed. A grid of 3 rows and 4 columns must hold
    // exactly 12 bytes.
    if (grid.rows < 0 || grid.cols < 0 ||
        grid.bytes.size() != static_cast<std::size_t>(grid.rows) * grid.cols) {
        throw std::invalid_argument("byte array size does not match its rows and columns");
    }
    // Starts from an empty image and takes over the grid's buffer, so no pixel memory is
    // allocated.
    Image image;
    image.width_ = grid.cols;
    image.height_ = grid.rows;
    image.mode_ = Mode::L;
    image.pixels_ = std::move(grid.bytes);
    grid = ByteGrid();
    return image;
}

}  // namespace lenvra
