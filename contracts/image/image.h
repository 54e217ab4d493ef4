// The raster image value type of Lenvra: 8 bits per channel, modes "L"
// (grey, 0 black, 255 white), "RGB", "RGBA" and "CMYK"; origin top left,
// x right, y down; rows stored contiguously, channels interleaved.
//
// Rules shared by every operation in this folder:
//  - a box is (left, top, right, bottom), right and bottom exclusive;
//  - positions may be negative or beyond the edges: what falls outside a
//    destination is dropped, what is read from outside a source is 0 in
//    every channel (black, for "RGBA" transparent, for "CMYK" no ink);
//  - nothing is blended: pasting copies every channel, alpha included;
//  - width and height may be 0.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace lenvra {

// "CMYK" holds four inks, cyan, magenta, yellow and black, each from 0 (no
// ink: the paper) to 255 (full ink), as a separated CMYK TIFF stores them;
// white paper is 0 in every channel. Its pixels are never converted to
// another mode's: the print shop's RIP does that with the file's profile.
enum class Mode { L, RGB, RGBA, CMYK };

int channels(Mode mode);
std::string mode_name(Mode mode);
// "L", "RGB", "RGBA" or "CMYK"; throws std::invalid_argument otherwise.
Mode mode_from_name(std::string_view name);

// A colour for any mode: grey images use v[0]; alpha is 255 unless given.
struct Color {
    std::uint8_t v[4] = {0, 0, 0, 255};
    static constexpr Color grey(std::uint8_t g) { return Color{{g, g, g, 255}}; }
    static constexpr Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                               std::uint8_t a = 255) {
        return Color{{r, g, b, a}};
    }
};
// Black in every mode: in "CMYK" its four bytes are the black ink alone.
inline constexpr Color kBlack = Color::grey(0);
// White in "L", "RGB" and "RGBA"; white_of(mode) is white in any mode.
inline constexpr Color kWhite = Color::grey(255);
// The paper's white in `mode`: kWhite, or no ink at all in "CMYK".
constexpr Color white_of(Mode mode) { return mode == Mode::CMYK ? Color{{0, 0, 0, 0}} : kWhite; }
// "white"/"White" and "black"/"Black"; throws std::invalid_argument otherwise.
Color color_from_name(std::string_view name);

// An allocator that leaves elements made without a value uninitialised, so
// that a large pixel buffer about to be overwritten is not first filled with
// zeros on one thread (the first touch of fresh memory is what costs).
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    DefaultInitAllocator() = default;
    template <class U>
    DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Pixel bytes: resize() without a value leaves the new bytes unset.
using PixelBuffer = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;

struct Box {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;
    std::int64_t width() const { return right - left; }
    std::int64_t height() const { return bottom - top; }
    bool operator==(const Box&) const = default;
};

class Image {
public:
    Image() = default;
    // A new image filled with a colour (black when none is given).
    // Throws std::invalid_argument for a negative size.
    Image(int width, int height, Mode mode = Mode::L, Color fill = kBlack);

    // A new image whose pixels are unset, for a caller that writes every
    // pixel before the image is read (rows in parallel spread the first
    // touch of the memory over the threads). Same size checks.
    struct Uninitialized {};
    static constexpr Uninitialized uninitialized{};
    Image(int width, int height, Mode mode, Uninitialized);

    int width() const { return width_; }
    int height() const { return height_; }
    Mode mode() const { return mode_; }
    int channels() const { return lenvra::channels(mode_); }
    std::size_t row_bytes() const { return static_cast<std::size_t>(width_) * channels(); }
    std::size_t size_bytes() const { return pixels_.size(); }
    bool empty() const { return width_ == 0 || height_ == 0; }

    std::uint8_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * row_bytes(); }
    const std::uint8_t* row(int y) const {
        return pixels_.data() + static_cast<std::size_t>(y) * row_bytes();
    }
    std::uint8_t* data() { return pixels_.data(); }
    const std::uint8_t* data() const { return pixels_.data(); }

    // Channel c of pixel (x, y); no bounds check beyond debug asserts.
    std::uint8_t at(int x, int y, int c = 0) const {
        assert(x >= 0 && x < width_ && y >= 0 && y < height_ && c >= 0 && c < channels());
        return pixels_[static_cast<std::size_t>(y) * row_bytes() +
                       static_cast<std::size_t>(x) * channels() + c];
    }
    std::uint8_t& at(int x, int y, int c = 0) {
        assert(x >= 0 && x < width_ && y >= 0 && y < height_ && c >= 0 && c < channels());
        return pixels_[static_cast<std::size_t>(y) * row_bytes() +
                       static_cast<std::size_t>(x) * channels() + c];
    }

    bool operator==(const Image&) const = default;

private:
    friend struct ByteGrid to_byte_grid(Image&& image);
    friend Image from_byte_grid(struct ByteGrid&& grid);

    int width_ = 0;
    int height_ = 0;
    Mode mode_ = Mode::L;
    PixelBuffer pixels_;
};

// A two-dimensional array of bytes, rows x columns, row-major.
struct ByteGrid {
    int rows = 0;
    int cols = 0;
    PixelBuffer bytes;
    std::uint8_t& at(int r, int c) { return bytes[static_cast<std::size_t>(r) * cols + c]; }
    std::uint8_t at(int r, int c) const { return bytes[static_cast<std::size_t>(r) * cols + c]; }
};

// "L" image -> rows x columns bytes, and back. Both move the buffer.
// to_byte_grid throws std::invalid_argument for another mode.
ByteGrid to_byte_grid(Image&& image);
Image from_byte_grid(ByteGrid&& grid);

}  // namespace lenvra
