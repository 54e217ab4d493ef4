// The views of a turned canvas: files resized down, then widened row by row.
#include "seq2print/turned_view_rows.h"

#include <algorithm>
#include <exception>

#include "image/codecs.h"

namespace lenvra {

std::uint64_t TurnedViewRows::kept_bytes(int width, int height, int file_width, int channels) {
    return static_cast<std::uint64_t>(std::min(width, file_width)) * static_cast<std::uint64_t>(std::max(height, 0)) *
           static_cast<std::uint64_t>(channels);
}

TurnedViewRows::TurnedViewRows(const SequenceFiles& found, int readers, const std::function<void(int)>& each_read)
    : width_(found.width), height_(found.height) {
    const int n = static_cast<int>(found.files.size());
    views_.resize(found.files.size());
    std::vector<std::exception_ptr> failed(found.files.size());
    int done = 0;
#pragma omp parallel for schedule(dynamic, 1) num_threads(std::max(1, readers)) if (readers > 1 && n > 1)
    for (int k = 0; k < n; ++k) {
        try {
            const Image full = open_image(found.files[static_cast<std::size_t>(k)]);
            // Down first (a resize to the same width has no width pass), then across.
            Image down = resize(full, full.width(), height_, Filter::Bicubic);
            Kept& kept = views_[static_cast<std::size_t>(k)];
            kept.image = full.width() < width_ ? std::move(down) : resize(down, width_, height_, Filter::Bicubic);
        } catch (...) {
            failed[static_cast<std::size_t>(k)] = std::current_exception();
        }
#pragma omp critical(lenvra_turned_view_rows_read)
        if (each_read) each_read(++done);
    }
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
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
