/*
 * Builds and edits images stored as a table of distinct rows plus one index per image row. An
 * image is either condensed from existing pixels, or started as one repeated row and drawn over
 * with add, which stores a row, and assign, which points a range of rows at it. Drawing a range
 * thus rewrites indexes, not pixels.
 */
#include "pattern/shared_rows.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace lenvra {

SharedRows::SharedRows(const Image& image) : width_(image.width()), row_bytes_(image.row_bytes()) {
    index_.resize(static_cast<std::size_t>(image.height()));
    if (row_bytes_ == 0) return;
    // Rows are looked up by their bytes in the image, which outlives this.
    std::unordered_map<std::string_view, std::size_t> seen;
    std::vector<const std::uint8_t*> distinct;
    for (int y = 0; y < image.height(); ++y) {
        const auto* p = image.row(y);
        // Most rows repeat the row above: no need to look them up.
        if (y > 0 && std::equal(p, p + row_bytes_, image.row(y - 1))) {
            index_[static_cast<std::size_t>(y)] = index_[static_cast<std::size_t>(y - 1)];
            continue;
        }
        const std::string_view key(reinterpret_cast<const char*>(p), row_bytes_);
        // The number offered is the next free one and is kept only for a new row: rows A, A, B, A
        // give indexes 0, 0, 1, 0.
        const auto [at, fresh] = seen.try_emplace(key, distinct.size());
        if (fresh) distinct.push_back(p);
        index_[static_cast<std::size_t>(y)] = at->second;
    }
    distinct_ = distinct.size();
    bytes_.resize(distinct.size() * row_bytes_);
    for (std::size_t k = 0; k < distinct.size(); ++k)
        std::copy(distinct[k], distinct[k] + row_bytes_, bytes_.begin() + static_cast<std::ptrdiff_t>(k * row_bytes_));
}

SharedRows::SharedRows(int width, int height, Mode mode, const std::uint8_t* row)
    : width_(std::max(width, 0)), row_bytes_(static_cast<std::size_t>(width_) * channels(mode)) {
    index_.assign(static_cast<std::size_t>(std::max(height, 0)), 0);
    add(row);
}

std::size_t SharedRows::add(const std::uint8_t* row) {
    // Equal rows are not merged here, and growing the vector can invalidate pointers obtained from
    // row().
    bytes_.insert(bytes_.end(), row, row + row_bytes_);
    return distinct_++;
}

void SharedRows::assign(std::int64_t y0, std::int64_t y1, std::size_t k) {
    if (k >= distinct_)
        throw std::out_of_range("shared rows: no distinct row " + std::to_string(k));
    // The range is clipped to the image, so at height 10 a call for -3 to 4 changes rows 0 to 3.
    y0 = std::max<std::int64_t>(y0, 0);
    y1 = std::min<std::int64_t>(y1, height());
    if (y0 < y1) std::fill(index_.begin() + y0, index_.begin() + y1, k);
}

SharedRows SharedRows::mirrored(Mode mode) const {
    SharedRows out = *this;
    const std::size_t ch = static_cast<std::size_t>(channels(mode));
    // Mirroring the distinct rows is enough, since the copied index still names them by the same
    // numbers.
    for (std::size_t k = 0; k < distinct_rows(); ++k) {
        const std::uint8_t* src = bytes_.data() + k * row_bytes_;
        std::uint8_t* dst = out.bytes_.data() + k * row_bytes_;
        for (int x = 0; x < width_; ++x)
            std::memcpy(dst + static_cast<std::size_t>(width_ - 1 - x) * ch, src + static_cast<std::size_t>(x) * ch, ch);
    }
    return out;
}

Image SharedRows::image(Mode mode) const {
    // The pixels can start unset because each row is then copied whole; this needs a mode whose
    // rows take row_bytes_ bytes.
    Image out(width_, height(), mode, Image::uninitialized);
    for (int y = 0; y < height(); ++y) std::memcpy(out.row(y), row(y), row_bytes_);
    return out;
}

}  // namespace lenvra
