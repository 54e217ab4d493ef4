// The views of a turned canvas: files resized down, then widened row by row.
#include "seq2print/turned_view_rows.h"

#include <algorithm>

#include "image/codecs.h"

namespace lenvra {

std::uint64_t TurnedViewRows::kept_bytes(int width, int height, int file_width, int channels) {
    return static_cast<std::uint64_t>(std::min(width, file_width)) * static_cast<std::uint64_t>(std::max(height, 0)) *
           static_cast<std::uint64_t>(channels);
}

TurnedViewRows::TurnedViewRows(const SequenceFiles& found, int readers, const std::function<void(int)>& each_read)
    : width_(found.width), height_(found.height) {
    views_.resize(found.files.size());
    read_view_files(found, readers, each_read, [&](int k, const Image& full) {
        // Down first (a resize to the same width has no width pass), then across.
        Image down = resize(full, full.width(), height_, Filter::Bicubic);
        Kept& kept = views_[static_cast<std::size_t>(k)];
        kept.image = full.width() < width_ ? std::move(down) : resize(down, width_, height_, Filter::Bicubic);
    });
    // One width pass per file width, shared by the files of that width.
    std::vector<std::shared_ptr<const WidthResampler>> widths;
    for (Kept& kept : views_) {
        if (kept.image.width() == width_) continue;
        auto same = std::find_if(widths.begin(), widths.end(),
                                 [&](const auto& w) { return w->in_width() == kept.image.width(); });
        if (same == widths.end())
            same = widths.insert(widths.end(), std::make_shared<const WidthResampler>(kept.image.width(), width_));
        kept.widen = *same;
    }
}

const std::uint8_t* TurnedViewRows::row(int j, int r, Scratch& scratch) const {
    const Kept& kept = views_[static_cast<std::size_t>(j)];
    if (!kept.widen) return kept.image.row(r);
    scratch.row.resize(static_cast<std::size_t>(width_) * kept.image.channels());
    kept.widen->row(kept.image.row(r), scratch.row.data(), kept.image.channels());
    return scratch.row.data();
}

std::uint64_t TurnedViewRows::kept_bytes() const {
    std::uint64_t bytes = 0;
    for (const Kept& kept : views_) bytes += kept.image.size_bytes();
    return bytes;
}

}  // namespace lenvra
