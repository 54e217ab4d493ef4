// An image held as its distinct rows: the parts drawn beside a pattern
// (rulers, label columns, margin targets, the header) are mostly the same row
// again and again down a column, so each distinct row is kept once and every
// row of the image names one of them.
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

    int width() const { return width_; }
    int height() const { return static_cast<int>(index_.size()); }
    std::size_t row_bytes() const { return row_bytes_; }
    // Row y's bytes, row_bytes() of them (0 <= y < height()).
    const std::uint8_t* row(int y) const { return bytes_.data() + index_[static_cast<std::size_t>(y)] * row_bytes_; }
    std::size_t distinct_rows() const { return row_bytes_ ? bytes_.size() / row_bytes_ : 0; }

private:
    int width_ = 0;
    std::size_t row_bytes_ = 0;
    std::vector<std::uint8_t> bytes_;   // the distinct rows, one after the other
    std::vector<std::size_t> index_;    // row y is distinct row index_[y]
};

}  // namespace lenvra
