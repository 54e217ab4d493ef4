// A TIFF file read a band of rows at a time, for images too large to hold:
// only the decoder's working buffers are kept, whatever the image's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "image/row_source.h"

namespace lenvra {

// The file's pixels as a row source, in the mode open_image gives (codecs.h)
// and decoded by the same rules. The header is checked as open_image checks
// it, but for the image's own size, which is not held (its sides must fit
// an Image's); throws std::runtime_error naming the file. Decoding errors
// while drawing rows throw the same way.
//
// Rows are decoded in the order asked for: going down the file is the fast
// way; a band above the last one starts its strip again. Calls are served
// one at a time (one decoder), on the calling thread.
class TiffRows : public RowSource {
public:
    explicit TiffRows(const std::filesystem::path& path);
    ~TiffRows() override;

    int width() const override;
    int height() const override;
    Mode mode() const override;
    void draw_rows(int y0, int y1, std::uint8_t* out, std::size_t stride,
                   const std::function<void()>& alongside) const override;

    // Pixels per inch the file states (a resolution in centimetres converted),
    // 0 when it states none.
    double xres() const { return xres_; }
    double yres() const { return yres_; }
    // The ImageDescription tag's text, empty when there is none.
    const std::string& description() const { return description_; }

private:
    struct Open;
    std::unique_ptr<Open> open_;
    double xres_ = 0, yres_ = 0;
    std::string description_;
};

}  // namespace lenvra
