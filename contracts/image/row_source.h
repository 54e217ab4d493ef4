// A source of image rows: an image described by its size and mode, whose
// pixels are computed a band of rows at a time when a sink asks for them.
// The sinks are draw_image (the whole image in memory) and stream_tiff_bands
// (a TIFF written band by band, tiff_band_stream.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "image/image.h"

namespace lenvra {

class RowSource {
public:
    virtual ~RowSource() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual Mode mode() const = 0;

    // Draws rows [y0, y1) (0 <= y0 <= y1 <= height()) into `out`, rows
    // `stride` bytes apart, every byte of each row's width() *
    // channels(mode()). Rows are drawn in parallel, the same bytes
    // whatever the number of threads and the bands asked for. `alongside`
    // (when not empty) runs once on one of the drawing threads, which then
    // joins the drawing, so that other work (the writing of the band before)
    // shares the threads instead of competing with them; what it throws is
    // rethrown once the rows are drawn. Sinks ask for a band at a time, so
    // this call is made once per band, never per row.
    virtual void draw_rows(int y0, int y1, std::uint8_t* out, std::size_t stride,
                           const std::function<void()>& alongside) const = 0;
};

// The whole image of `source`, drawn in one call into one allocation.
Image draw_image(const RowSource& source);

}  // namespace lenvra
