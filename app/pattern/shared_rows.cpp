#include "pattern/shared_rows.h"

#include <algorithm>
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
        const auto [at, fresh] = seen.try_emplace(key, distinct.size());
        if (fresh) distinct.push_back(p);
        index_[static_cast<std::size_t>(y)] = at->second;
    }
    bytes_.resize(distinct.size() * row_bytes_);
    for (std::size_t k = 0; k < distinct.size(); ++k)
        std::copy(distinct[k], distinct[k] + row_bytes_, bytes_.begin() + static_cast<std::ptrdiff_t>(k * row_bytes_));
}

}  // namespace lenvra
