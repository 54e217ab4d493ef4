// The views of a sequence for a canvas turned a quarter (lens lines along
// the print's rows), kept as small as their rows can be made from.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "image/image.h"
#include "image/ops.h"
#include "seq2print/sequence_reader.h"

namespace lenvra {

// ViewRows turned with the lenses. Each file is resized bicubically first
// down (across the lens lines), then across (along them): readim's order of
// passes, turned a quarter, so that a view is the transposed file resized as
// readim resizes it, transposed back. A file with fewer columns than a view
// is kept resized down only, and its rows are widened when asked for; any
// other file is kept resized. Row r of view j is then the same bytes as row
// r of the whole view.
class TurnedViewRows {
public:
    // Reads the files as ViewRows does: `readers` at a time, `each_read`
    // (may be empty) called with the count read so far, one call at a time;
    // a file that cannot be read throws its reader's error, with several the
    // first in reading order.
    explicit TurnedViewRows(const SequenceFiles& files, int readers = 1,
                            const std::function<void(int)>& each_read = {});

    int count() const { return static_cast<int>(views_.size()); }
    int width() const { return width_; }
    int height() const { return height_; }
    Mode mode(int j) const { return views_[static_cast<std::size_t>(j)].image.mode(); }

    using Scratch = ViewRows::Scratch;
    // Row r (0 <= r < height()) of view j, width() pixels in mode(j): a kept
    // row, or one made in `scratch`, valid until its next use.
    const std::uint8_t* row(int j, int r, Scratch& scratch) const;

    // The bytes of pixels kept.
    std::uint64_t kept_bytes() const;
    // The bytes kept for a file of file_width columns of `channels` channels
    // when views are width x height.
    static std::uint64_t kept_bytes(int width, int height, int file_width, int channels);

private:
    struct Kept {
        Image image;
        std::shared_ptr<const WidthResampler> widen;  // null: the image is the view
    };
    std::vector<Kept> views_;
    int width_ = 0, height_ = 0;
};

}  // namespace lenvra
