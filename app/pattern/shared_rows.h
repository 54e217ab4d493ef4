// An image held as its distinct rows: the parts drawn beside a pattern
// (rulers, label columns, margin targets) are mostly the same row again and
// again down a column, so each distinct row is kept once and every row of the
// image names one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/image.h"

namespace lenvra {

class SharedRows {
public:
    SharedRows() = default;
    // The rows of `image`, equal rows kept once.
    explicit SharedRows(const Image& image);
    // `height` rows of `width` pixels in `mode`, every one of them `row`
    // (distinct row 0); parts are then drawn over it with add() and assign().
    SharedRows(int width, int height, Mode mode, const std::uint8_t* row);

    int width() const { return width_; }
    int height() const { return static_cast<int>(index_.size()); }
    std::size_t row_bytes() const { return row_bytes_; }
    // Row y's bytes, row_bytes() of them (0 <= y < height()).
    const std::uint8_t* row(int y) const { return bytes_.data() + index_[static_cast<std::size_t>(y)] * row_bytes_; }
    std::size_t distinct_rows() const { return distinct_; }

    // Makes room for `count` more distinct rows.
    void reserve(std::size_t count) { bytes_.reserve(bytes_.size() + count * row_bytes_); }
    // Adds a distinct row of row_bytes() bytes and returns its number.
    std::size_t add(const std::uint8_t* row);
    // Rows y0 .. y1 - 1, as far as the image reaches, become distinct row k.
    void assign(std::int64_t y0, std::int64_t y1, std::size_t k);

    // Every row mirrored left to right, pixels of `mode`.
    SharedRows mirrored(Mode mode) const;
    // The whole image, in `mode` (whose pixels make up row_bytes()).
    Image image(Mode mode) const;

private:
    int width_ = 0;
    std::size_t row_bytes_ = 0;
    std::vector<std::uint8_t> bytes_;   // the distinct rows, one after the other
    std::vector<std::size_t> index_;    // row y is distinct row index_[y]
    std::size_t distinct_ = 0;
};

}  // namespace lenvra
